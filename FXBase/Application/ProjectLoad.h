#pragma once
// Loading a project text into a document the way the application does at start-up: a
// settings-only pass into a throwaway document whose settings are copied over, then the
// full pass into the caller's document (initialised, host set), then the resources are
// finished. Also the list of project paths whose load is under way, through which a
// document that refers to itself is refused.

#include <cstddef>
#include <string>

namespace Orvane::FXBase {

class Document;
class Settings;

// The stored text may end with one NUL byte, which is left out of the parse; any other
// last byte is kept. On a failed full pass "Invalid script in project file." is shown and
// false answered; the document then holds what was read before the failure. `path`, when
// given, is the project's archive path: it becomes the document's file name and counts as
// being loaded while the load runs.
bool LoadProject(Document* document, const char* text, size_t length, const std::string& path = std::string());

// The two steps of LoadProject, for callers that need something done between them (the
// application creates its render device from the settings before the full load):
// the settings-only pass into a throwaway document, whose settings are copied into
// `settings` (its result does not matter; the process's factory manager must exist) ...
void ReadProjectSettings(Settings& settings, const char* text, size_t length);
// ... and the full pass into the document, which becomes current, followed by the
// finishing of its resources and OnResourcesLoaded of the document's host. The text
// and the failure are handled as in LoadProject.
bool LoadProjectDocument(Document* document, const char* text, size_t length, const std::string& path = std::string());

// Whether a project at the path (separators and letter case aside) is being loaded.
bool IsProjectPathLoading(const std::string& path);

// Marks the path as being loaded for the lifetime of the guard.
class ProjectPathGuard {
public:
    explicit ProjectPathGuard(const std::string& path);
    ~ProjectPathGuard();
    ProjectPathGuard(const ProjectPathGuard&) = delete;
    ProjectPathGuard& operator=(const ProjectPathGuard&) = delete;

private:
    bool m_pushed = false;
};

} // namespace Orvane::FXBase

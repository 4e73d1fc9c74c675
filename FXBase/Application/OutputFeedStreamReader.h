#pragma once
// The output configuration rules of the streaming project reader: OutputDisplay,
// OutputFeed, SrcRect and DestRect (names compared without regard to case, wherever
// they stand). A display is handed to the manager at its element's start; a feed is
// filled by its rectangles and handed over at its element's end. Nothing is read in the
// settings-only pass, and records read without a manager are discarded.

#include <cstdint>

namespace Orvane::Core {
class OutputFeedManager;
struct OutputFeed;
} // namespace Orvane::Core

namespace Orvane::FXBase {

class OutputFeedStreamReader {
public:
    OutputFeedStreamReader() = default;
    // Drops a feed whose element never ended.
    ~OutputFeedStreamReader();

    OutputFeedStreamReader(const OutputFeedStreamReader&) = delete;
    OutputFeedStreamReader& operator=(const OutputFeedStreamReader&) = delete;

    // The document's manager, which takes the records; null discards them.
    void SetManager(Core::OutputFeedManager* manager) { m_manager = manager; }
    void SetSettingsOnly(bool settingsOnly) { m_settingsOnly = settingsOnly; }

    // True when the element is one of the four and was read here.
    bool ElementStart(const char* name, int argc, const char* const* argv);
    // The end of the element of that name; true when it was OutputFeed (read here).
    bool ElementEnd(const char* name);

    Core::OutputFeed* GetCurrentFeedRegion() const { return m_currentFeedRegion; }

private:
    Core::OutputFeedManager* m_manager = nullptr;
    Core::OutputFeed* m_currentFeedRegion = nullptr;
    bool m_settingsOnly = false;
};

} // namespace Orvane::FXBase

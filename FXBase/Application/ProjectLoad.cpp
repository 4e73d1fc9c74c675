#include "FXBase/Application/ProjectLoad.h"

#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Settings.h"
#include "platform/window/MessageBox.h"

#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\DocumentLoader";

// The paths being loaded, outermost first. Main thread only.
std::vector<std::string>& LoadingPaths()
{
    static std::vector<std::string> paths;
    return paths;
}

// One spelling per file: the full, normalised path with backslashes; letter case is
// ignored by the compare.
std::string PathKey(const std::string& path)
{
    std::string key;
    if (!Core::GetFullPath(key, path))
        key = path;
    Core::ConvertSlashes(key);
    return key;
}

} // namespace

bool IsProjectPathLoading(const std::string& path)
{
    const std::string key = PathKey(path);
    for (const std::string& loading : LoadingPaths()) {
        if (Core::StrICmp(loading.c_str(), key.c_str()) == 0)
            return true;
    }
    return false;
}

ProjectPathGuard::ProjectPathGuard(const std::string& path)
{
    if (path.empty())
        return;
    LoadingPaths().push_back(PathKey(path));
    m_pushed = true;
}

ProjectPathGuard::~ProjectPathGuard()
{
    if (m_pushed)
        LoadingPaths().pop_back();
}

namespace {

// The stored text ends with one NUL byte, which is not part of the parse.
size_t ParsedLength(const char* text, size_t length)
{
    return length > 0 && text[length - 1] == '\0' ? length - 1 : length;
}

} // namespace

void ReadProjectSettings(Settings& settings, const char* text, size_t length)
{
    if (!text) {
        ORV_FAIL(kModule) << "invalid project text";
        return;
    }
    length = ParsedLength(text, length);
    Document settingsDocument;
    if (settingsDocument.Initialise()) {
        LoadContext context;
        context.SetSuppressLoadingScreens(false);
        LoadDocumentXml(&context, &settingsDocument, text, length, DocXmlInterface::kModeSettingsOnly);
        settings = settingsDocument.GetSettings();
    }
}

bool LoadProjectDocument(Document* document, const char* text, size_t length, const std::string& path)
{
    if (!document || !text) {
        ORV_FAIL(kModule) << "invalid document or project text";
        return false;
    }
    length = ParsedLength(text, length);

    ProjectPathGuard guard(path);
    if (!path.empty())
        document->SetFileName(path);
    Document::SetCurrent(document);

    LoadContext context;
    context.SetSuppressLoadingScreens(false);
    if (!LoadDocumentXml(&context, document, text, length, DocXmlInterface::kModeFull)) {
        Platform::MessageBox(nullptr, "Invalid script in project file.", "Vantrel Application",
                             Platform::MB_OK | Platform::MB_ICONERROR);
        ORV_FAIL(kModule) << "Invalid script in project file.";
        return false;
    }
    if (ResourceManager* resources = document->GetResourceManager())
        resources->FinishLoading();
    // Documents loaded while this one loaded may have changed the current one.
    Document::SetCurrent(document);
    if (ResourceCallback* host = document->GetHost())
        host->OnResourcesLoaded();
    return true;
}

bool LoadProject(Document* document, const char* text, size_t length, const std::string& path)
{
    if (!document || !text) {
        ORV_FAIL(kModule) << "invalid document or project text";
        return false;
    }
    ReadProjectSettings(document->GetSettings(), text, length);
    return LoadProjectDocument(document, text, length, path);
}

} // namespace Orvane::FXBase

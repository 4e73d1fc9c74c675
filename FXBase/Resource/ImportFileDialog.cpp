#include "FXBase/Resource/ImportFileDialog.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "platform/window/OpenFileDialog.h"

namespace Orvane::FXBase {

namespace {
// The size of the Win32 open-file record the dialog is asked with, and of its file buffer.
constexpr uint32_t kOpenFileNameSize = 152;
constexpr uint32_t kFileBufferSize = 2048;
} // namespace

bool ShowImportFileDialog(ResourceImporter* importer, void* ownerWindow, Resource* replacing, const char* filter,
                          const char* title, std::string& chosen)
{
    if (!importer)
        return false;
    char file[kFileBufferSize] = {};
    const std::string initialDir = importer->GetImportDialogFolder(replacing);

    Platform::OpenFileName request;
    request.m_structSize = kOpenFileNameSize;
    request.m_owner = static_cast<Platform::WindowHandle>(ownerWindow);
    request.m_filter = filter;
    request.m_file = file;
    request.m_maxFile = kFileBufferSize;
    request.m_initialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    request.m_title = title;
    request.m_flags = Platform::OFN_EXPLORER | Platform::OFN_FILEMUSTEXIST | Platform::OFN_READONLY;
    if (!Platform::GetOpenFileNameA(&request))
        return false;

    chosen = file;
    // The chosen folder is where the next dialog of this importer class opens.
    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
    Core::SplitPath(chosen, drive, directory, name, extension);
    if (!(drive + directory).empty()) {
        if (Document* document = Document::GetCurrent())
            document->SetLastImportDirectory(importer->GetClassId(), drive + directory);
    }
    if (Property* fileName = importer->FindProperty("", "Filename"))
        fileName->SetValueText(chosen.c_str());
    return true;
}

} // namespace Orvane::FXBase

// Loading another project archive as a referenced document.
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/ZipUtils.h"
#include "Core/System/ArchivePassword.h"
#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/ResourceManager.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Document";
constexpr const char* kCaption = "Orvane Ryllic";
constexpr const char* kScriptName = "Orvane.script";

void Report(const char* text)
{
    Platform::MessageBox(nullptr, text, kCaption, Platform::MB_OK | Platform::MB_ICONERROR);
    ORV_FAIL(kModule) << text;
}

// The largest resource id of the document and of every document it refers to, each
// document counted once.
uint32_t MaxResourceId(const Document* document, std::vector<const Document*>& visited)
{
    if (!document || std::find(visited.begin(), visited.end(), document) != visited.end())
        return 0;
    visited.push_back(document);
    uint32_t largest = document->GetResourceManager() ? document->GetResourceManager()->GetMaxResourceId() : 0;
    for (uint32_t i = 0; i < document->GetNumReferencedDocuments(); ++i)
        largest = std::max(largest, MaxResourceId(document->GetReferencedDocument(i), visited));
    return largest;
}

} // namespace

bool Document::LoadReferencedDocument(const std::string& path)
{
    // A document that refers to itself, directly or through others, would load forever.
    if (path.empty() || IsProjectPathLoading(path) || path == m_fileName) {
        ORV_LOG(1, kModule) << "referenced document " << path << " is already being loaded";
        return false;
    }
    Document* previousDocument = m_current;

    Core::ZipUtils::ZipFile* rawArchive = nullptr;
    if (!Core::ZipUtils::OpenZipFile(path, &rawArchive) || !rawArchive) {
        delete rawArchive;
        Report("Unable to open project file.");
        m_current = previousDocument;
        return false;
    }
    std::unique_ptr<Core::ZipUtils::ZipFile> archive(rawArchive);
    // The referenced archive carries the password of the archive being read, or the
    // build's default.
    Core::ZipUtils::ZipFile* mounted = Core::BaseFileStream::GetMountedArchive();
    archive->SetPassword(mounted ? mounted->GetPassword() : Core::GetDefaultArchivePassword());

    std::vector<char> text;
    {
        Core::Stream* stream = nullptr;
        if (!Core::ZipUtils::OpenFileInZip(archive.get(), kScriptName, &stream, archive->GetPassword().c_str()) ||
            !stream || stream->GetSize() == 0) {
            delete stream;
            Report("Unable to open Orvane.Script.");
            m_current = previousDocument;
            return false;
        }
        const uint64_t size = stream->GetSize();
        text.assign(static_cast<size_t>(size) + 1, '\0');
        const uint64_t read = stream->Read(text.data(), size);
        delete stream;
        text.resize(static_cast<size_t>(read) + 1);
    }

    bool loaded = false;
    auto* document = new Document();
    {
        // Files named by the referenced project are looked up in its own archive.
        Core::BaseFileStream::ScopedArchiveOverride archiveScope(archive.get());
        ProjectPathGuard guard(path);
        document->SetFileName(path);
        if (document->Initialise()) {
            std::vector<const Document*> visited;
            LoadContext context;
            context.SetSuppressLoadingScreens(false);
            context.SetResourceIdOffset(MaxResourceId(this, visited));
            loaded = LoadDocumentXml(&context, document, text.data(), text.size() - 1, DocXmlInterface::kModeReferenced);
        }
    }
    archive->CloseCachedHandles();
    if (!loaded) {
        delete document;
        Report("Invalid script in project file.");
        m_current = previousDocument;
        return false;
    }
    m_referencedDocuments.push_back(document);
    m_ownedReferencedDocuments.push_back(document);
    m_current = previousDocument;
    return true;
}

} // namespace Orvane::FXBase

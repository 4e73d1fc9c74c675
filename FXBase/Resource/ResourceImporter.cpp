#include "FXBase/Resource/ResourceImporter.h"

#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/Resource.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\ResourceImporter";
}

ResourceImporter::ResourceImporter() = default;

ResourceImporter::~ResourceImporter() = default;

bool ResourceImporter::ShowImportDialog(void* /*ownerWindow*/, Resource* /*replacing*/, void* /*dialogService*/)
{
    return false;
}

bool ResourceImporter::ShowOptionsDialog(void* /*dialogService*/)
{
    return true;
}

bool ResourceImporter::CreateResource(Resource** resource)
{
    if (resource)
        *resource = nullptr;
    return false;
}

void ResourceImporter::GetFiles(std::vector<std::string>& /*files*/) {}

void ResourceImporter::GetFileList(std::vector<std::string>& files, bool /*inDocumentFolder*/)
{
    GetFiles(files);
}

void ResourceImporter::GetDocumentFileList(std::vector<std::string>& files)
{
    GetFiles(files);
}

bool ResourceImporter::AcceptsExtension(const std::string& /*extension*/)
{
    return false;
}

std::string ResourceImporter::GetFolder()
{
    std::vector<std::string> files;
    GetFiles(files);
    if (files.empty())
        return std::string();
    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
    Core::SplitPath(files.front(), drive, directory, name, extension);
    return drive + directory;
}

void ResourceImporter::GetLoadErrors(std::vector<std::string>& /*errors*/) {}

void ResourceImporter::GetLoadMessages(std::vector<std::string>& /*messages*/) {}

std::string ResourceImporter::GetBrowseFolder()
{
    std::string folder = GetFolder();
    if (folder.empty() || !Core::FileExists(folder))
        return std::string();
    return folder;
}

std::string ResourceImporter::GetImportDialogFolder(Resource* replacing) const
{
    std::string folder;
    if (replacing && replacing->GetImporter())
        folder = replacing->GetImporter()->GetBrowseFolder();
    if (folder.empty()) {
        if (const Document* document = Document::GetCurrent())
            folder = document->GetLastImportDirectory(GetClassId());
    }
    return folder;
}

void ResourceImporter::ListFileName(std::vector<std::string>& files) const
{
    if (const Property* fileName = FindProperty("", "Filename")) {
        std::string path = fileName->GetValueString();
        if (!path.empty())
            files.push_back(std::move(path));
    }
}

void ResourceImporter::ListFileNameUnlessOffline(std::vector<std::string>& files) const
{
    const Property* offline = FindProperty("", "Resource Offline");
    if (offline && offline->GetPropertyType() == kPropertyNumber) {
        const auto* number = static_cast<const PropertyNumber*>(offline);
        if (number->GetNumChannels() > 0 && number->GetValue(0) > 0.0f)
            return;
    }
    ListFileName(files);
}

void ResourceImporter::ListResourcePath(std::vector<std::string>& files, const std::string& path, bool evenWhenEmpty)
{
    if (evenWhenEmpty || !path.empty())
        files.push_back(path);
}

bool ResourceImporter::LoadProperties(LoadContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid loadContext";
        return false;
    }
    Core::XmlNode* element = context->GetXmlNode();
    if (!element) {
        ORV_FAIL(kModule) << "invalid xmlNode";
        return false;
    }
    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        if (!child) {
            ORV_FAIL(kModule) << "invalid childNode";
            return false;
        }
        context->SetXmlNode(child);
        if (child->GetName() != "PropertyManager" && child->GetName() != "PMAN")
            continue;
        if (!Load(context)) {
            ORV_FAIL(kModule) << "unable to load propertyManager";
            return false;
        }
    }
    return true;
}

} // namespace Orvane::FXBase

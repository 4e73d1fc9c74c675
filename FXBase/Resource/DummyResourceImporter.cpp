#include "FXBase/Resource/DummyResourceImporter.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/DummyResource.h"

namespace Orvane::FXBase {

namespace {

// The "Filename" value of the unnamed group, empty when the importer has none.
std::string FileNameOf(const ResourceImporter& importer)
{
    const Property* fileName = importer.FindProperty("", "Filename");
    return fileName ? fileName->GetValueString() : std::string();
}

} // namespace

DummyResourceImporter::DummyResourceImporter()
{
    SetClassInfo({kClassId, "Dummy Resource", "Dummy Resource", "Internal"});
}

DummyResourceImporter::~DummyResourceImporter() = default;

bool DummyResourceImporter::ShowImportDialog(void* /*ownerWindow*/, Resource* /*replacing*/, void* /*dialogService*/)
{
    return true;
}

bool DummyResourceImporter::CreateResource(Resource** resource)
{
    if (!resource)
        return false;
    auto* placeholder = new DummyResource(this);
    if (FindProperty("", "Filename")) {
        const std::string fileName = FileNameOf(*this);
        placeholder->SetFileName(fileName);
        placeholder->SetDisplayName(Core::GetPathWithoutDrive(fileName));
    }
    SetLastResource(placeholder);
    *resource = placeholder;
    return true;
}

void DummyResourceImporter::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

void DummyResourceImporter::GetDocumentFileList(std::vector<std::string>& files)
{
    GetFiles(files);
}

} // namespace Orvane::FXBase

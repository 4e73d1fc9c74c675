#include "FXBase/Resource/NodeGeneratedResourceImporter.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/NodeGeneratedResource.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\NodeGeneratedResourceImporter";
}

NodeGeneratedResourceImporter::NodeGeneratedResourceImporter()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyString("", "String Data", "", nullptr);
}

NodeGeneratedResourceImporter::~NodeGeneratedResourceImporter() = default;

bool NodeGeneratedResourceImporter::ShowImportDialog(void* /*ownerWindow*/, Resource* /*replacing*/,
                                                     void* /*dialogService*/)
{
    return false;
}

bool NodeGeneratedResourceImporter::CreateResource(Resource** resource)
{
    ORV_ASSERT(kModule, Document::GetCurrent() != 0) << "invalid doc";
    if (!resource)
        return false;
    *resource = nullptr;
    const Property* fileName = FindProperty("", "Filename");
    const Property* stringData = FindProperty("", "String Data");
    if (!fileName || !stringData)
        return false;
    const std::string name = fileName->GetValueString();
    if (name.empty())
        return false;
    auto* generated = new NodeGeneratedResource(this);
    if (!generated->Load(name, stringData->GetValueString())) {
        generated->Release();
        return false;
    }
    *resource = generated;
    return true;
}

void NodeGeneratedResourceImporter::GetFiles(std::vector<std::string>& files)
{
    if (const Property* fileName = FindProperty("", "Filename")) {
        const std::string path = fileName->GetValueString();
        if (!path.empty())
            files.push_back(path);
    }
}

} // namespace Orvane::FXBase

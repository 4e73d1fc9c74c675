#include "FXBase/Resource/StandInResourceImporter.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/DummyResource.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\StandInResourceImporter";
}

StandInResourceImporter::StandInResourceImporter() = default;

StandInResourceImporter::~StandInResourceImporter() = default;

bool StandInResourceImporter::CreateResource(Resource** resource)
{
    if (!resource)
        return false;
    auto* placeholder = new DummyResource(this);
    if (const Property* fileName = FindProperty("", "Filename")) {
        placeholder->SetFileName(fileName->GetValueString());
        placeholder->SetDisplayName(Core::GetPathWithoutDrive(fileName->GetValueString()));
    }
    ORV_LOG(1, kModule) << "importer not available, placeholder resource made: " << GetClassInfo().m_name << " "
                        << GetClassId();
    *resource = placeholder;
    return true;
}

void StandInResourceImporter::GetFiles(std::vector<std::string>& files)
{
    if (const Property* fileName = FindProperty("", "Filename"))
        files.push_back(fileName->GetValueString());
}

} // namespace Orvane::FXBase

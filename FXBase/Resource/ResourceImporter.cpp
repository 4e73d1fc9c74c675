#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

ResourceImporter::ResourceImporter() = default;

ResourceImporter::~ResourceImporter() = default;

bool ResourceImporter::CreateResource(Resource** resource)
{
    if (resource)
        *resource = nullptr;
    return false;
}

void ResourceImporter::GetFiles(std::vector<std::string>& /*files*/) {}

bool ResourceImporter::AcceptsExtension(const std::string& /*extension*/)
{
    return false;
}

} // namespace Orvane::FXBase

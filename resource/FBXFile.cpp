#include "resource/FBXFile.h"

namespace Orvane::OrvaneResource {

bool FBXFile::LoadFromCache(const std::string& /*cachePath*/, const std::string& /*sourcePath*/,
                          BaseObjectLoaderHandler* /*handler*/, const FileSignatureRecord& /*signature*/)
{
    return false;
}

} // namespace Orvane::OrvaneResource

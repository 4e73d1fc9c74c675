#include "resource/C4DFile.h"

namespace Orvane::OrvaneResource {

bool C4DFile::LoadFromCache(const std::string& /*cachePath*/, const std::string& /*sourcePath*/,
                          BaseObjectLoaderHandler* /*handler*/, const FileSignatureRecord& /*signature*/)
{
    return false;
}

} // namespace Orvane::OrvaneResource

#include "resource/ABCFile.h"

namespace Orvane::OrvaneResource {

bool ABCFile::LoadFromCache(const std::string& /*cachePath*/, const std::string& /*sourcePath*/,
                          BaseObjectLoaderHandler* /*handler*/, const FileSignatureRecord& /*signature*/)
{
    return false;
}

} // namespace Orvane::OrvaneResource

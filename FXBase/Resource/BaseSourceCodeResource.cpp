#include "FXBase/Resource/BaseSourceCodeResource.h"

namespace Orvane::FXBase {

bool BaseSourceCodeResource::HasParentComponent(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace Orvane::FXBase

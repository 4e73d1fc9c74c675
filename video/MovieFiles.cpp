#include "video/MovieFiles.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kAviModule = "AviVfw";
}

bool AviVfw::Open(const std::string& path, bool /*alpha*/, bool inMemory)
{
    Core::FileStream file;
    const bool opened = inMemory ? file.Open(path) : file.OpenDirect(path);
    if (!opened) {
        ORV_WARNING(kAviModule) << "unable to open avi file";
        return false;
    }
    ORV_WARNING(kAviModule) << "unable to load movie";
    return false;
}

bool DXVFile::Open(const std::string& /*path*/, int32_t /*reserved*/, bool /*fromDisk*/)
{
    return false;
}

bool VXV16File::Open(const std::string& /*path*/, int32_t /*reserved*/, bool /*fromDisk*/)
{
    return false;
}

} // namespace Orvane::D3D11

#include "app/OwnPath.h"

#include "Core/System/NativePath.h"

#include <unistd.h>

#include <atomic>

namespace Orvane::FXApplication {

namespace {

std::string RunningExecutable()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return std::string();
    return Core::FromNativePath(std::string(buffer, static_cast<size_t>(length)));
}

std::atomic<OwnPathFunction> g_ownPath{&RunningExecutable};

} // namespace

std::string GetOwnPath()
{
    return g_ownPath.load()();
}

OwnPathFunction SetOwnPathFunction(OwnPathFunction function)
{
    return g_ownPath.exchange(function ? function : &RunningExecutable);
}

} // namespace Orvane::FXApplication

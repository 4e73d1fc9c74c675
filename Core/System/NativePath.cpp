#include "Core/System/NativePath.h"

#include "Core/System/StringUtils.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace Orvane::Core {

bool HasDriveLetter(std::string_view path)
{
    if (path.size() < 2 || path[1] != ':')
        return false;
    const char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string ToNativePath(std::string_view path)
{
    if (HasDriveLetter(path))
        return {};
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return {};
    if (path.find('\0') != std::string_view::npos)
        return {};
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string FromNativePath(std::string_view nativePath)
{
    std::string path(nativePath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

namespace {

bool Exists(const std::string& nativePath)
{
    struct stat st;
    return lstat(nativePath.c_str(), &st) == 0;
}

bool EqualNoCase(const char* a, const std::string& b)
{
    return StrICmp(a, b) == 0;
}

} // namespace

std::string FindNativePathNoCase(const std::string& nativePath)
{
    if (nativePath.empty())
        return {};
    if (Exists(nativePath))
        return nativePath;

    std::string result = nativePath[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start <= nativePath.size()) {
        size_t end = nativePath.find('/', start);
        if (end == std::string::npos)
            end = nativePath.size();
        const std::string component = nativePath.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;

        const std::string joined = result.empty() || result.back() == '/' ? result + component
                                                                          : result + "/" + component;
        if (component == "." || component == ".." || Exists(joined)) {
            result = joined;
            continue;
        }

        DIR* dir = opendir(result.empty() ? "." : result.c_str());
        if (dir == nullptr)
            return {};
        std::vector<std::string> matches;
        while (const dirent* entry = readdir(dir)) {
            if (EqualNoCase(entry->d_name, component))
                matches.emplace_back(entry->d_name);
        }
        closedir(dir);
        if (matches.empty())
            return {};
        std::sort(matches.begin(), matches.end());
        result = result.empty() || result.back() == '/' ? result + matches.front()
                                                        : result + "/" + matches.front();
    }
    return result;
}

} // namespace Orvane::Core

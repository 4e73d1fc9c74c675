#include "resource/SharedEntry.h"

#include "Core/System/StringUtils.h"

namespace Orvane::OrvaneResource {

SharedEntry::~SharedEntry() = default;

bool SharedEntry::HasName(const std::string& name) const
{
    for (const std::string& own : m_names)
        if (Core::StrICmp(own, name) == 0)
            return true;
    return false;
}

bool SharedEntry::MatchesName(const std::string& path) const
{
    if (HasName(path))
        return true;
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    return Core::StrICmp(name + extension, m_key) == 0;
}

} // namespace Orvane::OrvaneResource

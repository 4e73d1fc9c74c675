#include "fwdfx/FwdIconResource.h"

#include "Core/System/StringUtils.h"

namespace Orvane::FwdFX {

std::string FwdIconResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool FwdIconResource::Load(const std::string& path)
{
    m_path = path;
    return true;
}

} // namespace Orvane::FwdFX

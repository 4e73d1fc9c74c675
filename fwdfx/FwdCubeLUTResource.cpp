#include "fwdfx/FwdCubeLUTResource.h"

#include "Core/System/StringUtils.h"
#include "fwd/CubeLUTFile.h"

#include <cstdio>

namespace Orvane::FwdFX {

FwdCubeLUTResource::~FwdCubeLUTResource()
{
    ReleaseFile();
}

void FwdCubeLUTResource::ReleaseFile()
{
    if (m_lutFile)
        m_lutFile->Release();
    m_lutFile = nullptr;
}

std::string FwdCubeLUTResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

std::string FwdCubeLUTResource::GetInfo() const
{
    if (!m_lutFile)
        return std::string();
    const auto size = static_cast<int32_t>(m_lutFile->GetSize());
    char text[128];
    if (m_lutFile->GetDimension() == 1)
        std::snprintf(text, sizeof(text), "1D, %d", size);
    else
        std::snprintf(text, sizeof(text), "3D, %d x %d x %d", size, size, size);
    std::string info = text;
    if (GetLoadTime() > 0.0f) {
        std::snprintf(text, sizeof(text), ", loaded in %.2fs", static_cast<double>(GetLoadTime()));
        info += text;
    }
    return info;
}

void FwdCubeLUTResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Cube LUT", static_cast<int32_t>(GetId()));
}

bool FwdCubeLUTResource::Load(const std::string& path)
{
    m_path = path;
    ReleaseFile();
    m_lutFile = new Fwd::CubeLUTFile();
    if (!m_lutFile->Load(path)) {
        ReleaseFile();
        return false;
    }
    return true;
}

} // namespace Orvane::FwdFX

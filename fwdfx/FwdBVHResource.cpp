#include "fwdfx/FwdBVHResource.h"

#include "Core/System/BVHAnimation.h"
#include "Core/System/StringUtils.h"

#include <cstdio>

namespace Orvane::FwdFX {

FwdBVHResource::~FwdBVHResource()
{
    FreeAnimation();
}

void FwdBVHResource::FreeAnimation()
{
    if (m_animation)
        m_animation->Clear();
    delete m_animation;
    m_animation = nullptr;
}

std::string FwdBVHResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

std::string FwdBVHResource::GetInfo() const
{
    if (!m_animation)
        return std::string();
    const uint32_t frames = m_animation->GetNumFrames();
    const double seconds = static_cast<double>(static_cast<float>(frames) * m_animation->GetFrameTime());
    char text[96];
    std::snprintf(text, sizeof(text), "%d Frames, %.1f Seconds", static_cast<int32_t>(frames), seconds);
    return text;
}

void FwdBVHResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Mocap Stream", static_cast<int32_t>(GetId()));
}

bool FwdBVHResource::Load(const std::string& path)
{
    FreeAnimation();
    m_path = path;
    m_animation = new Core::BVHAnimation();
    if (!m_animation->Load(path)) {
        FreeAnimation();
        return false;
    }
    return true;
}

} // namespace Orvane::FwdFX

#include "fwdfx/FwdScreenResource.h"

#include "d3d11/RenderTarget.h"
#include "platform/gpu/Format.h"

#include <cstdio>

namespace Orvane::FwdFX {

namespace {
uint32_t ClampScreenSide(int32_t requested)
{
    const auto side = static_cast<uint32_t>(requested);
    if (side < FwdScreenResource::kMinSize)
        return FwdScreenResource::kMinSize;
    if (side > FwdScreenResource::kMaxSize)
        return FwdScreenResource::kMaxSize;
    return side;
}
} // namespace

FwdScreenResource::~FwdScreenResource()
{
    if (m_renderTarget)
        m_renderTarget->Release();
}

std::string FwdScreenResource::GetName() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "Screen: Width %d, Height %d", static_cast<int32_t>(m_width),
                  static_cast<int32_t>(m_height));
    return text;
}

void FwdScreenResource::ApplyToNode(FXBase::Node* node)
{
    if (!IsNodeOfClass(node, kVideoLoaderClassId))
        return;
    SetupNodeProperty(node, "Video", static_cast<int32_t>(GetId()));
    SetupNodeProperty(node, "Static Image (Process Only Once)", std::string("0"));
}

bool FwdScreenResource::Create(int32_t width, int32_t height)
{
    m_width = ClampScreenSide(width);
    m_height = ClampScreenSide(height);
    // One target for the screen's life: a reload makes a new resource.
    if (m_renderTarget)
        return false;
    auto* target = new D3D11::RenderTarget();
    if (!target->Create(m_width, m_height, Gpu::FORMAT_R8G8B8A8_UNORM, 1)) {
        target->Release();
        return false;
    }
    m_renderTarget = target;
    return true;
}

} // namespace Orvane::FwdFX

#pragma once
// A depth buffer bound with render targets and sampled afterwards: a writable view, a
// read-only-depth view of the same surface (for passes that test depth while sampling
// it) and normally the typeless texture that gives shaders the depth values.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class DepthStencilView;
}

namespace Orvane::D3D11 {

class Texture;

class DepthStencil : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    // Empty, registered with the render device.
    DepthStencil();
    ~DepthStencil() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    // 0 with a texture of its own (the texture reports itself), else width x height x 4 x
    // samples.
    uint64_t GetMemorySize() const override;

    // D24_UNORM_S8_UINT is stored as R24G8_TYPELESS and read as R24_UNORM_X8_TYPELESS;
    // any other depth format as R32_TYPELESS read as R32_FLOAT.
    bool Create(uint32_t width, uint32_t height, uint32_t depthFormat, uint32_t sampleCount);
    // Keeps the view (a reference added) of a texture described by desc; no texture and no
    // read-only view.
    void AdoptView(Gpu::DepthStencilView* view, const Gpu::Texture2DDesc& desc);

    Texture* GetTexture() const { return m_texture; }
    Gpu::DepthStencilView* GetView() const { return m_depthStencilView; }
    Gpu::DepthStencilView* GetReadOnlyView() const { return m_readOnlyDepthStencilView; }
    const Gpu::Texture2DDesc& GetDesc() const { return m_desc; }
    const Gpu::DepthStencilViewDesc& GetViewDesc() const { return m_viewDesc; }
    uint32_t GetWidth() const { return m_desc.Width; }
    uint32_t GetHeight() const { return m_desc.Height; }

private:
    Texture* m_texture = nullptr;
    Gpu::DepthStencilView* m_depthStencilView = nullptr;
    Gpu::DepthStencilView* m_readOnlyDepthStencilView = nullptr;
    Gpu::Texture2DDesc m_desc{0, 0, 0, 0, 0, {0, 0}, 0, 0, 0, 0};
    Gpu::DepthStencilViewDesc m_viewDesc;
};

} // namespace Orvane::D3D11

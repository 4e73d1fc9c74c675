#pragma once
// One surface the renderer draws into: a render-target view with the description of the
// surface it writes and, usually, the texture through which it is sampled afterwards.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class RenderTargetView;
class Texture2D;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class Texture;

class RenderTarget : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    // Empty, registered with the render device.
    RenderTarget();
    ~RenderTarget() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    // The texture inside reports the memory.
    uint64_t GetMemorySize() const override { return 0; }

    // Its own texture (size raised to 1x1) and view; sample count 0 is refused.
    bool Create(uint32_t width, uint32_t height, uint32_t format, uint32_t sampleCount);
    // A view of an existing texture; the texture's reference passes to the render target.
    bool CreateFromTexture(Gpu::Texture2D* texture);
    // Adopts a view (a reference added) of the surface described.
    bool CreateFromView(Gpu::RenderTargetView* view, const Gpu::Texture2DDesc& desc);
    // Adopts a view of a volume texture (a reference added); no texture.
    bool CreateFromVolumeView(Gpu::RenderTargetView* view, const Gpu::Texture3DDesc& desc);

    // Clears to a colour packed as 0xAARRGGBB.
    void Clear(uint32_t colour);

    uint32_t GetWidth() const { return m_desc.Width; }
    uint32_t GetHeight() const { return m_desc.Height; }
    Texture* GetTexture() const { return m_texture; }
    Gpu::RenderTargetView* GetView() const { return m_renderTargetView; }
    const Gpu::Texture2DDesc& GetDesc() const { return m_desc; }
    const Gpu::Texture3DDesc& GetVolumeDesc() const { return m_volumeDesc; }
    const Gpu::RenderTargetViewDesc& GetViewDesc() const { return m_viewDesc; }

private:
    bool RefuseExisting();

    Texture* m_texture = nullptr;
    Gpu::RenderTargetView* m_renderTargetView = nullptr;
    Gpu::Texture2DDesc m_desc{0, 0, 0, 0, 0, {0, 0}, 0, 0, 0, 0};
    Gpu::Texture3DDesc m_volumeDesc{0, 0, 0, 0, 0, 0, 0, 0, 0};
    Gpu::RenderTargetViewDesc m_viewDesc;
};

} // namespace Orvane::D3D11

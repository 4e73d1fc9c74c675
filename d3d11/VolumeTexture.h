#pragma once
// The engine's 3D texture: one platform 3D texture with a shader view, and either
// unordered-access views (whole and per level) for compute shaders or render-target views
// (whole and per level) for drawing into it; or a staging form for CPU read-back. Volumes
// are not device listeners: the render-target cache counts pooled volumes itself.
#include "Core/Renderer/BaseTexture.h"
#include "Core/System/DynamicArray.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class RenderTargetView;
class ShaderResourceView;
class Texture3D;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class RenderTarget;

class VolumeTexture : public Core::BaseTexture {
public:
    VolumeTexture();
    ~VolumeTexture() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    // Width x height x depth x bytes per pixel; mip levels are not counted.
    uint64_t GetMemorySize() const override;
    int32_t GetTextureType() const override { return kVolumeTexture; }

    // With data and a row pitch: DEFAULT; otherwise DYNAMIC and CPU-writable; with uav
    // DEFAULT with unordered-access views of the whole volume and of every level.
    bool Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, uint32_t format,
                const void* data, uint32_t rowPitch, uint32_t viewFormat, bool uav);
    bool CreateWithRenderTargets(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                                 uint32_t format, uint32_t viewFormat);
    bool CreateStaging(uint32_t width, uint32_t height, uint32_t depth, uint32_t format);
    // Data fills level 0 (depth pitch = row pitch x height); other levels start zeroed.
    bool CreateFromDesc(const Gpu::Texture3DDesc& desc, const void* data, uint32_t rowPitch, uint32_t viewFormat);
    bool CreateShaderView(uint32_t viewFormat);
    bool CreateLevelShaderView(uint32_t level, uint32_t viewFormat);

    // Read-maps level 0 (waits for the GPU).
    bool Lock(Gpu::MappedSubresource& mapping);
    bool Unlock();
    // Clears the UAV with the value; without one, the render target with the value read as
    // 0xAARRGGBB; without either, nothing.
    void ClearUAV(uint32_t value);
    void ClearFloat(float value);

    // The UAV format of a volume format: typeless formats are written as unsigned words.
    static uint32_t ChooseUAVFormat(uint32_t format);

    Gpu::Texture3D* GetTexture3D() const { return m_texture; }
    Gpu::ShaderResourceView* GetShaderView() const { return m_textureView; }
    Gpu::RenderTargetView* GetRenderTargetView() const { return m_renderTargetView; }
    Gpu::UnorderedAccessView* GetUAV() const { return m_unorderedAccessView; }
    const Gpu::Texture3DDesc& GetDesc() const { return m_desc; }
    RenderTarget* GetRenderTarget() const { return m_renderTarget; }
    const Core::DynamicArray<Gpu::ShaderResourceView*>& GetLevelShaderViews() const { return m_levelShaderViews; }
    const Core::DynamicArray<Gpu::UnorderedAccessView*>& GetLevelUAVs() const { return m_levelUnorderedAccessViews; }
    const Core::DynamicArray<RenderTarget*>& GetLevelRenderTargets() const { return m_levelRenderTargets; }

private:
    bool RefuseExisting();

    Gpu::Texture3D* m_texture = nullptr;
    Gpu::ShaderResourceView* m_textureView = nullptr;
    Gpu::RenderTargetView* m_renderTargetView = nullptr;
    Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Gpu::Texture3DDesc m_desc{0, 0, 0, 0, 0, 0, 0, 0, 0};
    Gpu::RenderTargetViewDesc m_viewDesc;
    RenderTarget* m_renderTarget = nullptr;
    Core::DynamicArray<Gpu::ShaderResourceView*> m_levelShaderViews;
    Core::DynamicArray<Gpu::UnorderedAccessView*> m_levelUnorderedAccessViews;
    Core::DynamicArray<RenderTarget*> m_levelRenderTargets;
};

} // namespace Orvane::D3D11

#pragma once
// A 2D texture of several slices: cube maps (six slices, or a multiple of six for cube
// arrays), render-target arrays drawn slice by slice or level by level, arrays written by
// compute shaders, and depth arrays whose slices serve as shadow maps. Texture arrays are
// not device listeners: the render-target cache counts pooled arrays itself.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/DynamicArray.h"
#include "Core/System/RefCounter.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdint>

namespace Orvane::Gpu {
class DepthStencilView;
class RenderTargetView;
class ShaderResourceView;
class Texture2D;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class DepthStencil;
class RenderTarget;

class TextureArray : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    TextureArray() = default;
    ~TextureArray() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    // Width x height x slices x samples x bytes per pixel.
    uint64_t GetMemorySize() const override;

    // Six faces from one face image (row pitch: one row of the format at that width).
    bool CreateCubeMap(uint32_t width, uint32_t height, uint32_t format, const void* faceData, uint32_t viewFormat);
    bool CreateRenderTargetArray(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t mipLevels,
                                 uint32_t format, uint32_t viewFormat, bool cube, bool uav, uint32_t extraMiscFlags,
                                 uint32_t extraBindFlags);
    // shaderViewFormat 0: bound for depth only, no shader view.
    bool CreateDepthStencilArray(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t textureFormat,
                                 uint32_t depthFormat, uint32_t shaderViewFormat, bool cube, uint32_t sampleCount);
    // The same data for every slice's level 0; other levels start zeroed.
    bool CreateFromDesc(const Gpu::Texture2DDesc& desc, const void* data, uint32_t rowPitch, uint32_t viewFormat);
    // One data pointer per slice (level 0); other levels start zeroed.
    bool CreateFromDescPerSlice(const Gpu::Texture2DDesc& desc, const void* const* sliceData, uint32_t rowPitch,
                                uint32_t viewFormat);
    bool CreateShaderViews(uint32_t viewFormat);
    bool CreateLevelShaderViews(uint32_t level, uint32_t viewFormat);
    // Clears the UAV with the value in all four channels; false without one.
    bool ClearUAV(uint32_t value);

    // The UAV format of an array format: typeless formats are written as unsigned words.
    static uint32_t ChooseUAVFormat(uint32_t format);

    uint32_t GetWidth() const { return m_desc.Width; }
    uint32_t GetMipLevels() const { return m_desc.MipLevels; }
    Gpu::Texture2D* GetTexture2D() const { return m_texture; }
    Gpu::ShaderResourceView* GetShaderView() const { return m_textureView; }
    Gpu::RenderTargetView* GetRenderTargetView() const { return m_renderTargetView; }
    Gpu::DepthStencilView* GetDepthStencilView() const { return m_depthStencilView; }
    Gpu::UnorderedAccessView* GetUAV() const { return m_unorderedAccessView; }
    const Gpu::Texture2DDesc& GetDesc() const { return m_desc; }
    const Gpu::ShaderResourceViewDesc& GetShaderViewDesc() const { return m_shaderViewDesc; }
    const Gpu::RenderTargetViewDesc& GetRenderTargetViewDesc() const { return m_renderTargetViewDesc; }
    const Gpu::DepthStencilViewDesc& GetDepthStencilViewDesc() const { return m_depthStencilViewDesc; }
    RenderTarget* GetRenderTarget() const { return m_renderTarget; }
    DepthStencil* GetDepthStencil() const { return m_depthStencil; }
    const Core::DynamicArray<RenderTarget*>& GetSliceRenderTargets() const { return m_sliceRenderTargets; }
    const Core::DynamicArray<DepthStencil*>& GetSliceDepthStencils() const { return m_sliceDepthStencils; }
    const Core::DynamicArray<Gpu::ShaderResourceView*>& GetLevelShaderViews() const { return m_levelShaderViews; }
    const Core::DynamicArray<Gpu::ShaderResourceView*>& GetLevelArrayShaderViews() const
    {
        return m_levelArrayShaderViews;
    }
    const Core::DynamicArray<RenderTarget*>& GetLevelRenderTargets() const { return m_levelRenderTargets; }

private:
    bool Build(const Gpu::Texture2DDesc& desc, const void* const* sliceData, const void* sharedData,
               uint32_t rowPitch, uint32_t viewFormat);
    // Shader view description of the given levels in the array's dimension (cube, cube
    // array, 2D array or multisampled 2D array), or as a plain array when asArray is set.
    Gpu::ShaderResourceViewDesc ViewDesc(uint32_t format, uint32_t mostDetailedMip, uint32_t mipLevels,
                                         bool asArray) const;
    RenderTarget* WrapRenderTargetView(Gpu::RenderTargetView* view, const Gpu::Texture2DDesc& desc);

    Gpu::Texture2D* m_texture = nullptr;
    Gpu::ShaderResourceView* m_textureView = nullptr;
    Gpu::RenderTargetView* m_renderTargetView = nullptr;
    Gpu::DepthStencilView* m_depthStencilView = nullptr;
    Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Core::DynamicArray<RenderTarget*> m_sliceRenderTargets;
    Core::DynamicArray<DepthStencil*> m_sliceDepthStencils;
    Gpu::Texture2DDesc m_desc{0, 0, 0, 0, 0, {0, 0}, 0, 0, 0, 0};
    Gpu::ShaderResourceViewDesc m_shaderViewDesc;
    Gpu::RenderTargetViewDesc m_renderTargetViewDesc;
    Gpu::DepthStencilViewDesc m_depthStencilViewDesc;
    RenderTarget* m_renderTarget = nullptr;
    DepthStencil* m_depthStencil = nullptr;
    Core::DynamicArray<Gpu::ShaderResourceView*> m_levelShaderViews;
    Core::DynamicArray<Gpu::ShaderResourceView*> m_levelArrayShaderViews;
    Core::DynamicArray<RenderTarget*> m_levelRenderTargets;
};

} // namespace Orvane::D3D11

#pragma once
// The engine's 2D GPU texture: one platform 2D texture with the views the renderer needs to
// sample it (all levels, and one view per level), write it from compute shaders, and render
// into its mip levels. Render targets, depth-stencils, loaded images, staging copies and
// pooled textures are all one of these.
#include "Core/Renderer/BaseTexture.h"
#include "Core/System/DynamicArray.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <string>

namespace Orvane::Gpu {
class ShaderResourceView;
class Texture2D;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class RenderTarget;

class Texture : public Core::BaseTexture {
public:
    // Empty, registered with the render device.
    Texture();
    ~Texture() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    // Width x height x samples x bytes per pixel; mip levels are not counted.
    uint64_t GetMemorySize() const override;
    int32_t GetTextureType() const override { return kTexture2D; }

    // Plain (DEFAULT), dynamic (CPU-writable) or, with uav, DEFAULT with an unordered-access
    // view of uavFormat (viewFormat when 0). Format codes of 0 mean the texture's own.
    bool Create(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format, bool dynamic,
                const void* data, uint32_t rowPitch, uint32_t viewFormat, bool uav, uint32_t uavFormat);
    // Creates the texture (data: level 0 of the first slice only; the rest starts zeroed)
    // and its shader views.
    bool CreateFromDesc(const Gpu::Texture2DDesc& desc, const void* data, uint32_t rowPitch, uint32_t viewFormat);
    // A new 1 x 1 shader-readable texture holding one 32-bit texel of the format (one
    // reference for the caller), or null when it cannot be made (reported by the texture).
    static Texture* CreateOneTexel(uint32_t texel, uint32_t format);
    // One-level CPU-readable and -writable copy target without views.
    bool CreateStaging(uint32_t width, uint32_t height, uint32_t format);
    // A texture rendered into level by level: one render target per level.
    bool CreateWithMipRenderTargets(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format,
                                    uint32_t viewFormat);
    // Adopts the texture, taking over the caller's reference; makes no views.
    bool SetTexture(Gpu::Texture2D* texture);
    // Releases everything held and adopts the two (one reference of each taken over).
    void Attach(Gpu::Texture2D* texture, Gpu::ShaderResourceView* view);

    bool CreateShaderViews(uint32_t viewFormat);
    bool CreateLevelShaderView(uint32_t level, uint32_t viewFormat);
    bool CreateUAV(uint32_t uavFormat);

    // ---- content from files, memory and other textures (TextureContent.cpp) ----
    // Loads an image file by its extension (TGA, BMP, PNG, HDR, EXR; DDS and the other
    // decoded formats through CreateFromMemory); the texture's name becomes the path.
    bool CreateFromFile(const std::string& path);
    // Loads a DDS (extension ".dds") or another decoded image format held in memory;
    // only the top mip level is uploaded.
    bool CreateFromMemory(const void* data, uint64_t size, const std::string& extension);
    // A CPU-readable B8G8R8A8_UNORM staging copy of the source at width x height (read it
    // with LockRead); no views.
    bool CreateThumbnail(uint32_t width, uint32_t height, Texture* source);
    // This texture becomes a block-compressed copy of the source at width x height, and
    // the copy is written as a DDS file. When only the file cannot be written the answer is
    // false and the compressed texture is kept.
    bool CompressToFile(uint32_t width, uint32_t height, uint32_t format, Texture* source, const std::string& path);
    // Replaces a one-level texture by a copy with a mip chain of at most maxLevels levels
    // (UINT32_MAX: all) rendered on the GPU; nothing happens when that does not apply.
    void GenerateMipMaps(uint32_t maxLevels);

    // Maps a subresource for writing (discarding for dynamic textures). Without wait a busy
    // texture answers false at once and silently.
    bool Lock(uint32_t subresource, Gpu::MappedSubresource& mapping, bool wait);
    bool LockRead(uint32_t subresource, Gpu::MappedSubresource& mapping, bool wait);
    bool Unlock(uint32_t subresource);
    // Clears the UAV with the value in all four channels; false without one.
    bool ClearUAV(uint32_t value);

    // The UAV format used for a texture format and a requested one (0: the texture's):
    // BC1_UNORM cannot be written as such and is viewed as R32G32_UINT.
    static uint32_t ChooseUAVFormat(uint32_t textureFormat, uint32_t requested);

    Gpu::Texture2D* GetTexture2D() const { return m_texture; }
    Gpu::ShaderResourceView* GetShaderView() const { return m_textureView; }
    Gpu::ShaderResourceView* GetShaderViewMS() const { return m_textureViewMS; }
    Gpu::UnorderedAccessView* GetUAV() const { return m_unorderedAccessView; }
    const Gpu::Texture2DDesc& GetDesc() const { return m_desc; }
    uint32_t GetViewFormat() const { return m_viewFormat; }
    uint32_t GetUAVFormat() const { return m_uavFormat; }
    const Core::DynamicArray<Gpu::ShaderResourceView*>& GetLevelShaderViews() const { return m_levelShaderViews; }
    const Core::DynamicArray<RenderTarget*>& GetLevelRenderTargets() const { return m_levelRenderTargetViews; }
    Core::RefCounter* GetMipGenerator() const { return m_generateMipMaps; }
    // Hands the texture its mip generator (one reference taken over).
    void SetMipGenerator(Core::RefCounter* generator);

private:
    bool RefuseExisting();
    void ReleaseLevels();

    Gpu::Texture2D* m_texture = nullptr;
    Gpu::ShaderResourceView* m_textureView = nullptr;
    Gpu::ShaderResourceView* m_textureViewMS = nullptr;
    Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Gpu::Texture2DDesc m_desc{0, 0, 0, 0, 0, {0, 0}, 0, 0, 0, 0};
    uint32_t m_viewFormat = 0;
    uint32_t m_uavFormat = 0;
    Core::DynamicArray<Gpu::ShaderResourceView*> m_levelShaderViews;
    Core::DynamicArray<RenderTarget*> m_levelRenderTargetViews;
    // The mip generator made on the first mip generation.
    Core::RefCounter* m_generateMipMaps = nullptr;
};

} // namespace Orvane::D3D11

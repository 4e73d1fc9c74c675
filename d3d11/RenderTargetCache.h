#pragma once
// Pool of short-lived GPU resources: render targets, depth-stencils, textures, volumes,
// texture arrays and scratch buffers. A pass locks a resource of exact parameters, uses it
// and unlocks it; the cache hands out an idle pooled object with the same parameters or
// creates a new one. The device ages idle entries once per frame and trims the ones idle
// longest when the pool grows past its budget.
//
// Lent objects are plain pointers without an added reference: the borrower gives each back
// with the matching unlock and never releases it.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {

class DepthStencil;
class IndexBuffer;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;

class RenderTargetCache : public Core::RefCounter, public Core::RenderDeviceListener {
public:
    struct CacheEntry {
        Core::RefCounter* resource = nullptr; // the cache's reference
        int32_t lockCount = 0;
        int32_t idleFrames = 0;
        bool IsLocked() const { return lockCount != 0; }
    };

    enum Kind : uint32_t {
        kRenderTargets,
        kDepthStencils,
        kTextures,
        kVolumeTextures,
        kTextureArrays,
        kDepthStencilArrays,
        kStructuredBuffers,
        kIndexBuffers,
        kRawBuffers,
        kKindCount
    };

    RenderTargetCache();
    ~RenderTargetCache() override;

    bool OnLostDevice() override;
    bool OnResetDevice() override;
    void OnEndFrame() override {}
    uint64_t GetMemorySize() const override { return 0; }

    // Negative sizes (render targets, depth-stencils and arrays) are relative to the
    // device's output viewport: the low byte k as a signed value shifts the device size
    // (k < 0 right, k > 0 left, 0 the size itself).
    RenderTarget* LockRenderTarget(int32_t width, int32_t height, uint32_t format, uint32_t sampleCount);
    DepthStencil* LockDepthStencil(int32_t width, int32_t height, uint32_t depthFormat, uint32_t sampleCount);
    Texture* LockTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t viewFormat, uint32_t mipLevels,
                         bool uav, uint32_t uavFormat);
    VolumeTexture* LockVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t format,
                                     uint32_t viewFormat, uint32_t mipLevels, bool uav);
    TextureArray* LockTextureArray(int32_t width, int32_t height, uint32_t arraySize, uint32_t format,
                                   uint32_t viewFormat, bool cube, uint32_t mipLevels, bool uav,
                                   uint32_t extraMiscFlags, uint32_t extraBindFlags);
    TextureArray* LockDepthStencilArray(int32_t width, int32_t height, uint32_t arraySize, uint32_t depthFormat,
                                        uint32_t shaderViewFormat, uint32_t textureFormat, bool cube,
                                        uint32_t sampleCount);
    StructuredBuffer* LockStructuredBuffer(uint32_t count, uint32_t stride, bool append, bool counter);
    RawBuffer* LockRawBuffer(uint32_t size);
    IndexBuffer* LockIndexBuffer(uint32_t size);

    void UnlockRenderTarget(RenderTarget* target);
    void UnlockDepthStencil(DepthStencil* depthStencil);
    void UnlockTexture(Texture* texture);
    void UnlockVolumeTexture(VolumeTexture* texture);
    // Goes to the depth-stencil-array list when the array has a whole-array depth-stencil.
    void UnlockTextureArray(TextureArray* array);
    void UnlockStructuredBuffer(StructuredBuffer* buffer);
    void UnlockRawBuffer(RawBuffer* buffer);
    void UnlockIndexBuffer(IndexBuffer* buffer);

    // Once per frame: every idle entry counts one more idle frame.
    void Age();
    // Releases every idle entry.
    void ReleaseUnlocked();
    // Releases idle entries idle for maxIdleFrames or more; answers the KiB kept.
    uint64_t Trim(int32_t maxIdleFrames);
    uint64_t GetMemorySizeKB() const;
    uint64_t GetLockedMemorySizeKB() const;
    // What Trim(maxIdleFrames) would keep, in KiB, without releasing anything.
    uint64_t GetKeptMemorySizeKB(int32_t maxIdleFrames) const;

    void PushAllocTally();
    // Pops the top counter and answers it (0 with a warning when there is none).
    uint64_t PopAllocTally();

    const std::vector<CacheEntry*>& GetEntries(Kind kind) const { return m_lists[kind]; }

private:
    using EntryList = std::vector<CacheEntry*>;

    void AddToTally(uint32_t bytes);
    CacheEntry* Append(Kind kind, Core::RefCounter* resource);
    void Unlock(EntryList& list, const Core::RefCounter* resource);
    static uint64_t EntryMemory(Kind kind, const CacheEntry& entry);
    void ResolveSize(int32_t& width, int32_t& height) const;

    EntryList m_lists[kKindCount];
    std::vector<uint64_t> m_allocTally;
};

} // namespace Orvane::D3D11

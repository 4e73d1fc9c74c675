#pragma once
// The immediate context: CPU access to resources and copies between them. Main thread
// only; memory handed out by Map may be filled by any thread until Unmap.
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Object.h"

#include <memory>

namespace Orvane::Gpu {

class Resource;
struct ContextState;

class Context final : public Object {
public:
    // DYNAMIC resources: MAP_WRITE_DISCARD (fresh memory; buffers also
    // MAP_WRITE_NO_OVERWRITE, which keeps the contents); STAGING resources: MAP_READ,
    // MAP_WRITE and MAP_READ_WRITE as their CPU access allows. DEFAULT and IMMUTABLE
    // resources answer E_INVALIDARG. A staging resource with a copy in flight makes Map
    // wait, or with MAP_FLAG_DO_NOT_WAIT answer DXGI_ERROR_WAS_STILL_DRAWING.
    // Texture row pitches are multiples of 256 bytes.
    Result Map(Resource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
               MappedSubresource* mapped);
    void Unmap(Resource* resource, uint32_t subresource);

    // Writes CPU data into a DEFAULT (or STAGING) resource. The box is in texels of the
    // subresource (bytes for buffers); null means the whole subresource. Pitches are of
    // the source data; rows of compressed formats are block rows.
    void UpdateSubresource(Resource* dst, uint32_t dstSubresource, const Box* dstBox, const void* srcData,
                           uint32_t srcRowPitch, uint32_t srcDepthPitch);

    // Whole-resource copy between resources of the same kind, size, mip and array layout,
    // sample count and format family (or between a block-compressed texture and an
    // uncompressed one whose texel is a block, a quarter of its size).
    void CopyResource(Resource* dst, Resource* src);

    // Copies a box of one subresource (null: all of it) to a position of another.
    void CopySubresourceRegion(Resource* dst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY,
                               uint32_t dstZ, Resource* src, uint32_t srcSubresource, const Box* srcBox);

    // Resolves a multisampled subresource into a single-sampled DEFAULT one of the same size.
    // format is the typed format both are read as (0: the source's own); integer and depth
    // formats cannot be resolved.
    void ResolveSubresource(Resource* dst, uint32_t dstSubresource, Resource* src, uint32_t srcSubresource,
                            uint32_t format);

    // Hands the recorded work to the GPU.
    void Flush();

    // Reads one subresource of a texture into CPU memory, waiting for the GPU, with
    // block-compressed formats decoded into GetDecodedFormat (Format.h) and others in
    // their own byte layout. dstRowPitch must hold a row of the decoded format; dstSize
    // must hold all rows. Works for GPU and STAGING textures (not multisampled ones).
    Result ReadBackDecoded(Resource* texture, uint32_t subresource, void* dst, uint32_t dstRowPitch,
                           size_t dstSize);

    // Device that owns the context (not counted); null once the device is gone.
    Device* GetDeviceNoRef() const { return m_device; }

    // State shared with the rest of the layer (pixel-store and buffer binding cache).
    ContextState& State() { return *m_state; }

private:
    friend class Device;
    explicit Context(Device* device);
    ~Context() override;
    void DetachDevice() { m_device = nullptr; }
    bool Usable(const char* operation);

    Device* m_device;
    std::unique_ptr<ContextState> m_state;
};

} // namespace Orvane::Gpu

#pragma once
// The three buffers one traced pass borrows from the render-target cache: the rays (80-byte
// records with a hidden counter), the ray count (four words) and the ray results (16-byte
// records). Given back when the holder goes. Main thread only.
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"

#include <cstdint>

namespace Orvane::Fwd {

struct ShadowRayBuffers {
    static constexpr uint32_t kRayStride = 80;
    static constexpr uint32_t kResultStride = 16;

    D3D11::StructuredBuffer* rays = nullptr;
    D3D11::StructuredBuffer* count = nullptr;
    D3D11::StructuredBuffer* results = nullptr;

    ShadowRayBuffers() = default;
    ShadowRayBuffers(const ShadowRayBuffers&) = delete;
    ShadowRayBuffers& operator=(const ShadowRayBuffers&) = delete;

    static D3D11::RenderTargetCache* Cache()
    {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        return device ? device->GetRenderTargetCache() : nullptr;
    }

    // False (with whatever was locked still held until destruction) when a lock fails.
    bool Lock(uint32_t capacity)
    {
        D3D11::RenderTargetCache* cache = Cache();
        if (!cache || capacity == 0)
            return false;
        rays = cache->LockStructuredBuffer(capacity, kRayStride, false, true);
        count = cache->LockStructuredBuffer(4, 4, false, false);
        results = cache->LockStructuredBuffer(capacity, kResultStride, false, false);
        return rays && count && results;
    }

    ~ShadowRayBuffers()
    {
        if (D3D11::RenderTargetCache* cache = Cache())
            for (D3D11::StructuredBuffer* b : {rays, count, results})
                if (b)
                    cache->UnlockStructuredBuffer(b);
    }
};

} // namespace Orvane::Fwd

#include "fwd/CloneInstanceData.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"

namespace Orvane::Fwd {

void CloneInstanceData::Init()
{
    m_cloneTransform = Core::Matrix4();
    m_previousCloneTransform = Core::Matrix4();
    m_cloneTransformInverseTranspose = Core::Matrix4();
    for (D3D11::StructuredBuffer*& buffer : m_buffers)
        buffer = nullptr;
    m_count = 0;
}

void CloneInstanceData::AllocateBuffers(uint32_t count, bool withColours, bool withPreviousTransforms)
{
    // A record that holds its buffers keeps them, even when they are smaller than the new
    // count asks: writes past a buffer's end are discarded by the GPU.
    if (m_buffers[kTransforms])
        return;
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    if (!cache)
        return;
    m_buffers[kTransforms] = cache->LockStructuredBuffer(count, 64, false, true);
    if (m_buffers[kTransforms])
        m_buffers[kTransforms]->ResetCounter();
    m_buffers[kInverseTransposeTransforms] = cache->LockStructuredBuffer(count, 64, false, false);
    m_buffers[kInstanceWords0] = cache->LockStructuredBuffer(count, 4, false, false);
    if (withColours)
        m_buffers[kColours] = cache->LockStructuredBuffer(count, 16, false, false);
    m_buffers[kUVs] = cache->LockStructuredBuffer(count, 16, false, false);
    if (withPreviousTransforms)
        m_buffers[kPreviousTransforms] = cache->LockStructuredBuffer(count, 64, false, false);
    m_buffers[kInstanceWords1] = cache->LockStructuredBuffer(count, 4, false, false);
    m_buffers[kCounts] = cache->LockStructuredBuffer(4, 4, false, false);
}

void CloneInstanceData::ReleaseBuffers()
{
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    for (D3D11::StructuredBuffer*& buffer : m_buffers) {
        if (buffer && cache)
            cache->UnlockStructuredBuffer(buffer);
        buffer = nullptr;
    }
    m_cloneTransform = Core::Matrix4();
    m_previousCloneTransform = Core::Matrix4();
    m_cloneTransformInverseTranspose = Core::Matrix4();
}

} // namespace Orvane::Fwd

#include "fwd/Morph.h"

#include "d3d11/StructuredBuffer.h"

#include <algorithm>

namespace Orvane::Fwd {

D3D11::StructuredBuffer* CreatePointCacheBuffer(uint32_t count, uint32_t stride, bool dynamic, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, dynamic, false, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void ReleasePointCacheBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

Morph::~Morph() { ReleasePointCacheBuffer(m_morphBuffer); }

void Morph::Prepare()
{
    ReleasePointCacheBuffer(m_morphBuffer);
    // Never more records than the array holds.
    const auto count = static_cast<uint32_t>(std::min<size_t>(m_pointCount, m_points.size() / 4));
    m_morphBuffer = CreatePointCacheBuffer(count, 16, false, m_points.data());
}

} // namespace Orvane::Fwd

#include "fwd/PointLevelAnimation.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/Morph.h"

#include <algorithm>

namespace Orvane::Fwd {

PointLevelAnimation::~PointLevelAnimation() { ReleaseBuffers(); }

void PointLevelAnimation::ReleaseBuffers()
{
    ReleasePointCacheBuffer(m_pointBuffer);
    ReleasePointCacheBuffer(m_cornerIndexBuffer);
    ReleasePointCacheBuffer(m_cornerUVBuffer);
    ReleasePointCacheBuffer(m_polygonBuffer);
}

void PointLevelAnimation::Prepare()
{
    ReleaseBuffers();
    const uint64_t points = uint64_t{m_frameCount} * m_pointCount;
    if (!m_positions.empty() && points != 0)
        m_pointBuffer = CreatePointCacheBuffer(
            static_cast<uint32_t>(std::min<uint64_t>({points, m_positions.size() / 3, UINT32_MAX})), 12, false,
            m_positions.data());
    const auto elements = [](size_t size) { return static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX)); };
    if (!m_cornerPointIndices.empty())
        m_cornerIndexBuffer =
            CreatePointCacheBuffer(elements(m_cornerPointIndices.size()), 4, false, m_cornerPointIndices.data());
    if (!m_cornerUVs.empty())
        m_cornerUVBuffer = CreatePointCacheBuffer(elements(m_cornerUVs.size() / 2), 8, false, m_cornerUVs.data());
    if (!m_polygons.empty())
        m_polygonBuffer = CreatePointCacheBuffer(elements(m_polygons.size() / 2), 8, false, m_polygons.data());
}

} // namespace Orvane::Fwd

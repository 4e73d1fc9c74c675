#include "resource/MeshGeometry.h"

#include <atomic>

namespace Orvane::OrvaneResource {

uint32_t MeshGeometry::NextUniqueId()
{
    static std::atomic<uint32_t> s_next{1};
    return s_next.fetch_add(1);
}

void MeshGeometry::RebuildTriangleIndices()
{
    m_triangleIndices.clear();
    size_t at = 0;
    for (const uint32_t n : m_polygonSizes) {
        if (n > m_polygonIndices.size() - at)
            break;
        const uint32_t* corners = m_polygonIndices.data() + at;
        for (uint32_t k = 2; k < n; ++k)
            m_triangleIndices.insert(m_triangleIndices.end(), {corners[0], corners[k - 1], corners[k]});
        at += n;
    }
}

} // namespace Orvane::OrvaneResource

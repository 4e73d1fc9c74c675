#include "fwd/MDDFile.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/Morph.h"

#include <algorithm>

namespace Orvane::Fwd {

MDDFile::~MDDFile() { ReleasePointCacheBuffer(m_pointBuffer); }

bool MDDFile::OnLoaded()
{
    ReleasePointCacheBuffer(m_pointBuffer);
    const uint64_t points = static_cast<uint64_t>(std::max(m_frameCount, 0)) * static_cast<uint64_t>(std::max(m_pointCount, 0));
    const auto count = static_cast<uint32_t>(std::min<uint64_t>({points, m_positions.size() / 3, UINT32_MAX}));
    m_pointBuffer = CreatePointCacheBuffer(count, 12, false, m_positions.data());
    return true;
}

} // namespace Orvane::Fwd

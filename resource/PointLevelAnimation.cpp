#include "resource/PointLevelAnimation.h"

#include "Core/System/Log.h"
#include "resource/RecordStream.h"

#include <algorithm>
#include <cmath>

namespace Orvane::OrvaneResource {

namespace PointLevelAnimationRecord {

constexpr const char* kAnimationModule = "PointLevelAnimation";

bool Damaged(const char* text)
{
    ORV_WARNING(kAnimationModule) << text;
    return false;
}

} // namespace PointLevelAnimationRecord

PointLevelAnimation::~PointLevelAnimation() = default;

// --- frame lookup -------------------------------------------------------------------------

bool PointLevelAnimation::FindFrames(float time, float& blend, uint32_t& frameA, uint32_t& frameB) const
{
    blend = 0.0f;
    frameA = 0;
    frameB = 0;
    const uint32_t count = std::min<uint32_t>(m_frameCount, static_cast<uint32_t>(m_frameTimes.size()));
    if (count <= 1 || time <= m_frameTimes[0])
        return true;
    const bool looping = m_loop != 0;
    const float last = m_frameTimes[count - 1];
    const float period = last + (last - m_frameTimes[count - 2]);
    const float t = looping ? std::fmod(time, period) : time;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t next = looping ? (i + 1) % count : std::min(i + 1, count - 1);
        const float ti = m_frameTimes[i];
        float tn = m_frameTimes[next];
        if (next < i)
            tn += period;
        if (HasTopology()) {
            // Each topology frame shows from a quarter interval before its time; frames
            // of different topology never blend.
            const float d = t + (tn - ti) * 0.249f;
            if (ti <= d && d <= tn) {
                frameA = frameB = i;
                return true;
            }
        } else if (ti <= t && t <= tn) {
            frameA = i;
            frameB = next;
            // Two frames of one time: show the first rather than divide by zero.
            blend = tn > ti ? (t - ti) / (tn - ti) : 0.0f;
            return true;
        }
    }
    frameA = frameB = count - 1;
    return true;
}

// --- topology -----------------------------------------------------------------------------

void PointLevelAnimation::BuildTopology(const int32_t* const* cornerPoints, const float* const* cornerCoords,
                                        const uint32_t* const* coordIndices, const uint32_t* const* polygonSizes,
                                        const uint32_t* polygonCounts, uint32_t frameCount, bool flipV)
{
    m_frameTopology.assign(static_cast<size_t>(frameCount) * 3, 0);
    uint64_t polygons = 0;
    uint64_t corners = 0;
    m_maxFramePolygons = 0;
    m_maxFrameCorners = 0;
    for (uint32_t f = 0; f < frameCount; ++f) {
        uint32_t n = 0;
        uint32_t c = 0;
        for (uint32_t i = 0; i < polygonCounts[f]; ++i)
            if (polygonSizes[f][i] >= 3) {
                ++n;
                c += polygonSizes[f][i];
            }
        m_frameTopology[f * 3] = n;
        m_frameTopology[f * 3 + 1] = static_cast<uint32_t>(polygons);
        m_frameTopology[f * 3 + 2] = static_cast<uint32_t>(corners);
        m_maxFramePolygons = std::max(m_maxFramePolygons, n);
        m_maxFrameCorners = std::max(m_maxFrameCorners, c);
        polygons += n;
        corners += c;
    }
    m_totalPolygonCount = static_cast<uint32_t>(polygons);
    m_totalCornerCount = static_cast<uint32_t>(corners);
    m_cornerPointIndices.assign(static_cast<size_t>(corners), 0);
    m_cornerUVs.assign(static_cast<size_t>(corners) * 2, 0.0f);
    m_polygons.assign(static_cast<size_t>(polygons) * 2, 0);

    size_t polygonOut = 0;
    size_t cornerOut = 0;
    for (uint32_t f = 0; f < frameCount; ++f) {
        const uint32_t* indices = coordIndices ? coordIndices[f] : nullptr;
        const float* coords = cornerCoords ? cornerCoords[f] : nullptr;
        uint32_t source = 0;   // corner position in the frame's source lists, past every polygon
        uint32_t relative = 0; // corner position in the frame's output, past kept polygons
        for (uint32_t i = 0; i < polygonCounts[f]; ++i) {
            const uint32_t k = polygonSizes[f][i];
            if (k >= 3) {
                m_polygons[polygonOut * 2] = relative;
                m_polygons[polygonOut * 2 + 1] = k;
                ++polygonOut;
                for (uint32_t j = 0; j < k; ++j) {
                    const uint32_t from = source + k - 1 - j;
                    m_cornerPointIndices[cornerOut] = cornerPoints[f][from];
                    float u = 0.0f;
                    float v = 0.0f;
                    if (coords) {
                        const uint32_t at = indices ? indices[from] : from;
                        u = coords[static_cast<size_t>(at) * 2];
                        v = coords[static_cast<size_t>(at) * 2 + 1];
                        if (flipV)
                            v = 1.0f - v;
                    }
                    m_cornerUVs[cornerOut * 2] = u;
                    m_cornerUVs[cornerOut * 2 + 1] = v;
                    ++cornerOut;
                }
                relative += k;
            }
            source += k;
        }
    }
}

// --- record -------------------------------------------------------------------------------

void PointLevelAnimation::WriteRecord(Core::Stream& stream) const
{
    using namespace PointLevelAnimationRecord;
    const uint32_t header[8] = {m_pointCount,       m_frameCount,       static_cast<uint32_t>(m_loop),
                                m_totalPolygonCount, m_totalCornerCount, m_pointCount2,
                                m_maxFramePolygons,  m_maxFrameCorners};
    stream.Write(header, sizeof header);
    const uint64_t frames = m_frameCount;
    RecordStream::WriteArray(stream, m_positions, frames * m_pointCount * 3);
    RecordStream::WriteArray(stream, m_frameTimes, frames);
    if (m_totalPolygonCount == 0)
        return;
    RecordStream::WriteArray(stream, m_frameTopology, frames * 3);
    RecordStream::WriteArray(stream, m_cornerPointIndices, m_totalCornerCount);
    RecordStream::WriteArray(stream, m_cornerUVs, static_cast<uint64_t>(m_totalCornerCount) * 2);
    RecordStream::WriteArray(stream, m_polygons, static_cast<uint64_t>(m_totalPolygonCount) * 2);
}

bool PointLevelAnimation::ReadRecord(Core::Stream& stream)
{
    using namespace PointLevelAnimationRecord;
    static constexpr const char* kTruncated = "Point-level animation record is truncated.";
    uint32_t header[8];
    if (!RecordStream::ReadExact(stream, header, sizeof header))
        return Damaged(kTruncated);
    m_pointCount = header[0];
    m_frameCount = header[1];
    m_loop = static_cast<int32_t>(header[2]);
    m_totalPolygonCount = header[3];
    m_totalCornerCount = header[4];
    m_pointCount2 = header[5];
    m_maxFramePolygons = header[6];
    m_maxFrameCorners = header[7];

    // Frame count x point count fits 64 bits; ReadArray bounds each array by the bytes left.
    const uint64_t frames = m_frameCount;
    const uint64_t positions = frames * m_pointCount;
    if (!RecordStream::Fits(positions, 12, RecordStream::BytesLeft(stream)) ||
        !RecordStream::ReadArray(stream, m_positions, positions * 3) ||
        !RecordStream::ReadArray(stream, m_frameTimes, frames))
        return Damaged(kTruncated);
    m_frameTopology.clear();
    m_cornerPointIndices.clear();
    m_cornerUVs.clear();
    m_polygons.clear();
    if (m_totalPolygonCount == 0)
        return true;
    if (!RecordStream::ReadArray(stream, m_frameTopology, frames * 3) ||
        !RecordStream::ReadArray(stream, m_cornerPointIndices, m_totalCornerCount) ||
        !RecordStream::ReadArray(stream, m_cornerUVs, static_cast<uint64_t>(m_totalCornerCount) * 2) ||
        !RecordStream::ReadArray(stream, m_polygons, static_cast<uint64_t>(m_totalPolygonCount) * 2))
        return Damaged(kTruncated);
    // The renderer reads positions by these indices.
    for (const int32_t point : m_cornerPointIndices)
        if (point < 0 || static_cast<uint32_t>(point) >= m_pointCount)
            return Damaged("Point-level animation corner names a point out of range.");
    return true;
}

} // namespace Orvane::OrvaneResource

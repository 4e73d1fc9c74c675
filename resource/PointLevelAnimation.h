#pragma once
// A point-level animation of an object layer: sampled frames of every point position,
// optionally with a polygon topology of its own per frame. Owned by its layer; the
// layer's finalise calls Prepare, where the renderer's class makes its GPU buffers.

#include <cstdint>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class PointLevelAnimation {
public:
    // The record's fixed header: eight 32-bit counts.
    static constexpr uint32_t kHeaderSize = 32;

    PointLevelAnimation() = default;
    virtual ~PointLevelAnimation();
    PointLevelAnimation(const PointLevelAnimation&) = delete;
    PointLevelAnimation& operator=(const PointLevelAnimation&) = delete;

    // Nothing here.
    virtual void Prepare() {}

    // The frames to show at a time in seconds: frame a, frame b and the weight of frame b.
    // Always true. With per-frame topology the two frames are equal and the weight is 0;
    // two frames of one time blend with weight 0.
    bool FindFrames(float time, float& blend, uint32_t& frameA, uint32_t& frameB) const;

    // Fills the topology (per-frame table, corner point indices and coordinates, polygon
    // records, totals and largest per-frame counts) from per-frame polygon lists: for frame
    // f, polygonCounts[f] polygons of polygonSizes[f][i] corners, the corners' points in
    // cornerPoints[f], their coordinates (two floats each) in cornerCoords[f] at the
    // corner's position or, when coordIndices and coordIndices[f] are given, at its
    // coordinate index. Polygons of fewer than three corners are left out; corners are
    // stored in reverse order; flipV stores 1 - v. A frame without coordinates gives (0, 0).
    void BuildTopology(const int32_t* const* cornerPoints, const float* const* cornerCoords,
                       const uint32_t* const* coordIndices, const uint32_t* const* polygonSizes,
                       const uint32_t* polygonCounts, uint32_t frameCount, bool flipV);

    // The record (little-endian): the header, positions, frame times and, with topology,
    // the frame table, corner point indices, corner coordinates and polygon records.
    void WriteRecord(Core::Stream& stream) const;
    // Reads a record into this animation; false, with a warning, when the record ends early
    // or a corner names a point past the point count.
    bool ReadRecord(Core::Stream& stream);

    bool HasTopology() const { return m_totalPolygonCount != 0; }

    std::vector<float> m_positions;  // frames x points x 3, frame after frame
    std::vector<float> m_frameTimes; // ascending, one a frame
    uint32_t m_pointCount = 0;
    uint32_t m_frameCount = 0;
    int32_t m_loop = 0;
    // Per frame (polygon count, first polygon, first corner); empty without topology.
    std::vector<uint32_t> m_frameTopology;
    std::vector<int32_t> m_cornerPointIndices; // all frames' corners
    std::vector<uint32_t> m_polygons;          // (first corner in its frame, corner count)
    std::vector<float> m_cornerUVs;            // two floats a corner
    uint32_t m_totalPolygonCount = 0;          // 0: positions only
    uint32_t m_totalCornerCount = 0;
    uint32_t m_pointCount2 = 0;
    uint32_t m_maxFramePolygons = 0;
    uint32_t m_maxFrameCorners = 0;
};

} // namespace Orvane::OrvaneResource

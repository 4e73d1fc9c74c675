#pragma once
// A point-level animation of an object layer: sampled frames of every point position,
// optionally with a polygon topology of its own per frame. Owned by its layer; the
// layer's finish calls Upload, where the renderer's class makes its GPU buffers.

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

class PointLevelAnimation {
public:
    PointLevelAnimation() = default;
    virtual ~PointLevelAnimation();
    PointLevelAnimation(const PointLevelAnimation&) = delete;
    PointLevelAnimation& operator=(const PointLevelAnimation&) = delete;

    // Nothing here.
    virtual void Upload() {}

    // The frames to show at a time in seconds: frame 0, frame 1 and the weight of frame 1.
    // Always true. With per-frame topology the two frames are equal and the weight is 0.
    bool GetFramePair(float time, float& fraction, uint32_t& frame0, uint32_t& frame1) const;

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

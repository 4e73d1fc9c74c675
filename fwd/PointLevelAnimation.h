#pragma once
// The renderer's point-level animation: all frames' positions ("POINTBUFFER") and, for
// animations with a topology of their own per frame, the corners' point indices
// ("PLAPOLYGONINDEXBUFFER"), their UVs ("PLAPOLYGONUVBUFFER") and the polygons' (first
// corner, corner count) pairs ("PLAPOLYGONOFFSETCOUNTBUFFER"). Owned by its layer, whose
// finalise calls Prepare.

#include "resource/PointLevelAnimation.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class PointLevelAnimation : public OrvaneResource::PointLevelAnimation {
public:
    PointLevelAnimation() = default;
    ~PointLevelAnimation() override;

    // Releases the buffers; makes the point buffer when there are positions, points and
    // frames, and each topology buffer whose array exists.
    void Prepare() override;

    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer; }
    D3D11::StructuredBuffer* GetCornerIndexBuffer() const { return m_cornerIndexBuffer; }
    D3D11::StructuredBuffer* GetCornerUVBuffer() const { return m_cornerUVBuffer; }
    D3D11::StructuredBuffer* GetPolygonBuffer() const { return m_polygonBuffer; }

private:
    void ReleaseBuffers();

    D3D11::StructuredBuffer* m_pointBuffer = nullptr;
    D3D11::StructuredBuffer* m_cornerIndexBuffer = nullptr;
    D3D11::StructuredBuffer* m_cornerUVBuffer = nullptr;
    D3D11::StructuredBuffer* m_polygonBuffer = nullptr;
};

} // namespace Orvane::Fwd

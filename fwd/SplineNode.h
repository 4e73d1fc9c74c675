#pragma once
// The renderer's spline: the engine spline with a GPU copy of its points, refreshed after
// every rebuild, and its drawing while "Show Spline" is set: the curve as one line strip of
// 512 vertices per point and short lines along it that show the up vectors. The curve is
// drawn in a constant pink, or in the colours of an image connected to "Colour Source",
// used as a ramp along the curve's length. The type id is the engine spline's.
//
// Neither geometry has streams: the effect "SplineShader" places every vertex from its
// index and the point buffer. One effect serves every spline; the first spline makes it
// and the last one's release clears it. Render thread only.

#include "fwd/NodeInput.h"
#include "scenegraph/SplineNode.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;

// One element of the point buffer (the effect's "SplinePointBuffer"): point i with the
// segment that starts at it.
struct SplinePointRecord {
    float m_position[3];
    float m_nextPosition[3];     // the segment's end
    float m_incomingTangent[3];  // tangent at the segment's end
    float m_outgoingTangent[3];  // tangent at the point
    float m_up[3];
    float m_scale[3];
    float m_time;                // parameter at the segment's start
    float m_nextTime;            // parameter at the segment's end
    float m_lengthTime;          // normalised arc length at the segment's start
    float m_nextLengthTime;      // normalised arc length at the segment's end
};
static_assert(sizeof(SplinePointRecord) == 88, "a spline point record is 88 bytes");

class SplineNode : public Scenegraph::SplineNode {
public:
    // Curve vertices drawn per point.
    static constexpr uint32_t kVerticesPerPoint = 512;

    SplineNode();
    // Releases the shared effect, the point buffer and both geometries.
    ~SplineNode() override;

    // Records the curve and up-vector drawcalls; nothing unless the node is enabled, the
    // effect exists, "Show Spline" is set, there are two or more points and gizmos are not
    // suppressed.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The engine spline's inputs, then "Colour Source".
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // After every rebuild: uploads the points (see UploadKeys).
    void OnSplineChanged(uint32_t pointCount) override;

    // Writes the points into the point buffer and sets the cached bounds to the box of their
    // positions grown by 1 on every side. With one point or none nothing changes and a
    // buffer made earlier stays. The buffer holds the smallest power of two of elements
    // not below the point count; it is replaced only when the points outgrow it. True.
    bool UploadKeys();

    // Creates both draw geometries unless they exist.
    void CreateDrawGeometries();

    ImageNodeInput& GetColourSourceInput() { return m_colourSource; }
    BaseShader* GetShader() const { return m_splineShader; }
    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer; }
    BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    BaseGeometry* GetUpVectorGeometry() const { return m_upVectorGeometry; }

    // The record of point i.
    SplinePointRecord MakePointRecord(uint32_t index) const;

    uint8_t m_showSpline = 1;

private:
    BaseShader* m_splineShader = nullptr;
    ImageNodeInput m_colourSource{"Colour Source", 1};
    BaseGeometry* m_lineGeometry = nullptr;
    BaseGeometry* m_upVectorGeometry = nullptr;
    D3D11::StructuredBuffer* m_pointBuffer = nullptr;
};

} // namespace Orvane::Fwd

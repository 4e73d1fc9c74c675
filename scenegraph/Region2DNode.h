#pragma once
// The 2D region: a polygon of up to 32 points in the output's normalised coordinates
// (-1..1 across the view, y upward), each point's x and y an animatable envelope, and the
// index of the point shown as selected. The framework's "Region 2D" node fills it; it has
// no 3D extent.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class Region2DNode : public BaseNode {
public:
    static constexpr uint64_t kTypeId = NodeTypePrime("Scenegraph::Region2DNode");
    static constexpr uint32_t kMaxPoints = 32;

    Region2DNode();
    ~Region2DNode() override;

    uint64_t GetTypeId() const override;
    // The x and y envelopes of the points in use, in point order ("Point <i> X", "Point
    // <i> Y").
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The empty box.
    void GetLocalBounds(Core::BoundingBox& out) override;
    // Over the view, with the device's immediate draw context in device coordinates: the
    // closed outline and the filled polygon (two points or more), a handle on every point
    // and a larger one on the marked point. Nothing without a draw context.
    void DrawHelpers(RenderContext& context) override;

    // Empties the point list.
    void ClearPoints() { m_pointCount = 0; }
    // Appends a point, which also becomes the default of its two envelopes; false (nothing
    // changes) when the list is full.
    bool AddPoint(float x, float y);
    // Point i := the current values of its envelopes, for every point in use. Readers call
    // it before reading the points.
    void UpdatePoints();
    uint32_t GetPointCount() const { return m_pointCount; }
    // Point i's stored position (x, y); the caller keeps i below the point count.
    const float* GetPoint(uint32_t i) const { return m_points[i]; }
    // Axis 0 is x, 1 is y; null beyond the 32 points or the two axes.
    Envelope* GetPointEnvelope(uint32_t point, uint32_t axis);

    // The point shown as selected; -1 for none.
    void SetMarkedPoint(int32_t index) { m_markedPoint = index; }
    int32_t GetMarkedPoint() const { return m_markedPoint; }

private:
    float m_points[kMaxPoints][2] = {};
    Envelope m_pointEnvelopes[2 * kMaxPoints];
    int32_t m_markedPoint = -1;
    uint32_t m_pointCount = 0;
};

} // namespace Orvane::Scenegraph

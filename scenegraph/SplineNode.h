#pragma once
// A transform node that turns other nodes into a smooth 3D path. Its "Spline Nodes" input
// takes ordinary transform nodes, each one point of the spline (position, rotation and
// scale as last evaluated), or a point-array node whose points become the spline's. The
// spline is rebuilt from these sources every frame (or from explicit points once), and
// other nodes ask it for position, direction and up vector, or the scale, at a parameter
// along the path.
//
// Positions follow cubic Hermite segments whose tangents come from the sources'
// orientations (or, with automatic tangents, from the neighbouring points scaled by the
// "Smoothness" envelope); up vectors follow TCB-weighted Hermite segments; the scale a
// uniform Catmull-Rom curve. The parameter runs by point index or by arc length,
// optionally normalised to 0..1, over an open or closed path.

#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class SplineNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::SplineNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    // One point of the spline with the segment that starts at it (53 floats).
    struct SplinePoint {
        float m_reserved[16] = {};
        Core::Vector3 m_position;     // P0
        Core::Vector3 m_nextPosition; // P1: the next point's position
        Core::Vector3 m_scale{1.0f, 1.0f, 1.0f};
        float m_tension = 0.0f;       // 1 - 0.33 x scale z
        float m_continuity = 0.0f;
        float m_bias = 0.0f;
        Core::Vector3 m_up;
        Core::Vector3 m_tangentOut;   // T0
        Core::Vector3 m_tangentIn;    // T1: the next point's T0
        Core::Vector3 m_scaleTangentOut;
        Core::Vector3 m_scaleTangentIn;
        Core::Vector3 m_upTangentOut;
        Core::Vector3 m_upTangentIn;
        float m_paramStart = 0.0f;    // parameter at the point
        float m_paramEnd = 0.0f;      // parameter at the next point
        float m_arcStart = 0.0f;      // arc length at the segment start, fraction of the total
        float m_arcEnd = 0.0f;
    };
    static_assert(sizeof(SplinePoint) == 53 * sizeof(float), "a spline point holds 53 floats");

    SplineNode();
    ~SplineNode() override;

    // --- overrides -----------------------------------------------------------------------
    uint64_t GetTypeId() const override { return kTypeId; }
    // The base's frame start, then Rebuild.
    void BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager) override;
    // "Spline Nodes", then the transform node's inputs.
    uint32_t GetInputs(InputList& out) override;
    // The transform node's envelopes, then "Smoothness".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The transform node's copy, then looping and explicit points.
    void CopyTo(BaseNode* destination) override;
    // Told the point count after each rebuild; derived spline nodes react here.
    virtual void OnSplineChanged(uint32_t pointCount);

    // --- the spline ------------------------------------------------------------------------
    // Derives the points from the sources (or prepares explicit points); false without
    // points.
    bool Rebuild();
    // Replaces the points by copies of the records; they are kept from then on instead of
    // gathering from the input.
    void SetPoints(const SplinePoint* points, uint32_t count);
    // Position, direction and up vector at t, in world space. Without points: the origin,
    // direction (0, 0, 1), up left alone.
    void EvaluateFrame(float t, Core::Vector3& position, Core::Vector3& direction, Core::Vector3& up) const;
    // The interpolated scale at t; (1, 1, 1) without points.
    Core::Vector3 EvaluateScale(float t) const;
    // The point whose segment holds t.
    uint32_t FindSegment(float t) const;

    uint32_t GetNumPoints() const { return m_points.GetCount(); }
    const SplinePoint& GetPoint(uint32_t index) const { return *m_points.At(index); }
    float GetParameterRange() const { return m_parameterRange; }
    NodeInput& GetSplineNodesInput() { return m_splineNodes; }
    Envelope& GetSmoothnessEnvelope() { return m_smoothness; }

    // --- settings ----------------------------------------------------------------------------
    // 1: the parameter is arc length; otherwise the point index.
    int32_t m_parameterMode = 0;
    // Non-zero: tangents and up vectors come from the neighbouring points.
    int32_t m_automaticTangents = 0;
    // With automatic tangents: the smoothness times the length of the source tangent.
    int32_t m_scaleTangentsBySource = 0;
    uint8_t m_explicit = 0;
    uint8_t m_looping = 0;
    uint8_t m_gatherFromInputs = 1;
    uint8_t m_normaliseParameter = 0;
    int32_t m_rebuildRequested = 1;

private:
    uint32_t NextIndex(uint32_t index) const;
    // The parameter wrapped (looping) or limited to the range.
    float WrapParameter(float t) const;
    // The position of t within the segment of point i, 0 for a segment of no length.
    float SegmentPosition(uint32_t i, float t) const;
    void GatherPoints();
    void ComputeAutomaticTangents();
    void ComputeTcbTangents();
    void MeasureArcLength();

    Core::DynamicArray<SplinePoint> m_points;
    NodeInput m_splineNodes{"Spline Nodes", 1000};
    Envelope m_smoothness{"Smoothness", 1.0f};
    float m_parameterRange = 0.0f;
};

} // namespace Orvane::Scenegraph

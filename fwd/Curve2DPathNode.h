#pragma once
// The 2D curve path node: an editable closed 2D contour drawn as a flat ribbon of constant
// thickness in the camera's view. Each submission the node writes one 48-byte record per
// control point (positions and tangents divided by the projection's scale, so the ribbon
// keeps its place on screen) and a compute effect turns every curve segment into a strip
// of quads; the ribbon is drawn unlit and transparent with the "Colour" envelopes.

#include "fwd/Editable2DCurve.h"
#include "fwd/ObjectDeformContext.h"
#include "scenegraph/Curve2DPathNode.h"
#include "scenegraph/Envelope.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class Shader;

class Curve2DPathNode : public Scenegraph::Curve2DPathNode {
public:
    // One record per control point, as "SPLINEPOINTBUFFER" holds it.
    struct SplinePointRecord {
        float m_position[2];
        float m_nextPosition[2];
        float m_tangent[2];
        float m_nextTangent[2];
        float m_normal[2];
        float m_nextNormal[2];
    };
    static_assert(sizeof(SplinePointRecord) == 48);

    // The sizes of one generation.
    struct Counts {
        uint32_t m_segments = 0;    // s = points - 1
        uint32_t m_subdivisions = 1; // b
        uint64_t m_vertices = 0;    // s (b + 1) 2
        uint64_t m_polygons = 0;    // b s
        uint64_t m_triangleIndices = 0; // 6 b s
        // Largest borrowed buffer in bytes (the positions).
        uint64_t m_largestBuffer = 0;
    };
    // Generations whose largest buffer would exceed this draw nothing.
    static constexpr uint64_t kMaxBufferBytes = 128ull << 20;

    Curve2DPathNode();
    ~Curve2DPathNode() override;

    void BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* renderManager) override;
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The curve's point envelopes, then "Visible", "Thickness", the four colour channels
    // and "Colour".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    void GenerateCurveGeometry(RenderContext& context);
    void ReleaseGeneratedBuffers();

    // The records of the curve's points with the projection scale (kx, ky): consecutive
    // segment normals never point against each other.
    static std::vector<SplinePointRecord> BuildSplineRecords(const Scenegraph::Editable2DCurve& curve, float kx,
                                                             float ky);
    static Counts ComputeCounts(uint32_t points, int32_t subdivisions);
    // "Thickness" as the generator takes it.
    static float ThicknessParameter(float thickness) { return thickness * 0.1f > 0.00001f ? thickness * 0.1f : 0.00001f; }

    Editable2DCurve& GetCurve() { return m_curveObject; }
    BaseGeometry* GetGeometry() const { return m_geometry; }
    D3D11::StructuredBuffer* GetPositions() const { return m_positions; }
    D3D11::StructuredBuffer* GetTriangleIndices() const { return m_triangleIndices; }
    D3D11::StructuredBuffer* GetIndexCountBuffer() const { return m_indexCountBuffer; }
    const std::vector<SplinePointRecord>& GetLastRecords() const { return m_lastRecords; }

    // The project's "Generator Shader"; the built-in one when null. Not owned.
    BaseShader* m_generatorShader = nullptr;
    int32_t m_subdivisions = 50;
    Scenegraph::Envelope m_thickness{"Thickness", 1.0f};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    Scenegraph::Envelope m_colourR{"Colour R", 1.0f};
    Scenegraph::Envelope m_colourG{"Colour G", 1.0f};
    Scenegraph::Envelope m_colourB{"Colour B", 1.0f};
    Scenegraph::Envelope m_colourA{"Colour A", 1.0f};
    Scenegraph::Envelope m_colour{"Colour", 1.0f};
    ObjectDeformContext m_savedDeformContext;
    uint32_t m_polygonCount = 0;
    uint32_t m_triangleCount = 0;
    uint32_t m_vertexCount = 0;

private:
    Editable2DCurve m_curveObject;
    BaseShader* m_curveShader = nullptr;     // a reference held on the shared generator
    Shader* m_defaultUberShader = nullptr;   // a reference held
    BaseGeometry* m_geometry = nullptr;
    D3D11::StructuredBuffer* m_splinePoints = nullptr; // owned, grown
    D3D11::StructuredBuffer* m_positions = nullptr;    // borrowed
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_polygonOffsetCounts = nullptr;
    D3D11::StructuredBuffer* m_polygonIndices = nullptr;
    D3D11::StructuredBuffer* m_triangleIndices = nullptr;
    D3D11::StructuredBuffer* m_vertexCountBuffer = nullptr; // owned
    D3D11::StructuredBuffer* m_indexCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_polygonCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_spareCountBuffer = nullptr;
    std::vector<SplinePointRecord> m_lastRecords;
};

} // namespace Orvane::Fwd

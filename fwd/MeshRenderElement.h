#pragma once
// A mesh drawcall: an object's geometry drawn with the object uber-shader. It keeps the
// object's render record and a copy of the render-context state the object node had set
// up (object state, draw state, deform context, materials, instance buffers, vertex
// animation), so that every pass can draw it again, in any order, with that state back.

#include "fwd/CloneInstanceData.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectRenderRecord.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderObjectState.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/RenderContext.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseGeometry;
class Mesh;
class Shader;
class ShaderVariant;
struct VertexAnimationSource;

class MeshRenderElement : public RenderElement {
public:
    // Alpha mode 2.
    bool IsTransparent() const override { return m_alphaMode == 2; }
    bool UsesOrderIndependentTransparency() const override { return m_orderIndependent != 0; }
    // Capture renders take everything; -7 only alpha-blended materials; -15 everything;
    // hidden elements nothing; nothing before the object's start; shadow passes only
    // shadow casters; shadow-only elements only shadow passes; depth-only elements none
    // of -27, -11, -10, -9 and 1; else the base rule.
    bool UsesPass(int32_t passId, RenderContext& context) override;
    // The nearest corner distance of the view-space world bounds (the largest corner z,
    // at least 0, when the eye is inside) plus the material's sort bias; depth-only
    // elements sort first.
    void UpdateSortDepth(const Core::Matrix4& view) override;
    int32_t GetObjectIndex() const override { return m_objectState.m_objectIndex; }
    void AssignTriangleOffset(RenderContext& context, RenderManager& manager) override;
    // World bounds tested against layers and view frustums only with the frustum-cull
    // switch and when neither instanced nor deformed.
    uint32_t GetVisibleViews(RenderContext& context, int32_t passId) override;
    // Restores the recorded state and draws the geometry once per visible view with the
    // uber-shader variant and technique of the pass.
    void Render(RenderContext& context, RenderManager& manager, int32_t passId) override;
    // Shades the ray tracer's hits on the geometry with the variant of pass -32 (alpha) or
    // -30, dispatched from the argument buffer.
    void ShadeRayResults(RenderContext& context, RenderManager& manager, const RayShadeBuffers& buffers,
                         D3D11::DrawIndirectArgumentBuffer* arguments, uint32_t elementIndex, bool alpha) override;

    bool IsInstanced() const { return m_cloneInstanceData.GetBuffer(CloneInstanceData::kTransforms) != nullptr; }
    bool IsDeformed() const { return m_deformContext.m_hasDeformers != 0; }
    bool IsDepthOnly() const { return m_drawState.m_switches[DrawStateSwitch::kDepthOnly] != 0; }

    // --- the object's render record ---------------------------------------------------
    const ObjectGeometryDescription* m_geometry = nullptr;
    BaseGeometry* m_mesh = nullptr;
    uint32_t m_triangleCount = 0;
    float m_localBoundsMin[3] = {};
    float m_localBoundsMax[3] = {};
    double m_startTime = 0.0;
    double m_endTime = 0.0;

    // --- copied from the context at recording -----------------------------------------
    RenderObjectState m_objectState;
    Scenegraph::DrawState m_drawState;
    ObjectDeformContext m_deformContext;
    OrvaneResource::MaterialDescription m_material;       // the context's current material
    OrvaneResource::MaterialDescription m_secondMaterial; // the geometry's, when it has one
    uint8_t m_hasSecondMaterial = 0;
    float m_materialBlend[ObjectGeometryDescription::kMaterialBlendParameterCount] = {};
    CloneInstanceData m_cloneInstanceData;
    const VertexAnimationSource* m_vertexAnimationSource = nullptr;
    float m_vertexAnimationRandomness = 0.1f;

    float m_worldBoundsMin[3] = {};
    float m_worldBoundsMax[3] = {};
    uint8_t m_grow = 0;
    int32_t m_normalMapKind = 0;
    int32_t m_alphaMode = 0;
    uint8_t m_castsShadows = 1;
    uint8_t m_lit = 1;
    uint8_t m_visible = 1;
    uint8_t m_orderIndependent = 0;
    Shader* m_uberShader = nullptr;
    uint32_t m_extraDefineMask = 0;     // set by callers
    uint32_t m_sceneTriangleOffset = 0; // assigned while preparing
    // A mesh part's drawcall draws through the part (set by Mesh::Submit), with the per-part
    // index counts of a GPU-regenerated topology when the deform context had them.
    Mesh* m_meshPart = nullptr;
    D3D11::StructuredBuffer* m_indexCountBuffer = nullptr;

private:
    // Puts the recorded state into the context (materials refreshed from their inputs).
    void RestoreState(RenderContext& context, RenderManager& manager) const;
    // The uber-shader variant of the element's switches for the pass.
    ShaderVariant* SelectVariant(RenderContext& context, RenderManager& manager, int32_t passId) const;
};

} // namespace Orvane::Fwd

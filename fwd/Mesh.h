#pragma once
// The renderer's half of a mesh part: one material's share of an object layer. The part
// points to its layer, its material and its mesh geometry (a range of the layer's triangle
// index list); it records the drawcall that draws it with its material's uber-shader and,
// when the drawcall runs, picks the mesh geometry's draw that fits the pass and the counts
// the deform context carries. Render thread only.
#include "fwd/ObjectRenderRecord.h"
#include "resource/Mesh.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}
namespace Orvane::OrvaneResource {
class Material;
}

namespace Orvane::Fwd {

class BaseShader;
class MeshGeometry;
class MeshRenderElement;
class ObjectLayer;
class RenderContext;
class RenderManager;

class Mesh : public OrvaneResource::Mesh {
public:
    // The pass that gathers the scene's triangles: a compute dispatch over the part.
    static constexpr int32_t kTriangleCapturePass = -15;

    Mesh() = default;
    ~Mesh() override = default;

    // The renderer's layer and mesh geometry; null when the part has none (or a plain,
    // loader-side one).
    ObjectLayer* GetLayer() const;
    MeshGeometry* GetMeshGeometry() const;
    // The override material when set, else the part's own; may be null.
    OrvaneResource::Material* GetEffectiveMaterial() const
    {
        return m_overrideMaterial ? m_overrideMaterial : m_material;
    }

    // The effective material's description becomes the context's current material.
    // Nothing without a material.
    void CopyMaterialDescription(RenderContext& context) const;

    // Takes the context's override material, copies the material description and, when
    // the part's own material has an uber-shader, records a mesh drawcall for the part
    // (with the deform context's index-count buffer when the topology was regenerated on
    // the GPU). Answers the drawcall, or null when none was recorded.
    MeshRenderElement* Submit(RenderManager& manager, RenderContext& context);

    // The triangle-capture pass: makes sure the layer's GPU data exists, puts the layer's
    // positions in an empty position slot, dispatches the selected compute technique over
    // the part's triangles and moves the context's triangle counter past them.
    void DispatchTriangles(BaseShader& effect, RenderContext& context);

    // The drawcall's draw for a pass: the capture pass dispatches; with instance data the
    // instanced indirect draw; with an index-count buffer the counted indirect draw; else
    // the plain draw. The triangle counter then grows by the part's triangles.
    void DrawForPass(RenderContext& context, BaseShader& effect, int32_t passId,
                     D3D11::StructuredBuffer* indexCountBuffer);

private:
    // What the drawcall reads: the part's uber-shader, draw geometry, material and bounds.
    ObjectGeometryDescription m_description;
    ObjectRenderRecord m_record;
};

} // namespace Orvane::Fwd

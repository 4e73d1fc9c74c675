#pragma once
// Lights generated from geometry on the GPU each frame. A mesh area light turns every polygon
// of the objects connected to "Object Node" into an area light; a mesh point light turns
// every vertex of the mesh connected to "Source Node" (or every particle of a GPU particle
// system connected there) into a point light. Both register one record of their own type
// (8 mesh area, 7 mesh point) in the frame's light list; the deferred renderer then asks them
// for the buffer of generated DeferredLight records, at most kMaxGeneratedLights, and lights
// the layers from it.

#include "fwd/LightNode.h"
#include "fwd/ObjectNodeInput.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseShader;
class ObjectRenderData;

class MeshAreaLightNode : public LightNode {
public:
    // The generated buffer holds this many 512-byte records; the effect writes no more.
    static constexpr uint32_t kMaxGeneratedLights = 256;
    static constexpr uint32_t kGroupSize = 64;
    static constexpr int32_t kMeshPointLightType = 7;
    static constexpr int32_t kMeshAreaLightType = 8;

    MeshAreaLightNode();
    ~MeshAreaLightNode() override;

    // The source input, "Projection Image", then the scene-graph light's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Registers the light when enabled, lit (|R b + G b + B b| > 0.001 with the brightness b
    // counted by its magnitude) and connected to a source.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The light's record with the mesh-light type, placed at the first source's world matrix.
    void GetLightData(Scenegraph::RenderContext& context, Scenegraph::LightRecord& record) override;
    // One area light per polygon of the first source that yields render data; null when
    // nothing was generated.
    D3D11::StructuredBuffer* GenerateMeshLights(RenderContext& context, DeferredLightEntry& entry) override;

    ObjectNodeInput& GetSourceInput() { return m_sourceInput; }
    // The effect in use: the "Shader" resource's, else the class's shared one (may be null).
    BaseShader* GetEffect() const { return m_shader ? m_shader : m_defaultShader; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }

    // Written by the framework node: the "Shader" resource's effect (not owned).
    BaseShader* m_shader = nullptr;

protected:
    // For the point light: its own input name, limit and type.
    MeshAreaLightNode(const char* inputName, int32_t connectionLimit, int32_t lightType);

    // Packs the record into CURRENTDEFERREDLIGHT, borrows and clears the light buffer and
    // binds it as RWLIGHTBUFFER; null when the cache cannot provide one.
    D3D11::StructuredBuffer* BeginGeneration(RenderContext& context, DeferredLightEntry& entry, BaseShader& effect);
    // Binds the mesh parameters of the render data; answers the dispatch width (NUMPOLYGONS).
    uint32_t BindMesh(BaseShader& effect, const ObjectRenderData& data);
    // The first connection that yields render data, bound and dispatched with `technique`
    // over its polygons, or over its vertices too when `perVertex`.
    bool DispatchMesh(RenderContext& context, BaseShader& effect, D3D11::ShaderTechnique* technique, bool perVertex);
    // Gives the buffer back when nothing was dispatched.
    D3D11::StructuredBuffer* EndGeneration(D3D11::StructuredBuffer* buffer, bool dispatched);

    ObjectNodeInput m_sourceInput;
    BaseShader* m_defaultShader = nullptr;
    int32_t m_meshLightType = kMeshAreaLightType;
};

class MeshPointLightNode : public MeshAreaLightNode {
public:
    MeshPointLightNode();
    ~MeshPointLightNode() override;

    // One point light per vertex of a mesh source, or per particle of a GPU particle system.
    D3D11::StructuredBuffer* GenerateMeshLights(RenderContext& context, DeferredLightEntry& entry) override;
};

} // namespace Orvane::Fwd

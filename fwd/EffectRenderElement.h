#pragma once
// An effect drawcall: geometry (or a draw callback) drawn with a node's own effect or with
// the object uber-shader, with the render-context state copied at recording and a list of
// named effect parameters applied, in order, when it is drawn. `EffectDrawcall` is the
// name the adders' callers use for the same record.

#include "Core/Math/Matrix.h"
#include "Core/System/DynamicArray.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderObjectState.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/RenderContext.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class ShaderTechnique;
class StructuredBuffer;
class TextureArray;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class Shader;
class ShaderVariant;

// One named parameter of an effect drawcall; the name is the effect semantic it sets.
struct EffectDrawcallParameter {
    enum Kind : int32_t {
        kFloat = 0,
        kFloat2 = 1,
        kFloat3 = 2,
        kFloat4 = 3,
        kMatrix = 4,
        kTexture = 5,
        kTextureObject = 6, // texture array or cube map
        kVolumeTexture = 7,
        kStructuredBuffer = 8,
        kMatrixArray = 9,
        kFloat4Array = 10,
        kInt = 11,
    };

    std::string m_name;
    int32_t m_kind = kFloat;
    int32_t m_count = 1; // the element count for the array kinds
    float m_values[16] = {};
    int32_t m_int = 0;
    void* m_object = nullptr;         // Core::BaseTexture (5, 7), D3D11::TextureArray (6), StructuredBuffer (8)
    const float* m_array = nullptr;   // the array kinds' values, owned by the caller
};

using EffectDrawcallCallback = void (*)(RenderContext& context, void* data);
// Called for each draw of an element outside the G-buffer pass, with its owner node and the
// effect, after the draw states are bound and before the geometry is drawn; it may change
// the effect's states.
using EffectDrawcallStateCallback = bool (*)(Core::BaseNode* owner, BaseShader& effect, RenderManager& manager);

class EffectRenderElement : public RenderElement {
public:
    static constexpr uint32_t kMaxPassTechniques = 32;

    struct PassTechnique {
        int32_t m_passId = 0;
        D3D11::ShaderTechnique* m_technique = nullptr;
    };

    // Every field back to its starting value; the adders call it on reused storage.
    void Reset();
    int32_t GetObjectIndex() const override { return m_objectState.m_objectIndex; }
    bool IsTransparent() const override { return m_transparent != 0; }
    bool UsesOrderIndependentTransparency() const override { return m_orderIndependent != 0; }
    // Capture renders take everything; -7 only alpha-blended materials; shadow passes
    // only shadow casters; shadow-only elements only shadow passes; a pass-technique
    // table names the passes; else the base rule.
    bool UsesPass(int32_t passId, RenderContext& context) override;
    // Sort offset x 1000 - insertion number x 10 + the distance of the bounds (distance
    // sort) or the world bounds' minimum z - 10.
    void UpdateSortDepth(const Core::Matrix4& view) override;
    // The layer test tests the world bounds with the draw state's frustum-cull switch, the
    // view frustums with the bounds-test switch; neither for instanced or deformed draws.
    uint32_t GetVisibleViews(RenderContext& context, int32_t passId) override;
    // Restores the recorded state, applies the parameters in order and draws the geometry
    // once per visible view with the technique of the pass (instanced, counted on the GPU
    // or from caller arguments as recorded), or calls the callback.
    void Render(RenderContext& context, RenderManager& manager, int32_t passId) override;
    // Shades the ray tracer's hits with the element's uber-shader variant of pass -32
    // (alpha) or -30, or the effect's technique for it, dispatched from the arguments.
    void ShadeRayResults(RenderContext& context, RenderManager& manager, const RayShadeBuffers& buffers,
                         D3D11::DrawIndirectArgumentBuffer* arguments, uint32_t elementIndex, bool alpha) override;
    // The technique the element draws the pass with: the explicit one; else the last
    // entry of the pass-technique table (none when the pass is absent); else the
    // effect's technique of the technique name.
    D3D11::ShaderTechnique* GetTechniqueForPass(int32_t passId) const;
    // The same for a draw with the uber-shader variant (its technique of the name, else
    // its technique for the pass) and the effect that draws: the variant's or the node's.
    D3D11::ShaderTechnique* GetTechniqueForPass(int32_t passId, ShaderVariant* variant, BaseShader*& effect) const;

    bool IsInstanced() const { return m_cloneInstanceData.GetBuffer(CloneInstanceData::kTransforms) != nullptr; }
    bool IsDeformed() const { return m_deformContext.m_hasDeformers != 0; }
    bool IsDepthOnly() const { return m_drawState.m_switches[DrawStateSwitch::kDepthOnly] != 0; }

    void SetFloat(const char* name, float value);
    void SetFloat3(const char* name, float x, float y, float z);
    void SetFloat4(const char* name, float x, float y, float z, float w);
    void SetMatrix(const char* name, const Core::Matrix4& matrix);
    void SetInt(const char* name, int32_t value);
    void SetTexture(const char* name, Core::BaseTexture* texture);
    void SetTextureObject(const char* name, D3D11::TextureArray* textures);
    void SetStructuredBuffer(const char* name, D3D11::StructuredBuffer* buffer);
    // Appends a record of any kind (the kinds without a setter).
    EffectDrawcallParameter& AddParameter(const char* name, int32_t kind);

    // Replaces the local bounds and recomputes the world bounds with the world matrix.
    void SetLocalBounds(const float minimum[3], const float maximum[3], const Core::Matrix4& world);

    // --- copied from the context at recording ------------------------------------------
    RenderObjectState m_objectState;
    Scenegraph::DrawState m_drawState;
    ObjectDeformContext m_deformContext;
    OrvaneResource::MaterialDescription m_material;       // the context's current material
    OrvaneResource::MaterialDescription m_secondMaterial; // with the second-material switch
    uint8_t m_hasSecondMaterial = 0;
    // The context's instance buffers at recording; with instance transforms the element is
    // drawn instanced and its instances may be culled per view.
    CloneInstanceData m_cloneInstanceData;

    BaseGeometry* m_geometry = nullptr;
    BaseShader* m_effect = nullptr;
    Shader* m_uberShader = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_indirectArguments = nullptr;
    D3D11::StructuredBuffer* m_elementCountBuffer = nullptr;
    uint32_t m_firstVertexBufferIndex = 0; // "VERTEXINDEX0BUFFERINDEX"
    uint32_t m_firstVertex = 0;            // "VERTEXINDEX0"
    Core::DynamicArray<EffectDrawcallParameter> m_parameters;
    D3D11::ShaderTechnique* m_technique = nullptr;
    const char* m_techniqueName = nullptr;
    uint8_t m_transparent = 0;
    float m_localBoundsMin[3] = {-1000.0f, -1000.0f, -10.0f};
    float m_localBoundsMax[3] = {1000.0f, 1000.0f, 10.0f};
    float m_worldBoundsMin[3] = {-1000.0f, -1000.0f, -10.0f};
    float m_worldBoundsMax[3] = {1000.0f, 1000.0f, 10.0f};
    EffectDrawcallCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    EffectDrawcallStateCallback m_stateCallback = nullptr;
    PassTechnique m_passTechniques[kMaxPassTechniques];
    uint32_t m_passTechniqueCount = 0;
    uint8_t m_lit = 0;
    uint8_t m_grow = 0;
    uint8_t m_boundsTest = 1;
    uint8_t m_castsShadows = 0;
    uint8_t m_shadowOnly = 0;
    uint8_t m_distanceSort = 1;
    uint8_t m_visible = 1;
    uint8_t m_seenByRays = 1; // whether ray-traced passes see the drawcall
    uint8_t m_keepTargets = 0;
    uint8_t m_orderIndependent = 0;
    float m_sortOffset = 0.0f;
    int32_t m_normalMapKind = 0;
    int32_t m_alphaMode = 0;
    int32_t m_firstIndexOverride = -1;
    int32_t m_indexCountOverride = -1;
    uint32_t m_extraDefineMask = 0;
    // The recording node's own mark, by which it finds its drawcalls again later in the
    // frame; 0 unless the node sets one.
    int32_t m_tag = 0;

private:
    void RestoreState(RenderContext& context, RenderManager& manager) const;
    ShaderVariant* SelectVariant(RenderContext& context, RenderManager& manager, int32_t passId) const;
    // Sets the parameter records, in order, on the effect.
    void ApplyParameters(BaseShader& effect) const;
    // One view's draw of the geometry: instanced, counted, from caller arguments or plain.
    void DrawGeometry(RenderContext& context, BaseShader& effect) const;
};

using EffectDrawcall = EffectRenderElement;

} // namespace Orvane::Fwd

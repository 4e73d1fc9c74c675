#pragma once
// The common part of the frame's render elements (the drawcalls that nodes record while
// the hierarchy is traversed): the node that recorded it, the render layers it may reach,
// its sort depth and its insertion number, and the questions the passes ask of it: does it
// take part in a pass, in which views is it visible, how deep does it lie, and its draw.
// Elements are held by the render manager from their recording to the next BeginFrame.

#include "fwd/RenderLayerTargetList.h"

#include <cstdint>

namespace Orvane::Core {
class BaseNode;
class Matrix4;
} // namespace Orvane::Core
namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
}
namespace Orvane::Scenegraph {
struct DrawState;
}

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;
struct RayShadeBuffers;

// The draw-state switches (Scenegraph::DrawState::m_switches) the drawcalls read, by index;
// index 0 is the flip flag.
namespace DrawStateSwitch {
inline constexpr uint32_t kDepthOnly = 1;      // 0: drawn to depth only, before everything
inline constexpr uint32_t kCastsShadows = 2;   // 1
inline constexpr uint32_t kShadowOnly = 3;     // 0: drawn in the shadow passes only
inline constexpr uint32_t kLighting = 4;       // 1
inline constexpr uint32_t kMirror = 5;         // 0: the world matrix mirrors, culling flips
inline constexpr uint32_t kSecondMaterial = 6; // 0: a second material is blended in
inline constexpr uint32_t kFrustumCull = 7;    // 1: the world bounds are tested per view
} // namespace DrawStateSwitch

class RenderElement {
public:
    virtual ~RenderElement() = default;

    // Passes that render shadows, and those in which transparent elements take part too.
    static bool IsShadowPass(int32_t passId);
    static bool IsTransparentShadowPass(int32_t passId);

    // Draws the element with its recorded state; each kind defines it.
    virtual void Render(RenderContext& context, RenderManager& manager, int32_t passId) = 0;
    // Shades the ray tracer's hits on the element (alpha: the alpha values of alpha-tested
    // hits) with its recorded state; nothing by default.
    virtual void ShadeRayResults(RenderContext&, RenderManager&, const RayShadeBuffers&,
                                 D3D11::DrawIndirectArgumentBuffer*, uint32_t, bool)
    {
    }
    virtual bool IsTransparent() const { return false; }
    virtual bool UsesOrderIndependentTransparency() const { return false; }
    // A transparent element takes part in -23 when order-independent, else in 1, and in
    // the transparent-shadow passes; an opaque one in every pass but 1.
    virtual bool UsesPass(int32_t passId, RenderContext& context);
    virtual void UpdateSortDepth(const Core::Matrix4& view);
    // The object index recorded from the context (-1: the kind records none).
    virtual int32_t GetObjectIndex() const { return -1; }
    // Takes the manager's running scene-triangle count as the element's offset and adds
    // its triangles; nothing by default.
    virtual void AssignTriangleOffset(RenderContext&, RenderManager&) {}
    // Bit i: view i of the active multi-view set (else bit 0: the context's camera) lets
    // the owner node through.
    virtual uint32_t GetVisibleViews(RenderContext& context, int32_t passId);

    // Whether the element was recorded by the node, or by a node rendering on its behalf
    // (whose source-node link names it).
    bool IsRecordedBy(const Core::BaseNode* node) const;
    // True when the target list is empty or one of its entries names the layer.
    bool IsInTargetLayers(const RenderLayer* layer) const;
    // Whether the target entries let the element into the context's current layer, with
    // the world bounds tested against the entries' cull boxes and clip planes when asked.
    bool PassesLayerTest(const RenderContext& context, const float boundsMin[3], const float boundsMax[3],
                         bool testBounds) const;

    // The state bindings of an uber-shader or effect draw, from the context's current
    // material and draw state: the forward light buffer, the blend state (set B, mode
    // clamped to 11; none in the G-buffer pass -5, whose targets carry data in their alpha
    // channels, such as the material index, that blending would lose), the colour, diffuse and UV-remap samplers, the raster state (the
    // material's cull mode, mirrored by an odd number of the mirror switch, the material's
    // flip switch and the context's flip culling; no culling for a UV camera; wireframe
    // when the frame or the material asks), then the shading-node graph's own parameters.
    static void BindDrawStates(RenderContext& context, RenderManager& manager, BaseShader& effect, int32_t passId);

protected:
    // The views of the drawing kinds: the layer test with the world bounds (bounds tested
    // only when layerBounds), then per view of the active multi-view set (bit 0 without
    // one) the camera test, which the shadow passes 3, -28, -29 (and -6 without multi-view)
    // skip, and, when frustumTest is set and the camera is not a UV camera, the world
    // bounds, grown by the view camera's culling inflation, against the view's frustum.
    uint32_t GetVisibleViewsForBounds(RenderContext& context, int32_t passId, const float boundsMin[3],
                                      const float boundsMax[3], bool layerBounds, bool frustumTest) const;

    // Binds the ray tracer's buffers for ShadeRayResults: the output of the shaded colours
    // (alpha: of the alpha values), the element's hit lists with its index, and the scene's
    // triangle, object, ray and hit buffers.
    static void BindRayShadeBuffers(BaseShader& effect, const RayShadeBuffers& buffers, uint32_t elementIndex,
                                    bool alpha);

public:
    Core::BaseNode* m_ownerNode = nullptr;  // the context's current node at recording
    RenderLayerTargetList m_renderLayerTargets; // empty: every layer
    float m_sortDepth = 0.0f;
    uint32_t m_insertionNumber = 0;         // the manager's element counter at recording
};

} // namespace Orvane::Fwd

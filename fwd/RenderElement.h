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

namespace Orvane::Fwd {

class RenderContext;
class RenderLayer;
class RenderManager;

class RenderElement {
public:
    virtual ~RenderElement() = default;

    // Passes that render shadows, and those in which transparent elements take part too.
    static bool IsShadowPass(int32_t passId);
    static bool IsTransparentShadowPass(int32_t passId);

    // Draws the element with its recorded state; each kind defines it.
    virtual void Render(RenderContext& context, RenderManager& manager, int32_t passId) = 0;
    virtual bool IsTransparent() const { return false; }
    virtual bool UsesOrderIndependentTransparency() const { return false; }
    // A transparent element takes part in -23 when order-independent, else in 1, and in
    // the transparent-shadow passes; an opaque one in every pass but 1.
    virtual bool UsesPass(int32_t passId, RenderContext& context);
    virtual void UpdateSortDepth(const Core::Matrix4& view);
    // The object index recorded from the context (-1: the kind records none).
    virtual int32_t GetObjectIndex() const { return -1; }
    // Bit i: view i of the active multi-view set (else bit 0: the context's camera) lets
    // the owner node through.
    virtual uint32_t GetVisibleViews(RenderContext& context, int32_t passId);

    // True when the target list is empty or one of its entries names the layer.
    bool IsInTargetLayers(const RenderLayer* layer) const;
    // Whether the target entries let the element into the context's current layer, with
    // the world bounds tested against the entries' cull boxes and clip planes when asked.
    bool PassesLayerTest(const RenderContext& context, const float boundsMin[3], const float boundsMax[3],
                         bool testBounds) const;

    Core::BaseNode* m_ownerNode = nullptr;  // the context's current node at recording
    RenderLayerTargetList m_renderLayerTargets; // empty: every layer
    float m_sortDepth = 0.0f;
    uint32_t m_insertionNumber = 0;         // the manager's element counter at recording
};

} // namespace Orvane::Fwd

// The render manager's element lists: collecting and sorting the frame's elements while
// preparing, and the per-pass filters that fill the buffered list or draw directly.
#include "fwd/RenderManager.h"

#include "Core/Renderer/NodeInput.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/GPUParticleRenderElement.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "scenegraph/LightNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace RenderManagerElements {

void SortByDepth(Core::DynamicArray<RenderElement*>& list, const Core::Matrix4& view, bool descending)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        (*list.At(i))->UpdateSortDepth(view);
    RenderElement** begin = list.GetBuffer();
    if (!begin)
        return;
    std::stable_sort(begin, begin + list.GetCount(), [descending](const RenderElement* a, const RenderElement* b) {
        return descending ? a->m_sortDepth > b->m_sortDepth : a->m_sortDepth < b->m_sortDepth;
    });
}

bool Names(const Core::NodeInput& input, const Core::BaseNode* node)
{
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
        if (input.GetNode(i) == node)
            return true;
    return false;
}

} // namespace RenderManagerElements

void RenderManager::CollectElements(RenderContext& context)
{
    m_allElements.Clear();
    m_opaqueElements.Clear();
    m_transparentElements.Clear();
    for (uint32_t i = 0; i < m_meshDrawcallCount; ++i)
        m_allElements.PushBack(m_meshDrawcalls[i].get());
    for (uint32_t i = 0; i < m_effectDrawcallCount; ++i)
        m_allElements.PushBack(m_effectDrawcalls[i].get());
    for (uint32_t i = 0; i < m_particleDrawcallCount; ++i)
        m_allElements.PushBack(m_particleDrawcalls[i].get());
    for (uint32_t i = 0; i < m_allElements.GetCount(); ++i) {
        RenderElement* element = *m_allElements.At(i);
        (element->IsTransparent() ? m_transparentElements : m_opaqueElements).PushBack(element);
    }
    m_lightsPresent = context.m_lights.GetCount() > 0 ? 1 : 0;
    UpdateObjectIdMask();
    m_sceneTriangleCount = 0;
    for (uint32_t i = 0; i < m_opaqueElements.GetCount(); ++i)
        (*m_opaqueElements.At(i))->AssignTriangleOffset(context, *this);
    RenderManagerElements::SortByDepth(m_allElements, context.m_view, false);
    RenderManagerElements::SortByDepth(m_transparentElements, context.m_view, true);
    RenderManagerElements::SortByDepth(m_opaqueElements, context.m_view, false);
}

bool RenderManager::PassesCurrentLightTest(const RenderContext& context, const RenderElement& element) const
{
    const int32_t index = context.m_currentLightIndex;
    if (index < 0 || static_cast<uint32_t>(index) >= context.m_lights.GetCount())
        return true;
    const Scenegraph::LightNode* light = context.m_lights.At(static_cast<uint32_t>(index))->m_record.m_node;
    if (!light || !element.m_ownerNode)
        return true;
    if (light->m_affectedNodesInput.GetConnectionCount() > 0)
        return RenderManagerElements::Names(light->m_affectedNodesInput, element.m_ownerNode);
    return !RenderManagerElements::Names(light->m_excludedNodesInput, element.m_ownerNode);
}

uint32_t RenderManager::FilterElements(RenderContext& context, int32_t passId, bool buffered)
{
    const bool all = m_includeAll != 0;
    const bool withLights = context.m_lights.GetCount() > 0;
    RenderLayer* layer = context.m_currentRenderLayer;
    const double time = context.m_time;
    // Elements put back the clip box they were recorded under; draws after the pass see
    // the context's own again.
    const Core::Matrix4 clipBoxTransform = context.m_clipBoxTransform;
    const int32_t clipBoxFlag = context.m_clipBoxFlag;
    uint32_t count = 0;

    // The tests of the table, each element asked only for what its pass needs.
    auto inLayer = [&](RenderElement& e) { return !layer || e.IsInTargetLayers(layer); };
    auto uses = [&](RenderElement& e, int32_t id) { return e.UsesPass(id, context); };
    auto usesOrAll = [&](RenderElement& e) { return all || e.UsesPass(passId, context); };
    auto visibleOrAll = [&](RenderElement& e) { return all || e.GetVisibleViews(context, passId) != 0; };
    auto light = [&](RenderElement& e) { return PassesCurrentLightTest(context, e); };
    auto take = [&](RenderElement& e, int32_t drawnAs) {
        ++count;
        if (buffered) {
            m_bufferedDrawcalls.PushBack(&e);
        } else {
            e.Render(context, *this, drawnAs);
            context.m_time = time;
            context.m_clipBoxTransform = clipBoxTransform;
            context.m_clipBoxFlag = clipBoxFlag;
        }
    };
    auto each = [&](Core::DynamicArray<RenderElement*>& list, auto&& test, int32_t drawnAs) {
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            RenderElement& e = **list.At(i);
            if (test(e))
                take(e, drawnAs);
        }
    };
    auto layerUsesVisible = [&](RenderElement& e) { return inLayer(e) && usesOrAll(e) && visibleOrAll(e); };

    switch (passId) {
    case 0:
    case -18:
    case -5:
    case -19:
    case -8:
    case -25:
        each(m_opaqueElements, layerUsesVisible, passId);
        break;
    case 1:
        if (buffered) // far to near again with the current view
            RenderManagerElements::SortByDepth(m_transparentElements, context.m_view, true);
        each(m_transparentElements, layerUsesVisible, passId);
        break;
    case 3:
        each(m_allElements, [&](RenderElement& e) { return uses(e, passId) && visibleOrAll(e); }, passId);
        break;
    case -4: {
        auto test = [&](RenderElement& e) { return usesOrAll(e) && visibleOrAll(e); };
        each(m_opaqueElements, test, passId);
        each(m_transparentElements, test, passId);
        break;
    }
    case -6:
    case -28:
        if (buffered)
            each(m_opaqueElements, [&](RenderElement& e) { return uses(e, 3) && light(e) && visibleOrAll(e); },
                 passId);
        else if (passId == -6 && withLights)
            each(m_opaqueElements, [&](RenderElement& e) { return uses(e, 3) && visibleOrAll(e); }, passId);
        break;
    case -7:
        if (withLights) {
            auto test = [&](RenderElement& e) {
                return uses(e, passId) && (!buffered || light(e)) && visibleOrAll(e);
            };
            each(m_opaqueElements, test, passId);
            each(m_transparentElements, test, passId);
        }
        break;
    case -9:
    case -10:
    case -11:
        if (buffered)
            each(m_transparentElements, layerUsesVisible, passId);
        break;
    case -12:
    case -15:
        each(m_opaqueElements,
             [&](RenderElement& e) { return usesOrAll(e) && inLayer(e) && (buffered || visibleOrAll(e)); }, passId);
        break;
    case -14:
        each(m_transparentElements,
             [&](RenderElement& e) { return usesOrAll(e) && inLayer(e) && (buffered || visibleOrAll(e)); }, passId);
        break;
    case -17:
    case -29:
        if (buffered)
            each(m_opaqueElements, [&](RenderElement& e) { return uses(e, 4) && light(e); }, passId);
        else if (passId == -17 && withLights)
            each(m_opaqueElements, [&](RenderElement& e) { return uses(e, 4); }, passId);
        break;
    case -20:
    case -24:
    case -26:
        if (buffered)
            each(m_opaqueElements, layerUsesVisible, passId);
        break;
    case -22:
        if (buffered)
            each(m_opaqueElements, [&](RenderElement& e) { return uses(e, passId) && visibleOrAll(e); }, passId);
        break;
    case -23:
        if (buffered)
            each(m_transparentElements, layerUsesVisible, passId);
        break;
    case -27:
        each(m_opaqueElements, [&](RenderElement& e) { return inLayer(e) && usesOrAll(e); }, passId);
        break;
    default:
        if (passId >= 16 && !buffered) {
            // Overlay layers draw the scene's elements as the forward colour passes.
            each(m_opaqueElements,
                 [&](RenderElement& e) {
                     return inLayer(e) && (all || uses(e, 0)) && (all || e.GetVisibleViews(context, 0) != 0);
                 },
                 0);
            each(m_transparentElements,
                 [&](RenderElement& e) {
                     return inLayer(e) && (all || uses(e, 1)) && (all || e.GetVisibleViews(context, 1) != 0);
                 },
                 1);
        }
        break;
    }
    context.m_time = time;
    return count;
}

void RenderManager::RenderElementsForNode(RenderContext& context, Core::BaseNode* node, int32_t passId, bool opaque,
                                          bool transparent)
{
    const int32_t drawnAs = passId == -6 ? 3 : passId == -17 ? 4 : passId;
    const bool skipVisibility = passId == -17 || passId == -27 || m_includeAll;
    const double time = context.m_time;
    auto draw = [&](Core::DynamicArray<RenderElement*>& list) {
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            RenderElement& e = **list.At(i);
            if (!e.IsRecordedBy(node))
                continue;
            if (!m_includeAll && !e.UsesPass(passId, context))
                continue;
            if (!skipVisibility && e.GetVisibleViews(context, passId) == 0)
                continue;
            e.Render(context, *this, drawnAs);
            context.m_time = time;
        }
    };
    if (opaque)
        draw(m_opaqueElements);
    if (transparent)
        draw(m_transparentElements);
}

} // namespace Orvane::Fwd

#include "fwd/SelectRenderLayerChildrenNode.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/InlineList.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerNode.h"
#include "fwd/RenderLayerTargetList.h"
#include "scenegraph/Node.h"
#include "scenegraph/SelectInputNode.h"

#include <cmath>

namespace Orvane::Fwd {

namespace SelectRenderLayerChildrenDetail {

// The camera's world matrix: rows are its axes, the fourth row its position.
Core::Matrix4 CameraWorld(const Scenegraph::RenderContext& context) { return Core::Matrix4::Inverse(context.m_view); }

// A scale of (s, s, 1) moved to (0, 0, distance), then through the camera.
Core::Matrix4 PlaneMatrix(const Core::Matrix4& camera, float scale, float distance)
{
    Core::Matrix4 local = Core::Matrix4::Scaling(scale, scale, 1.0f);
    local.SetTranslation(0.0f, 0.0f, distance);
    return local * camera;
}

bool IsLive(const Scenegraph::BaseNode& node, const RenderContext& context)
{
    return node.m_enabled && node.IsActiveAtTime(context.m_globalTime);
}

} // namespace SelectRenderLayerChildrenDetail

SelectRenderLayerChildrenNode::SelectRenderLayerChildrenNode()
{
    m_renderLayerInput.AddAcceptedType(RenderLayerNode::kTypeId);
    m_renderLayerInput.AddAcceptedType(Scenegraph::SelectInputNode::kTypeId);
    m_boundsInput.AddAcceptedType(Scenegraph::Node::kTypeId);
}

SelectRenderLayerChildrenNode::~SelectRenderLayerChildrenNode()
{
    if (m_editorRenderer)
        m_editorRenderer->Release();
}

uint32_t SelectRenderLayerChildrenNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_renderLayerInput);
    out.Add(&m_boundsInput);
    return BaseNode::GetInputs(out);
}

uint32_t SelectRenderLayerChildrenNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_activeEnvelope);
    out.Add(&m_clipPlaneDistanceEnvelope);
    return out.GetCount();
}

RenderLayer* SelectRenderLayerChildrenNode::ChooseRenderLayer(const RenderContext& context)
{
    Scenegraph::BaseNode* node = nullptr;
    for (uint32_t i = 0; i < m_renderLayerInput.GetConnectionCount() && !node; ++i) {
        auto* candidate = dynamic_cast<Scenegraph::BaseNode*>(m_renderLayerInput.GetNode(i));
        if (candidate && SelectRenderLayerChildrenDetail::IsLive(*candidate, context))
            node = candidate;
    }
    if (!node)
        return nullptr;

    // Select-input nodes pass the choice on by their index. A chain that comes back to a
    // node already passed would never end: it chooses nothing.
    Core::InlineList<const Scenegraph::BaseNode*, 8> passed;
    while (node->IsKindOf(Scenegraph::SelectInputNode::kTypeId)) {
        for (uint32_t i = 0; i < passed.GetCount(); ++i) {
            if (passed.At(i) == node)
                return nullptr;
        }
        passed.PushBack(node);
        auto* select = static_cast<Scenegraph::SelectInputNode*>(node);
        const Scenegraph::NodeInput& inputs = select->GetInputsInput();
        const double index = std::trunc(static_cast<double>(select->GetIndexEnvelope().GetValue() + 0.001f));
        if (!(index >= 0.0) || index >= static_cast<double>(inputs.GetConnectionCount()))
            return nullptr;
        node = dynamic_cast<Scenegraph::BaseNode*>(inputs.GetNode(static_cast<uint32_t>(index)));
        if (!node)
            return nullptr;
    }
    if (!node->IsKindOf(RenderLayerNode::kTypeId) || !SelectRenderLayerChildrenDetail::IsLive(*node, context))
        return nullptr;
    return &static_cast<RenderLayerNode*>(node)->GetRenderLayer();
}

void SelectRenderLayerChildrenNode::BuildTarget(const RenderContext& context, RenderLayer* layer,
                                                RenderLayerTarget& entry) const
{
    entry = RenderLayerTarget();
    entry.m_layer = layer;
    entry.m_mode = m_mode;

    auto* bounds = m_boundsInput.GetConnectionCount() > 0
                       ? dynamic_cast<const Scenegraph::BaseNode*>(m_boundsInput.GetNode(0))
                       : nullptr;
    if (bounds && SelectRenderLayerChildrenDetail::IsLive(*bounds, context)) {
        const Core::BoundingBox cube(Core::Vector3(-1.0f, -1.0f, -1.0f), Core::Vector3(1.0f, 1.0f, 1.0f));
        const Core::BoundingBox box = Core::BoundingBox::Transformed(cube, bounds->m_world);
        for (int i = 0; i < 3; ++i) {
            entry.m_boundsMin[i] = box.min[i];
            entry.m_boundsMax[i] = box.max[i];
        }
        entry.m_flags |= RenderLayerTarget::kBoundsSet;
    }

    if (m_clipPlaneMode != 0) {
        const Core::Matrix4 camera = SelectRenderLayerChildrenDetail::CameraWorld(context);
        const float distance = m_clipPlaneDistanceEnvelope.GetValue();
        const Core::Vector3 forward(camera.m[2][0], camera.m[2][1], camera.m[2][2]);
        const Core::Vector3 position(camera.m[3][0], camera.m[3][1], camera.m[3][2]);
        const Core::Vector3 normal = -forward;
        const float w = Core::Dot(normal, position + forward * distance);
        const float length = normal.Length();
        const float divisor = length > 1e-8f ? length : 1.0f;
        entry.m_clipPlane[0] = normal.x / divisor;
        entry.m_clipPlane[1] = normal.y / divisor;
        entry.m_clipPlane[2] = normal.z / divisor;
        entry.m_clipPlane[3] = w / divisor;
        entry.m_flags |= m_clipPlaneMode == 1 ? RenderLayerTarget::kClipPlaneA : RenderLayerTarget::kClipPlaneB;
    }
}

void SelectRenderLayerChildrenNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                                   Scenegraph::BaseRenderManager* sceneManager)
{
    if (!sceneContext || !m_enabled || m_activeEnvelope.GetValue() <= 0.5f) {
        BaseNode::UpdateChildren(parent, sceneContext, sceneManager);
        return;
    }
    // Renderer nodes are traversed only by the renderer's scenes, with its own context.
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderLayer* layer = ChooseRenderLayer(context);
    if (!layer) {
        BaseNode::UpdateChildren(parent, sceneContext, sceneManager);
        return;
    }

    RenderLayerTarget entry;
    BuildTarget(context, layer, entry);

    RenderLayerTargetList& targets = context.m_renderLayerTargets;
    RenderLayerTargetList previousTargets;
    for (uint32_t i = 0; i < targets.GetCount(); ++i)
        previousTargets.Add(targets.At(i));
    RenderLayer* previousLayer = context.m_currentRenderLayer;

    // Without bounds or plane, mode 0 sends the children to the chosen layer alone;
    // otherwise the chosen layer takes the place of the innermost of several targets, or
    // joins a single one.
    if (entry.m_flags == 0 && m_mode == kModeSelectedLayer)
        targets.Clear();
    if (targets.GetCount() > 1)
        targets.RemoveAt(targets.GetCount() - 1);
    targets.Add(entry);
    context.m_currentRenderLayer = layer;

    BaseNode::UpdateChildren(parent, sceneContext, sceneManager);

    targets.Clear();
    for (uint32_t i = 0; i < previousTargets.GetCount(); ++i)
        targets.Add(previousTargets.At(i));
    context.m_currentRenderLayer = previousLayer;
}

void SelectRenderLayerChildrenNode::DrawHelpers(Scenegraph::RenderContext& sceneContext)
{
    if (m_clipPlaneMode == 0)
        return;
    if (!m_editorRenderer)
        m_editorRenderer = new EditorObjectRenderer();
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    const Core::Matrix4 camera = SelectRenderLayerChildrenDetail::CameraWorld(context);
    const float distance = m_clipPlaneDistanceEnvelope.GetValue();
    m_editorRenderer->DrawQuad(context, SelectRenderLayerChildrenDetail::PlaneMatrix(camera, 10.0f, distance),
                               Core::Colour(1.0f, 0.4f, 0.4f, 0.2f), true);
    m_editorRenderer->DrawGridLines(context, SelectRenderLayerChildrenDetail::PlaneMatrix(camera, 2.0f, distance),
                                    Core::Colour(1.0f, 0.4f, 0.4f, 1.0f));
}

} // namespace Orvane::Fwd

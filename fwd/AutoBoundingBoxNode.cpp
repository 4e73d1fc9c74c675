#include "fwd/AutoBoundingBoxNode.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "fwd/EditorGizmoRenderer.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

AutoBoundingBoxNode::AutoBoundingBoxNode() = default;
AutoBoundingBoxNode::~AutoBoundingBoxNode() = default;

uint32_t AutoBoundingBoxNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_boundsNodesInput);
    return BoundingBoxNode::GetInputs(out);
}

void AutoBoundingBoxNode::FitBox(const Core::BoundingBox& fitted, float expansion, Core::Matrix4& world,
                                 Core::Matrix4& boundsTransform)
{
    Core::BoundingBox box = fitted;
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
        box = Core::BoundingBox(Core::Vector3(-0.0001f, -0.0001f, -0.0001f), Core::Vector3(0.0001f, 0.0001f, 0.0001f));
    const float half[3] = {(box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f,
                           (box.max.z - box.min.z) * 0.5f};
    const float centre[3] = {(box.max.x + box.min.x) * 0.5f, (box.max.y + box.min.y) * 0.5f,
                             (box.max.z + box.min.z) * 0.5f};
    // scale x translation, row vectors: the scale on the diagonal, the centre in row 4.
    auto make = [&](float grow) {
        Core::Matrix4 m;
        for (int i = 0; i < 3; ++i) {
            m.m[i][i] = half[i] + grow;
            m.m[3][i] = centre[i];
        }
        return m;
    };
    world = make(expansion);
    boundsTransform = make(0.0f);
}

void AutoBoundingBoxNode::ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode*)
{
    Core::BoundingBox total;
    for (uint32_t i = 0; i < m_boundsNodesInput.GetConnectionCount(); ++i) {
        auto* node = dynamic_cast<Scenegraph::BaseNode*>(m_boundsNodesInput.GetNode(i));
        if (!node || !node->m_enabled || !node->IsActiveAt(context.m_time - node->GetStartTime()))
            continue;
        Core::BoundingBox local;
        node->GetLocalBounds(local);
        Core::Vector3 corners[8];
        local.GetCorners(corners);
        Core::BoundingBox box;
        for (const Core::Vector3& corner : corners) {
            const Core::Vector3 p = Core::TransformPoint(corner, node->m_world);
            box.Merge(Core::BoundingBox(p, p));
        }
        total = Core::BoundingBox::Union(total, box);
    }
    FitBox(total, m_expansion, m_world, m_boundsTransform);
}

void AutoBoundingBoxNode::DrawGizmo(Scenegraph::RenderContext& context)
{
    Scenegraph::EditorObjectRenderer* renderer = GetEditorGizmoRenderer();
    if (!renderer)
        return;
    Core::Colour inner;
    inner.r = 0.5f;
    inner.g = 0.5f;
    inner.b = 1.0f;
    inner.a = 0.7f;
    renderer->DrawBoxLines(&context, m_boundsTransform, inner);
    Core::Colour outer;
    outer.r = 1.0f;
    outer.g = 1.0f;
    outer.b = 1.0f;
    outer.a = 0.8f;
    renderer->DrawBoxLines(&context, m_world, outer);
}

} // namespace Orvane::Fwd

#include "fwd/BoundingBoxNode.h"

#include "Core/Math/Colour.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "fwd/EditorGizmoRenderer.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

BoundingBoxNode::BoundingBoxNode() = default;

BoundingBoxNode::~BoundingBoxNode() = default;

void BoundingBoxNode::DrawGizmo(Scenegraph::RenderContext& context)
{
    if (Scenegraph::EditorObjectRenderer* renderer = GetEditorGizmoRenderer()) {
        Core::Colour colour;
        colour.r = 1.0f;
        colour.g = 1.0f;
        colour.b = 1.0f;
        colour.a = 0.8f;
        renderer->DrawBoxLines(&context, context.m_world, colour);
    }
}

} // namespace Orvane::Fwd

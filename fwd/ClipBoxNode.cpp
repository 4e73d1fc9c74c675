#include "fwd/ClipBoxNode.h"

#include "fwd/BoundingBoxDrawer.h"
#include "fwd/RenderContext.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

ClipBoxNode::ClipBoxNode() = default;

ClipBoxNode::~ClipBoxNode() { m_boxDrawer.reset(); }

void ClipBoxNode::DrawGizmo(Scenegraph::RenderContext& context)
{
    if (!m_boxDrawer)
        m_boxDrawer = std::make_unique<BoundingBoxDrawer>();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_boxDrawer->Draw(static_cast<RenderContext&>(context), m_boxDrawer->m_boxLines, m_world, white);
}

void ClipBoxNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* renderManager)
{
    if (!context) {
        Scenegraph::Node::UpdateChildren(parent, context, renderManager);
        return;
    }
    const Core::Matrix4 savedTransform = context->m_clipBoxTransform;
    const int32_t savedFlag = context->m_clipBoxFlag;
    context->m_clipBoxFlag = 1;
    context->m_clipBoxTransform = Core::Matrix4::Inverse(m_world);
    Scenegraph::Node::UpdateChildren(parent, context, renderManager);
    context->m_clipBoxTransform = savedTransform;
    context->m_clipBoxFlag = savedFlag;
}

} // namespace Orvane::Fwd

#include "scenegraph/MappingNode.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Scenegraph {

MappingNode::MappingNode() = default;

MappingNode::~MappingNode() = default;

float MappingNode::GetPerspectiveAspect()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!device)
        return 1.7777778f;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    device->GetViewportRect(x, y, width, height);
    if (width <= 0 || height <= 0)
        return 1.7777778f;
    return static_cast<float>(width) / static_cast<float>(height);
}

void MappingNode::EvaluateCameraChain(RenderContext& context, BaseCameraNode& camera)
{
    if (context.m_parentStack.GetCount() == 0)
        return;
    auto* root = dynamic_cast<BaseNode*>(*context.m_parentStack.At(0));
    if (!root)
        return;
    // The chain rewrites the context's matrices and times as it goes; the caller's are
    // put back.
    const TransformContext saved = context;
    EvaluateTransformChain(context, root, &camera, context.m_time);
    static_cast<TransformContext&>(context) = saved;
}

Core::Matrix4 MappingNode::GetMappingMatrix(RenderContext* context)
{
    if (m_mappingType != kPerspective)
        return Core::Matrix4::Inverse(m_world);

    // Projected through a camera child: the last one wins; without one the world matrix
    // itself is the answer.
    Core::Matrix4 result = m_world;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(BaseCameraNode::kTypeId))
            continue;
        auto* camera = static_cast<BaseCameraNode*>(child);
        if (!context || context->m_cameraNode != camera) {
            if (context)
                EvaluateCameraChain(*context, *camera);
            camera->BuildProjection(GetPerspectiveAspect());
        }
        result = camera->m_view * camera->m_projection;
    }
    return result;
}

uint32_t MappingNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_active);
    out.Add(&m_uvScaleX);
    out.Add(&m_uvScaleY);
    out.Add(&m_uvOffsetX);
    out.Add(&m_uvOffsetY);
    return out.GetCount();
}

} // namespace Orvane::Scenegraph

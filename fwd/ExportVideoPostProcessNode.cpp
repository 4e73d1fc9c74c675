#include "fwd/ExportVideoPostProcessNode.h"

#include "fwd/VideoProcessingBaseNode.h"

namespace Orvane::Fwd {

ExportVideoPostProcessNode::ExportVideoPostProcessNode() = default;

ExportVideoPostProcessNode::~ExportVideoPostProcessNode() = default;

void ExportVideoPostProcessNode::Submit(Scenegraph::RenderContext& context,
                                        Scenegraph::BaseRenderManager& renderManager)
{
    BasePostProcessNode::Submit(context, renderManager);
    // The export reads the processed image: the parent keeps it from now on.
    for (uint32_t i = 0; i < m_parents.GetCount(); ++i) {
        Scenegraph::BaseNode* parent = m_parents.At(i);
        if (parent && parent->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(parent)->m_outputRequested = 1;
    }
}

} // namespace Orvane::Fwd

#include "scenegraph/LWSSceneRootNode.h"

#include "Core/Math/Keyframe.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Scenegraph {

LWSSceneRootNode::LWSSceneRootNode()
{
    SetTimeProvider(true);
    m_timeController.CreateKeyframe();
    Core::Keyframe* keyframe = m_timeController.GetKeyframe();
    const float times[2] = {0.0f, 100.0f};
    for (float time : times) {
        Core::KeyframeKey* key = keyframe->NewKey();
        key->m_interp = Core::kInterpLinear;
        key->m_values[0] = time;
        key->SetTime(time);
        keyframe->AddKey(key, true);
    }
    keyframe->SortKeys();
}

LWSSceneRootNode::~LWSSceneRootNode() = default;

uint32_t LWSSceneRootNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_visible);
    out.Add(&m_timeController);
    return out.GetCount();
}

void LWSSceneRootNode::PassTimeToChildren(RenderContext& context, double, double)
{
    context.m_timeSourceTime = m_timeController.GetValue();
}

} // namespace Orvane::Scenegraph

#include "resource/RealflowParticleNode.h"

#include "Core/Math/Keyframe.h"

namespace Orvane::OrvaneResource {

RealflowParticleNode::RealflowParticleNode() = default;

RealflowParticleNode::~RealflowParticleNode() = default;

Scenegraph::Envelope* RealflowParticleNode::OwnEnvelope(uint32_t index)
{
    Scenegraph::Envelope* envelopes[kOwnEnvelopeCount] = {&m_speed,        &m_particleSize,  &m_particleAlpha,
                                                          &m_scaleFactor,  &m_animStartTime, &m_animEndTime};
    return index < kOwnEnvelopeCount ? envelopes[index] : nullptr;
}

uint32_t RealflowParticleNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (uint32_t i = 0; i < kOwnEnvelopeCount; ++i)
        out.Add(OwnEnvelope(i));
    return out.GetCount();
}

void RealflowParticleNode::CopyTo(Scenegraph::BaseNode* destination)
{
    if (!destination || destination == this || !destination->IsKindOf(kTypeId)) {
        Node::CopyTo(destination);
        return;
    }
    auto* d = static_cast<RealflowParticleNode*>(destination);
    // The node copy shares every envelope of a node with as many; the destination's own six
    // are put back afterwards (track, default, channel and flags).
    struct Kept {
        Core::Keyframe* m_keyframe;
        float m_default;
        int32_t m_channel;
        uint32_t m_flags;
    };
    Kept kept[kOwnEnvelopeCount];
    for (uint32_t i = 0; i < kOwnEnvelopeCount; ++i) {
        Scenegraph::Envelope* envelope = d->OwnEnvelope(i);
        kept[i] = {envelope->GetKeyframe(), envelope->GetDefaultValue(), envelope->GetChannel(), envelope->m_flags};
        if (kept[i].m_keyframe)
            kept[i].m_keyframe->AddRef();
    }
    Node::CopyTo(destination);
    for (uint32_t i = 0; i < kOwnEnvelopeCount; ++i) {
        Scenegraph::Envelope* envelope = d->OwnEnvelope(i);
        envelope->SetKeyframe(kept[i].m_keyframe, kept[i].m_default, kept[i].m_channel);
        envelope->m_flags = kept[i].m_flags;
        if (kept[i].m_keyframe)
            kept[i].m_keyframe->Release();
    }
    d->m_particleData = m_particleData;
}

} // namespace Orvane::OrvaneResource

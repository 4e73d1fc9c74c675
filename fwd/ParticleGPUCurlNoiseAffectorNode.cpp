#include "fwd/ParticleGPUCurlNoiseAffectorNode.h"

namespace Orvane::Fwd {

ParticleGPUCurlNoiseAffectorNode::ParticleGPUCurlNoiseAffectorNode() = default;

ParticleGPUCurlNoiseAffectorNode::~ParticleGPUCurlNoiseAffectorNode() = default;

uint32_t ParticleGPUCurlNoiseAffectorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_curlNoiseAmount);
    return out.GetCount();
}

} // namespace Orvane::Fwd

#pragma once
// The curl-noise particle affector. For now it carries only its strength; the affector
// work comes with the GPU particle simulation.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

namespace Orvane::Fwd {

class ParticleGPUCurlNoiseAffectorNode : public Scenegraph::Node {
public:
    ParticleGPUCurlNoiseAffectorNode();
    ~ParticleGPUCurlNoiseAffectorNode() override;

    // The transform envelopes, then "Curl Noise Amount".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope m_curlNoiseAmount{"Curl Noise Amount", 10.0f};
};

} // namespace Orvane::Fwd

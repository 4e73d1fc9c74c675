#pragma once
// The settings of a RealFlow particle animation drawn as particles: the loaded animation
// (not owned), six playback and look envelopes, the start, middle and end colours and the
// share of the particles drawn. The framework node writes them; the renderer's particle
// node derives from it, draws the particles and fills the work list. Main thread only.

#include "Core/Math/Colour.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

class RealflowData;

class RealflowParticleNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::RealflowParticleNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    RealflowParticleNode();
    ~RealflowParticleNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The transform envelopes, then "Speed", "Particle Size", "Particle Alpha", "Scale
    // Factor", "Anim Start Time" and "Anim End Time".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The transform node's copy and the particle data; the destination keeps its own six
    // envelopes and colours.
    void CopyTo(Scenegraph::BaseNode* destination) override;

    RealflowData* m_particleData = nullptr; // not owned

    Scenegraph::Envelope m_speed{"Speed", 1.0f};
    Scenegraph::Envelope m_particleSize{"Particle Size", 1.0f};
    Scenegraph::Envelope m_particleAlpha{"Particle Alpha", 1.0f};
    Scenegraph::Envelope m_scaleFactor{"Scale Factor", 1.0f};
    Scenegraph::Envelope m_animStartTime{"Anim Start Time", 0.0f};
    Scenegraph::Envelope m_animEndTime{"Anim End Time", 10.0f};

    Core::Colour m_colourStart{1.0f, 1.0f, 1.0f, 1.0f};
    Core::Colour m_colourMid{1.0f, 1.0f, 1.0f, 1.0f};
    Core::Colour m_colourEnd{1.0f, 1.0f, 1.0f, 1.0f};

    // The renderer's value; 30 as made.
    int32_t m_rendererValue = 30;
    // "Particle Use Fraction".
    int32_t m_particleUseFraction = 10;

    // Filled and read by the renderer's particle node.
    std::vector<void*> m_rendererItems;

private:
    // The six envelopes in list order.
    Scenegraph::Envelope* OwnEnvelope(uint32_t index);
    static constexpr uint32_t kOwnEnvelopeCount = 6;
};

} // namespace Orvane::OrvaneResource

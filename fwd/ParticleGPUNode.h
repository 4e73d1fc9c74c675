#pragma once
// The GPU particle system's root engine node. For now it only remembers the particle count
// of its last reset; the render jobs and particle buffers come with the GPU particle
// simulation.

#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::Fwd {

class ParticleGPUNode : public Scenegraph::Node {
public:
    ParticleGPUNode();
    ~ParticleGPUNode() override;

    // Prepares the system for the particle count.
    void Reset(uint32_t particleCount);
    uint32_t GetParticleCount() const { return m_particleCount; }

private:
    uint32_t m_particleCount = 0;
};

} // namespace Orvane::Fwd

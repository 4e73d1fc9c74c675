#pragma once
// The GPU particle system's root engine node. It remembers the particle count of its last
// reset and, while the simulation runs, its pre-render job, whose buffer set holds the
// particles' current positions and lives (nodes that follow one particle read them).

#include "scenegraph/Node.h"

#include <cstdint>
#include <memory>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

// The simulation buffers of one frame.
class ParticleGPUBufferSet {
public:
    // Current position (x, y, z) and life (w), 16 bytes a particle; null before the first
    // simulation step. Not owned.
    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer; }
    // Current colour, 8 bytes a particle (four half floats); null when the system keeps none.
    // Not owned.
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_colourBuffer; }
    // How many particles the buffers hold.
    uint32_t GetCapacity() const { return m_capacity; }

    D3D11::StructuredBuffer* m_positionBuffer = nullptr;
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;
    uint32_t m_capacity = 0;
};

// The system's job before rendering: it steps the simulation into its buffer set.
class ParticleGPUPreRender {
public:
    ParticleGPUBufferSet* GetBufferSet() { return &m_bufferSet; }

    ParticleGPUBufferSet m_bufferSet;
};

class ParticleGPUNode : public Scenegraph::Node {
public:
    // The particle system's type prime.
    static constexpr uint64_t kPrime = 401;
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ParticleGPUNode();
    ~ParticleGPUNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    // Prepares the system for the particle count.
    void Reset(uint32_t particleCount);
    uint32_t GetParticleCount() const { return m_particleCount; }

    // The system's pre-render job, or null while it has none.
    ParticleGPUPreRender* GetPreRender() const { return m_preRender.get(); }

    std::unique_ptr<ParticleGPUPreRender> m_preRender;

private:
    uint32_t m_particleCount = 0;
};

} // namespace Orvane::Fwd

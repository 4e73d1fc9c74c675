#include "fwd/ParticleGPUNode.h"

namespace Orvane::Fwd {

ParticleGPUNode::ParticleGPUNode() = default;

ParticleGPUNode::~ParticleGPUNode() = default;

void ParticleGPUNode::Reset(uint32_t particleCount) { m_particleCount = particleCount; }

} // namespace Orvane::Fwd

// BVH motion files, read as the mocap stream resource reads them, then every joint's
// channel run of every frame taken the way a player of the motion would (runs that reach
// past the values are cut off).
#include "fuzz/FuzzTarget.h"

#include "Core/System/BVHAnimation.h"

namespace BvhFuzz {

// What the reads add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;

} // namespace BvhFuzz

ORVANE_FUZZ_TARGET(bvh)
{
    const Orvane::Fuzz::MemoryFileScope file(data, size);
    Orvane::Core::BVHAnimation animation;
    if (!animation.Load("\\media\\fuzz.bvh"))
        return false;
    const std::vector<float>& values = animation.GetValues();
    float sum = animation.GetFrameTime();
    for (const uint32_t start : animation.GetFrameStarts()) {
        for (const Orvane::Core::BVHJoint& joint : animation.GetJoints()) {
            sum += joint.m_offset[0] + joint.m_offset[1] + joint.m_offset[2] + static_cast<float>(joint.m_name.size());
            for (int32_t channel = 0; channel < joint.m_numChannels; ++channel) {
                const uint64_t index = uint64_t{start} + joint.m_firstChannel + static_cast<uint32_t>(channel);
                if (index >= values.size())
                    break;
                sum += values[index];
            }
        }
    }
    BvhFuzz::g_sink = BvhFuzz::g_sink + sum;
    return true;
}

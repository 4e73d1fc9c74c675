#include "resource/PointLevelAnimation.h"

#include <algorithm>
#include <cmath>

namespace Orvane::OrvaneResource {

PointLevelAnimation::~PointLevelAnimation() = default;

bool PointLevelAnimation::GetFramePair(float time, float& fraction, uint32_t& frame0, uint32_t& frame1) const
{
    fraction = 0.0f;
    frame0 = 0;
    frame1 = 0;
    const uint32_t count = std::min<uint32_t>(m_frameCount, static_cast<uint32_t>(m_frameTimes.size()));
    if (count <= 1 || time <= m_frameTimes[0])
        return true;
    const bool looping = m_loop != 0;
    const float last = m_frameTimes[count - 1];
    const float period = last + (last - m_frameTimes[count - 2]);
    float t = looping ? std::fmod(time, period) : time;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t next = looping ? (i + 1) % count : std::min(i + 1, count - 1);
        const float ti = m_frameTimes[i];
        float tn = m_frameTimes[next];
        if (next < i)
            tn += period;
        if (HasTopology()) {
            // Each topology frame shows from a quarter interval before its time; frames
            // of different topology never blend.
            const float d = t + (tn - ti) * 0.249f;
            if (ti <= d && d <= tn) {
                frame0 = frame1 = i;
                return true;
            }
        } else if (ti <= t && t <= tn) {
            frame0 = i;
            frame1 = next;
            fraction = (t - ti) / (tn - ti);
            return true;
        }
    }
    frame0 = frame1 = count - 1;
    return true;
}

} // namespace Orvane::OrvaneResource

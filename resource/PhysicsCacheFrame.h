#pragma once
// One frame of a Blender point cache (".bphys") written by the particle export: the
// eight bytes "BPHYSICS", the byte 1, then one 72-byte record per point. The file holds
// no point count: a reader takes (length - 9) / 72.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class PhysicsCacheFrame {
public:
    struct Point {
        uint32_t m_index;
        float m_location[3];
        float m_velocity[3];
        float m_rotation[4];
        float m_angularVelocity[3];
        float m_size;
        float m_times[3];
    };

    static constexpr uint32_t kHeaderSize = 9;

    // count points from positions and velocities of four floats each (w of the position:
    // the particle's age where above 0; w of the velocity: its life time). Always true.
    bool FillFromParticles(const float* positions, const float* velocities, uint32_t count, float time);
    // False when the file can't be created or a write falls short.
    bool Write(const std::string& path) const;

    std::string m_name;
    uint32_t m_pointCount = 0;
    std::vector<Point> m_points;
};

} // namespace Orvane::OrvaneResource

#include "resource/PhysicsCacheFrame.h"

#include "Core/System/FileStream.h"

#include <cstring>

namespace Orvane::OrvaneResource {

static_assert(sizeof(PhysicsCacheFrame::Point) == 72, "point records are 72 bytes in the file");

bool PhysicsCacheFrame::FillFromParticles(const float* positions, const float* velocities, uint32_t count,
                                          float time)
{
    m_points.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = positions + static_cast<size_t>(i) * 4;
        const float* v = velocities + static_cast<size_t>(i) * 4;
        const float a = p[3];
        const float b = v[3];
        Point& point = m_points[i];
        point.m_index = i;
        std::memcpy(point.m_location, p, 12);
        std::memcpy(point.m_velocity, v, 12);
        point.m_rotation[0] = point.m_rotation[1] = point.m_rotation[2] = 0.0f;
        point.m_rotation[3] = 1.0f;
        point.m_angularVelocity[0] = point.m_angularVelocity[1] = point.m_angularVelocity[2] = 0.0f;
        point.m_size = 1.0f;
        point.m_times[0] = a > 0.0f ? b - a + time : 0.0f;
        point.m_times[1] = b;
        point.m_times[2] = a + time;
    }
    m_pointCount = count;
    return true;
}

bool PhysicsCacheFrame::Write(const std::string& path) const
{
    Core::FileStream stream;
    if (!stream.Create(path, true))
        return false;
    const uint8_t header[kHeaderSize] = {'B', 'P', 'H', 'Y', 'S', 'I', 'C', 'S', 1};
    bool ok = stream.Write(header, kHeaderSize) == kHeaderSize;
    const uint64_t bytes = m_points.size() * sizeof(Point);
    if (ok && bytes != 0)
        ok = stream.Write(m_points.data(), bytes) == bytes;
    stream.Close();
    return ok;
}

} // namespace Orvane::OrvaneResource

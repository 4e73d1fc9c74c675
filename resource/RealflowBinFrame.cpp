#include "resource/RealflowBinFrame.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"

#include <cstring>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "RealflowBinFrame";
static_assert(sizeof(RealflowBinFrame::Particle) == 32, "particle records are 32 bytes");

template <typename T>
T ValueAt(const uint8_t* bytes, uint32_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

template <typename T>
void PutAt(uint8_t* bytes, uint32_t offset, const T& value)
{
    std::memcpy(bytes + offset, &value, sizeof(T));
}

void PutFloats(uint8_t* bytes, uint32_t offset, float a, float b, float c)
{
    PutAt(bytes, offset, a);
    PutAt(bytes, offset + 4, b);
    PutAt(bytes, offset + 8, c);
}

} // namespace

bool RealflowBinFrame::Read(const std::string& path)
{
    Core::FileStream stream;
    if (!stream.Open(path, true))
        return false;
    uint8_t header[kHeaderSize] = {};
    stream.Read(header, kHeaderSize);
    if (ValueAt<uint32_t>(header, 0) != kVerificationCode) {
        stream.Close();
        return false;
    }
    const int16_t version = ValueAt<int16_t>(header, 254);
    if (version > 6) {
        float emitter[9] = {};
        stream.Read(emitter, sizeof(emitter));
        std::memcpy(m_emitterPosition, emitter, 12);
        std::memcpy(m_emitterRotation, emitter + 3, 12);
        std::memcpy(m_emitterScale, emitter + 6, 12);
    }
    const int32_t stated = ValueAt<int32_t>(header, 276);
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    const uint64_t present = size > position ? (size - position) / kParticleSize : 0;
    uint64_t count = stated > 0 ? static_cast<uint64_t>(stated) : 0;
    if (count > present) {
        ORV_WARNING(kModule) << "RealFlow BIN file holds " << present << " of " << stated << " particles: "
                             << path;
        count = present;
    }
    m_particles.resize(static_cast<size_t>(count));
    uint8_t record[kParticleSize];
    for (Particle& particle : m_particles) {
        std::memset(record, 0, sizeof(record));
        stream.Read(record, kParticleSize);
        std::memcpy(particle.m_position, record, 12);
        std::memcpy(particle.m_velocity, record + 12, 12);
        particle.m_age = ValueAt<float>(record, 78);
        particle.m_id = ValueAt<int32_t>(record, 106);
    }
    m_particleCount = static_cast<int32_t>(count);
    stream.Close();
    return true;
}

bool RealflowBinFrame::FillFromParticles(const float* positions, const float* velocities, int32_t count,
                                         int32_t frameIndex, int32_t framesPerSecond)
{
    if (count < 0)
        count = 0;
    const float age = 1.0f / static_cast<float>(framesPerSecond);
    m_particles.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Particle& particle = m_particles[static_cast<size_t>(i)];
        const float* p = positions + static_cast<size_t>(i) * 4;
        const float* v = velocities + static_cast<size_t>(i) * 4;
        particle = {{p[0], p[1], p[2]}, {v[0], v[1], v[2]}, age, i};
    }
    m_particleCount = count;
    m_frameNumber = frameIndex;
    m_framesPerSecond = framesPerSecond;
    return true;
}

bool RealflowBinFrame::Write(const std::string& path) const
{
    Core::FileStream stream;
    if (!stream.Create(path, true))
        return false;

    uint8_t header[kHeaderSize + kEmitterSize] = {};
    PutAt(header, 0, kVerificationCode);
    std::memcpy(header + 4, "OrvaneParticles", 15);
    PutAt(header, 254, static_cast<int16_t>(9));
    PutAt(header, 256, 1.0f);
    PutAt(header, 260, static_cast<int32_t>(0));
    PutAt(header, 264, static_cast<float>(m_frameNumber) / static_cast<float>(m_framesPerSecond));
    PutAt(header, 268, m_frameNumber);
    PutAt(header, 272, m_framesPerSecond);
    PutAt(header, 276, static_cast<int32_t>(m_particles.size()));
    PutAt(header, 280, 1.0f);
    for (uint32_t offset = 284; offset < kHeaderSize; offset += 4)
        PutAt(header, offset, 1.0f); // pressure, speed and temperature statistics
    std::memcpy(header + kHeaderSize, m_emitterPosition, 12);
    std::memcpy(header + kHeaderSize + 12, m_emitterRotation, 12);
    std::memcpy(header + kHeaderSize + 24, m_emitterScale, 12);
    bool ok = stream.Write(header, sizeof(header)) == sizeof(header);

    // The particles in one buffer, one write.
    std::vector<uint8_t> body(m_particles.size() * kParticleSize, 0);
    for (size_t i = 0; i < m_particles.size() && ok; ++i) {
        const Particle& particle = m_particles[i];
        uint8_t* record = body.data() + i * kParticleSize;
        std::memcpy(record, particle.m_position, 12);
        std::memcpy(record + 12, particle.m_velocity, 12);
        PutFloats(record + 48, 0, 0.0f, 0.0f, 1.0f); // normal
        PutAt(record, 60, static_cast<int32_t>(1)); // neighbour count
        PutAt(record, 78, particle.m_age);
        for (uint32_t offset = 86; offset < 106; offset += 4)
            PutAt(record, offset, 1.0f); // viscosity, density, pressure, mass, temperature
        PutAt(record, 106, particle.m_id);
    }
    if (ok && !body.empty())
        ok = stream.Write(body.data(), body.size()) == body.size();
    stream.Close();
    return ok;
}

} // namespace Orvane::OrvaneResource

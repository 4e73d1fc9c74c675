#pragma once
// One frame of a RealFlow particle sequence (a BIN particle file), read for playback or
// filled from simulated particles and written for export. Little-endian: a 320-byte
// header (verification code 0x00FABADA, fluid name, version, statistics, particle count),
// from version 7 on the emitter position, rotation and scale, then 110 bytes per particle.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class RealflowBinFrame {
public:
    struct Particle {
        float m_position[3];
        float m_velocity[3];
        float m_age;
        int32_t m_id;
    };

    static constexpr uint32_t kVerificationCode = 0x00FABADA;
    static constexpr uint32_t kHeaderSize = 320;
    static constexpr uint32_t kEmitterSize = 36;
    static constexpr uint32_t kParticleSize = 110;

    // Reads one BIN file; false when it does not open or is no BIN file. A particle count
    // beyond what the file holds is cut to the particles present, with a warning.
    bool Read(const std::string& path);
    // count particles from positions and velocities of four floats each; particle i
    // gets id i and the age of one frame. Always true.
    bool FillFromParticles(const float* positions, const float* velocities, int32_t count, int32_t frameIndex,
                           int32_t framesPerSecond);
    // Writes the frame as a version 9 BIN file; false when the file can't be created or
    // a write falls short.
    bool Write(const std::string& path) const;

    std::string m_name;
    int32_t m_particleCount = 0;
    std::vector<Particle> m_particles;
    float m_emitterPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_emitterRotation[3] = {0.0f, 0.0f, 0.0f};
    float m_emitterScale[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_frameNumber = 0;
    int32_t m_framesPerSecond = 0;
};

} // namespace Orvane::OrvaneResource

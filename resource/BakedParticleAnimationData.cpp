#include "resource/BakedParticleAnimationData.h"
#include "resource/StreamArray.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"

#include <cstring>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "BakedParticleAnimation";
static_assert(sizeof(BakedParticleAnimationData::FrameEntry) == 8, "frame entries are 8 bytes in the file");
static_assert(sizeof(BakedParticleAnimationData::Record) == 16, "records are 16 bytes in the file");

} // namespace

void BakedParticleAnimationData::Clear()
{
    m_records.clear();
    m_values.clear();
    m_frames.clear();
    m_frameCount = 0;
    m_recordCount = 0;
    m_headerValue = 0;
}

bool BakedParticleAnimationData::Read(Core::Stream& stream)
{
    Clear();
    uint32_t header[4] = {};
    if (stream.Read(header, sizeof(header)) != sizeof(header)) {
        ORV_WARNING(kModule) << "Baked particle animation file is too short";
        return false;
    }
    if (header[0] != static_cast<uint32_t>(kVersion)) {
        ORV_LOG_AT(1, kModule, 85, "") << "Bad baked particle animation version";
        return false;
    }
    const uint64_t frameCount = header[1];
    const uint64_t recordCount = header[2];
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    const uint64_t remaining = size > position ? size - position : 0;
    if (frameCount * 8 + recordCount * 18 > remaining) {
        ORV_WARNING(kModule) << "Baked particle animation counts exceed the file";
        return false;
    }
    if (!ReadStreamArray(stream, m_frames, frameCount) || !ReadStreamArray(stream, m_records, recordCount) ||
        !ReadStreamArray(stream, m_values, recordCount)) {
        Clear();
        ORV_WARNING(kModule) << "Baked particle animation file is too short";
        return false;
    }
    m_frameCount = header[1];
    m_recordCount = header[2];
    m_headerValue = header[3];
    return true;
}

} // namespace Orvane::OrvaneResource

#include "resource/BakedLightmapAnimationData.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"

#include <algorithm>
#include <cstring>

namespace Orvane::OrvaneResource {

namespace {
constexpr const char* kLightmapModule = "BakedLightmapAnimation";

uint32_t RotateLeft(uint32_t value, uint32_t bits)
{
    return (value << bits) | (value >> (32 - bits));
}
} // namespace

uint32_t BakedLightmapAnimationData::GrainHash(uint32_t n)
{
    uint32_t a = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    a ^= RotateLeft(a, 6);
    a *= 0x9E3779B9u;
    return a + ((a >> 12) ^ (a << 5));
}

BakedLightmapAnimationData::BakedLightmapAnimationData() : m_grain(kGrainCount)
{
    for (uint32_t k = 0; k < kGrainCount; ++k)
        m_grain[k] = ((GrainHash(k + 1) >> 2) & 63u) + 191u;
}

void BakedLightmapAnimationData::Clear()
{
    m_width = m_height = m_framesPerSecond = m_frameCount = m_patchCount = 0;
    m_frames.clear();
    m_tiles.clear();
    m_keyTimes.clear();
    m_patches.clear();
}

bool BakedLightmapAnimationData::Read(Core::Stream& stream)
{
    Clear();
    uint32_t header[6] = {};
    if (stream.Read(header, kHeaderSize) != kHeaderSize) {
        ORV_WARNING(kLightmapModule) << "Baked lightmap animation file is too short";
        return false;
    }
    if (header[0] != kVersion) {
        ORV_LOG_AT(1, kLightmapModule, 86, "") << "Bad baked lightmap animation version";
        return false;
    }
    const uint64_t width = header[1];
    const uint64_t height = header[2];
    const uint64_t frames = header[4];
    const uint64_t patches = header[5];
    const uint64_t tiles = (height / kTileSize) * (width / kTileSize);
    // The arrays must fit what the stream holds before anything is allocated from them.
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    const uint64_t remaining = size > position ? size - position : 0;
    if (frames * sizeof(FrameRecord) + tiles * sizeof(TileEntry) + patches * (4 + kTileSize * kTileSize) > remaining) {
        ORV_WARNING(kLightmapModule) << "Baked lightmap animation counts exceed the file";
        return false;
    }
    m_frames.resize(frames);
    m_tiles.resize(tiles);
    m_keyTimes.resize(patches);
    m_patches.resize(patches * kTileSize * kTileSize);
    // Short reads are not checked: the sizes fit the stream.
    stream.Read(m_frames.data(), m_frames.size() * sizeof(FrameRecord));
    stream.Read(m_tiles.data(), m_tiles.size() * sizeof(TileEntry));
    stream.Read(m_keyTimes.data(), m_keyTimes.size() * 4);
    stream.Read(m_patches.data(), m_patches.size());
    m_width = header[1];
    m_height = header[2];
    m_framesPerSecond = header[3];
    m_frameCount = header[4];
    m_patchCount = header[5];
    return true;
}

static_assert(sizeof(Core::Matrix4) == 64);

void BakedLightmapAnimationData::Sample(uint8_t* out, uint32_t rowPitch, float time, Core::Matrix4* projection)
{
    // Frame numbers past 32 bits (or a time that is no number) are held at the ends.
    const float position = static_cast<float>(m_framesPerSecond) * time;
    const uint32_t frame = !(position > 0.0f)          ? 0u
                           : position >= 4294967040.0f ? UINT32_MAX
                                                       : static_cast<uint32_t>(position);
    if (projection && !m_frames.empty()) {
        const FrameRecord& record = m_frames[std::min<size_t>(frame, m_frames.size() - 1)];
        std::memcpy(projection, record.m_projection, sizeof(record.m_projection));
    }
    const uint32_t call = m_callCounter++;
    if (!out || rowPitch < m_width)
        return;
    uint32_t grainIndex = GrainHash(call) & (kGrainCount - 1);
    const uint32_t tileColumns = m_width / kTileSize;
    const uint32_t tileRows = m_height / kTileSize;
    for (uint32_t tileRow = 0; tileRow < tileRows; ++tileRow) {
        for (uint32_t tileColumn = 0; tileColumn < tileColumns; ++tileColumn) {
            const TileEntry& tile = m_tiles[static_cast<size_t>(tileRow) * tileColumns + tileColumn];
            const uint64_t first = tile.m_firstPatch;
            const uint64_t count = tile.m_patchCount;
            if (first + std::max<uint64_t>(count, 1) > m_patchCount)
                continue;
            uint64_t f = 0;
            uint64_t g = 0;
            float weight = 0.0f;
            if (count > 0) {
                while (g < count - 1 && m_keyTimes[first + g] <= frame)
                    ++g;
                f = g == 0 ? 0 : g - 1;
                const uint32_t timeG = m_keyTimes[first + g];
                if (static_cast<uint64_t>(timeG) == static_cast<uint64_t>(frame) + 1 && f != g) {
                    const uint32_t timeF = m_keyTimes[first + f];
                    weight = std::min(static_cast<float>(static_cast<int64_t>(frame) - timeF) /
                                          static_cast<float>(static_cast<int64_t>(timeG) - timeF),
                                      1.0f);
                } else if (!(static_cast<uint64_t>(timeG) == static_cast<uint64_t>(frame) + 1)) {
                    g = f;
                }
            }
            const auto w = static_cast<uint32_t>(weight * 256.0f);
            const uint8_t* a = &m_patches[(first + f) * kTileSize * kTileSize];
            const uint8_t* b = &m_patches[(first + g) * kTileSize * kTileSize];
            for (uint32_t row = 0; row < kTileSize; ++row) {
                uint8_t* target = out + static_cast<size_t>(tileRow * kTileSize + row) * rowPitch + tileColumn * kTileSize;
                for (uint32_t column = 0; column < kTileSize; ++column) {
                    const uint32_t texel = row * kTileSize + column;
                    const uint32_t v = (a[texel] * (256 - w) + b[texel] * w) >> 8;
                    target[column] = static_cast<uint8_t>((v * m_grain[grainIndex]) >> 8);
                    grainIndex = (grainIndex + 1) & (kGrainCount - 1);
                }
            }
        }
    }
}

} // namespace Orvane::OrvaneResource

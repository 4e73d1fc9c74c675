#pragma once
// A baked lightmap animation (".bla"): a single-channel lightmap stored as 16 x 16 texel
// tiles whose patches change over time, with one projection matrix per frame. Read whole;
// the picture of a moment is decoded into 8-bit texels with a light grain that changes with
// every call. Little-endian, packed:
//
//   0   version 1             16  frame count F
//   4   width (texels)        20  patch count P
//   8   height (texels)       24  F frame records (16 floats of the projection, 4 bytes unused)
//   12  frames per second         then T tile entries (first patch, patch count), T the whole
//                                 tiles, rows from the top; P key frame numbers; P patches of
//                                 256 texels

#include "Core/Math/Matrix.h"

#include <cstdint>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class BakedLightmapAnimationData {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kTileSize = 16;
    static constexpr uint32_t kGrainCount = 16384;

    struct FrameRecord {
        float m_projection[16];
        uint32_t m_unused;
    };
    struct TileEntry {
        uint32_t m_firstPatch;
        uint32_t m_patchCount;
    };
    static_assert(sizeof(FrameRecord) == 68 && sizeof(TileEntry) == 8);

    // Sizes 0, no arrays, call counter 1, the grain table filled.
    BakedLightmapAnimationData();

    // Reads the header and the arrays. False for another version (warning "Bad baked
    // lightmap animation version") or for counts whose arrays would run past the end of the
    // stream (warned); nothing is kept then.
    bool Read(Core::Stream& stream);

    // Decodes the picture at `time` (seconds; negative reads as 0) into `out`, whose rows
    // lie `rowPitch` bytes apart (at least the width), and copies that frame's projection
    // into `projection` when it is given. Only whole tiles are written; frame numbers past
    // the last frame use the last frame's projection, and tiles whose keys run past the
    // patches are left alone.
    void Sample(uint8_t* out, uint32_t rowPitch, float time, Core::Matrix4* projection);

    // The grain hash of the decoder.
    static uint32_t GrainHash(uint32_t n);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFramesPerSecond() const { return m_framesPerSecond; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetPatchCount() const { return m_patchCount; }
    uint32_t GetTileCount() const { return (m_height / kTileSize) * (m_width / kTileSize); }

private:
    void Clear();

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_framesPerSecond = 0;
    uint32_t m_frameCount = 0;
    uint32_t m_patchCount = 0;
    std::vector<FrameRecord> m_frames;
    std::vector<TileEntry> m_tiles;
    std::vector<uint32_t> m_keyTimes;
    std::vector<uint8_t> m_patches;
    uint32_t m_callCounter = 1;
    std::vector<uint32_t> m_grain;
};

} // namespace Orvane::OrvaneResource

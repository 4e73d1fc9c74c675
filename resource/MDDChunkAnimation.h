#pragma once
// A chunked MDD animation: a mesh made of rigid pieces (chunks) stored as each point's
// position in its chunk's own frame plus, per frame, three reference positions per chunk
// (origin, a point on the first axis, a point on the second axis). Read from the program's
// ".mddchk" file (little-endian) and written to it; built from a point cache by
// MDDFile::BuildChunkAnimation. The renderer's class puts the arrays into GPU buffers in
// OnLoaded.

#include "Core/Math/Matrix.h"
#include "Core/System/RefCounter.h"
#include "resource/MDDFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

// The rigid frame of three positions: translation p0; the identity rotation when p1 lies
// within 1e-9 of p0, else rows x, y, z built from the directions to p1 and p2.
Core::Matrix4 ChunkFrame(const Core::Vector3& p0, const Core::Vector3& p1, const Core::Vector3& p2);

class MDDChunkAnimation : public Core::RefCounter {
public:
    MDDChunkAnimation() = default;
    ~MDDChunkAnimation() override;
    MDDChunkAnimation(const MDDChunkAnimation&) = delete;
    MDDChunkAnimation& operator=(const MDDChunkAnimation&) = delete;

    // Reads a chunk file. False when it does not open, is shorter than its counts say or
    // names a chunk at or above the chunk count (a warning names the file); the object then
    // keeps what it held. Else answers OnLoaded.
    bool Load(const std::string& path);

    // Writes the chunk file (version 1). False when the file cannot be made or a write fails.
    bool Save(const std::string& path) const;

    // Called at the end of every load: the renderer makes the GPU copy of the arrays here.
    // Its answer is the load's; true here.
    virtual bool OnLoaded();

    // The frames to blend at a playback position in seconds; chunk animations never loop.
    bool GetFramePair(float position, MDDFramePair& out) const
    {
        return FindMDDFramePair(m_frameTimes.data(), m_frameCount, position, false, 0.0f, out);
    }

    void Clear();

    std::string m_name;
    int32_t m_frameCount = 0;
    int32_t m_chunkCount = 0;
    int32_t m_pointCount = 0;
    std::vector<float> m_localPositions;     // points x 3: rest position in the chunk's frame
    std::vector<int32_t> m_pointChunks;      // chunk of each point
    std::vector<float> m_referencePositions; // frames x chunks x 3 positions x 3 floats
    std::vector<float> m_frameTimes;         // seconds, one a frame
};

} // namespace Orvane::OrvaneResource

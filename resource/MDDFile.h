#pragma once
// An MDD point cache: the position of every point of one mesh at a list of frame times.
// Read from the published MDD file (big-endian) or from the program's optimised file
// (".mddopt": little-endian, half-float positions). The renderer's point cache puts the
// positions into a GPU buffer in OnLoaded, which ends every load. Frames that linear
// interpolation reproduces can be dropped, and a mesh of rigid pieces can be turned into a
// chunk animation (MDDChunkAnimation).
//
// Also the frame lookup of point caches and chunk animations: which two frames to blend for
// a playback position, and how far between them it lies.

#include "Core/System/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

// Two frames to blend and the weight of the second.
struct MDDFramePair {
    int32_t m_frame0 = 0;
    int32_t m_frame1 = 0;
    float m_fraction = 0.0f;
};

// The search shared by point caches and chunk animations. position and loopStart are in
// seconds. False with zeros when there are no frames, or for a negative position without
// looping. A position before the first frame's time gives the last frame twice; the
// fraction is at most 1 and never clamped below 0; two frames of one time blend 0.
bool FindMDDFramePair(const float* frameTimes, int32_t frameCount, float position, bool looping, float loopStart,
                      MDDFramePair& out);

class MDDChunkAnimation;
class ObjectLayer;

class MDDFile : public Core::RefCounter {
public:
    MDDFile() = default;
    ~MDDFile() override;
    MDDFile(const MDDFile&) = delete;
    MDDFile& operator=(const MDDFile&) = delete;

    // Reads an MDD file, or an optimised one when the extension is ".mddopt" (any case).
    // False when the file does not open, a count is not above 0, or the data is shorter
    // than the counts say (a warning names the file); the object then keeps what it held.
    // Else answers OnLoaded.
    bool Load(const std::string& path);

    // Writes the optimised file. False when the file cannot be made or a write fails.
    bool SaveOptimised(const std::string& path) const;

    // Drops inner frames that interpolating their neighbours reproduces within the tolerance
    // in x, y and z; the first and last frames stay. True when the frame count changed (the
    // caller then calls OnLoaded again).
    bool RemoveRedundantFrames(float tolerance);

    // Fills an empty chunk animation from this cache and a layer of the same point count:
    // the layer's polygons give the chunks (its connected pieces), its points the rest pose.
    void BuildChunkAnimation(MDDChunkAnimation& animation, const ObjectLayer& layer) const;
    // The same from plain data: rest positions (three floats a point) and polygons (each a
    // list of point numbers below the point count).
    void BuildChunkAnimation(MDDChunkAnimation& animation, const std::vector<float>& restPositions,
                             const std::vector<std::vector<uint32_t>>& polygons) const;

    // Called at the end of every load: the renderer makes the GPU copy of the positions
    // here. Its answer is the load's; true here.
    virtual bool OnLoaded();

    // The frames to blend at a playback position in seconds (see FindMDDFramePair).
    bool GetFramePair(float position, bool looping, float loopStart, MDDFramePair& out) const
    {
        return FindMDDFramePair(m_frameTimes.data(), m_frameCount, position, looping, loopStart, out);
    }

    // The first position of a frame (three floats a point); null outside the frames.
    const float* GetFramePositions(int32_t frame) const;

    // Empties the cache (counts 0, no arrays, no name).
    void Clear();

    std::string m_name; // the path last loaded
    int32_t m_frameCount = 0;
    int32_t m_pointCount = 0;
    std::vector<float> m_frameTimes; // seconds, one a frame
    std::vector<float> m_positions;  // frames x points x 3, frame after frame

private:
    bool LoadOptimised(const std::string& path);
};

} // namespace Orvane::OrvaneResource

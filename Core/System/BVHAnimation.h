#pragma once
// A BVH (Biovision Hierarchy) motion file, read as the "Mocap Stream" node uses it: the
// skeleton kept flat (each joint's name, offset and the range of its channels within one
// frame) and every number of the motion section in one list, a frame being the run of
// values that starts at its frame start. What the channels mean is left to the node.
//
// The reader is lenient: lines it does not understand are skipped, numbers it cannot read
// count as 0, and the "Frames:" count of the file is not trusted (the motion lines are).

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {

struct BVHJoint {
    std::string m_name;
    float m_offset[3] = {0.0f, 0.0f, 0.0f};
    // Index of the joint's first value within one frame.
    uint32_t m_firstChannel = 0;
    int32_t m_numChannels = 0;
};

class BVHAnimation {
public:
    BVHAnimation() = default;

    // Reads the file (search paths and the mounted project archive apply) into this
    // animation, replacing what it held. False only when the file does not open; a file
    // without hierarchy, joints or frames reads as an empty animation.
    bool Load(const std::string& path);
    // Empties every list; the path stays.
    void Clear();

    const std::string& GetPath() const { return m_path; }
    const std::vector<BVHJoint>& GetJoints() const { return m_joints; }
    // One entry per motion line: the index in GetValues of the frame's first value.
    const std::vector<uint32_t>& GetFrameStarts() const { return m_frameStarts; }
    const std::vector<float>& GetValues() const { return m_values; }
    uint32_t GetNumFrames() const { return static_cast<uint32_t>(m_frameStarts.size()); }
    // Seconds per frame; 0 when the file gives none.
    float GetFrameTime() const { return m_frameTime; }

private:
    // Reads the lines of the text, which must end in a zero byte; line ends are overwritten
    // with zeros.
    void ParseLines(char* text, size_t size);

    std::string m_path;
    std::vector<BVHJoint> m_joints;
    std::vector<uint32_t> m_frameStarts;
    std::vector<float> m_values;
    float m_frameTime = 0.0f;
};

} // namespace Orvane::Core

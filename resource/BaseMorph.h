#pragma once
// A morph target of an object layer: a named set of per-point records (offset x, y, z and
// a fourth value fixed by the reader) that a morph node blends onto the layer's points.
// The renderer's morph puts the records into a GPU buffer in Prepare.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class BaseMorph {
public:
    // A morph's part of the layer record: the name field and the point count, then 16 bytes
    // per point.
    static constexpr uint32_t kHeaderSize = 516;
    static constexpr uint32_t kNameSize = 512;

    BaseMorph() = default;
    virtual ~BaseMorph();
    BaseMorph(const BaseMorph&) = delete;
    BaseMorph& operator=(const BaseMorph&) = delete;

    // Makes the GPU copy of the records; called once the records are filled.
    virtual void Prepare() = 0;

    std::string m_name;
    std::vector<float> m_points; // four floats a point
    uint32_t m_pointCount = 0;   // equals the layer's point count
};

} // namespace Orvane::OrvaneResource

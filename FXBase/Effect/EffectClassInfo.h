#pragma once
// A row of a factory's node table: what identifies and presents a node type.

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

struct EffectClassInfo {
    // GUID text of the node type, spelled as the factory spells it.
    std::string m_classId;
    std::string m_name;
    // Category path; deeper paths use "::".
    std::string m_category;
    std::string m_description;
    uint32_t m_colour = 0;
    // Node shape index; -1 means none.
    int32_t m_shape = -1;
};

} // namespace Orvane::FXBase

#pragma once
// A box in the node graph, stored as its four edges (not as origin and size).

#include <cstdint>

namespace Orvane::FXBase {

struct GraphRect {
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;

    bool operator==(const GraphRect& other) const
    {
        return m_left == other.m_left && m_top == other.m_top && m_right == other.m_right &&
               m_bottom == other.m_bottom;
    }
};

} // namespace Orvane::FXBase

#pragma once
// Pictures the player carries in its executable, by resource number. Resource 106 is the
// window icon: a small picture of our own (an orange ring around a white play mark).

#include <cstdint>
#include <vector>

namespace Orvane::FXApplication {

constexpr int32_t kWindowIconResource = 106;

struct IconPicture {
    int32_t m_width = 0;
    int32_t m_height = 0;
    // RGBA bytes, top row first.
    std::vector<uint8_t> m_rgba;
};

// False (picture untouched) for a number the executable does not carry.
bool LoadIconResource(int32_t id, IconPicture& picture);

} // namespace Orvane::FXApplication

#include "app/IconResource.h"

#include <cstddef>

namespace Orvane::FXApplication {

namespace {

// The window icon drawn at 16 x 16 and shown at twice that size; one letter per pixel:
// '.' clear, 'o' ring, 'd' dark inside, 'w' play mark.
constexpr int32_t kIconSize = 16;
constexpr int32_t kIconScale = 2;
constexpr char kWindowIcon[kIconSize][kIconSize + 1] = {
    "................",
    ".....oooooo.....",
    "...oooooooooo...",
    "..oooddddddooo..",
    ".oooddddddddooo.",
    ".oodddwddddddoo.",
    "oodddwwwddddddoo",
    "oodddwwwwwddddoo",
    "oodddwwwwwwwddoo",
    "oodddwwwwwddddoo",
    "oodddwwwddddddoo",
    ".oodddwddddddoo.",
    ".oooddddddddooo.",
    "..oooddddddooo..",
    "...oooooooooo...",
    ".....oooooo.....",
};

void Colour(char letter, uint8_t* out)
{
    switch (letter) {
    case 'o':
        out[0] = 0xF0, out[1] = 0x8A, out[2] = 0x24, out[3] = 0xFF;
        break;
    case 'd':
        out[0] = 0x1C, out[1] = 0x1E, out[2] = 0x26, out[3] = 0xFF;
        break;
    case 'w':
        out[0] = 0xFF, out[1] = 0xFF, out[2] = 0xFF, out[3] = 0xFF;
        break;
    default:
        out[0] = out[1] = out[2] = out[3] = 0;
        break;
    }
}

} // namespace

bool LoadIconResource(int32_t id, IconPicture& picture)
{
    if (id != kWindowIconResource)
        return false;
    const int32_t size = kIconSize * kIconScale;
    picture.m_width = size;
    picture.m_height = size;
    picture.m_rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* pixel = &picture.m_rgba[(static_cast<size_t>(y) * size + x) * 4];
            Colour(kWindowIcon[y / kIconScale][x / kIconScale], pixel);
        }
    }
    return true;
}

} // namespace Orvane::FXApplication

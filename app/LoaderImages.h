#pragma once
// The two pictures of the loading screen, carried in the executable as PNG data: 1024 x
// 1024 pixels, 8-bit RGBA each (a ring around a play mark; the first orange, the second
// blue). The loading screen decodes them into device textures on its first draw.

#include <cstddef>
#include <cstdint>

namespace Orvane::FXApplication {

constexpr uint32_t kLoaderImageSize = 1024;
constexpr uint32_t kNumLoaderImages = 2;

struct EmbeddedImage {
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// The PNG bytes of picture 0 or 1; empty for any other index.
EmbeddedImage GetLoaderImage(uint32_t index);

} // namespace Orvane::FXApplication

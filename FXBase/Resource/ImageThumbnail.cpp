#include "FXBase/Resource/ImageThumbnail.h"

#include <cstring>

namespace Orvane::FXBase {

void ImageThumbnail::Init()
{
    m_width = 0;
    m_height = 0;
    m_pixels.reset();
    m_bitmap.reset();
}

void ImageThumbnail::FreePixels()
{
    m_pixels.reset();
}

void ImageThumbnail::Allocate(uint32_t width, uint32_t height)
{
    m_pixels.reset();
    const uint64_t count = static_cast<uint64_t>(width) * height;
    if (count > 0)
        m_pixels = std::make_unique<uint32_t[]>(count);
    m_width = width;
    m_height = height;
}

bool ImageThumbnail::CopyFromRows(const void* rows, uint32_t rowPitch)
{
    const uint64_t rowBytes = static_cast<uint64_t>(m_width) * sizeof(uint32_t);
    if (!m_pixels || !rows || rowPitch < rowBytes)
        return false;
    const auto* source = static_cast<const uint8_t*>(rows);
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(m_pixels.get() + static_cast<uint64_t>(y) * m_width, source + static_cast<uint64_t>(y) * rowPitch,
                    rowBytes);
    return true;
}

void ImageThumbnail::MakeBitmap()
{
    if (!m_pixels)
        return;
    auto bitmap = std::make_unique<ThumbnailBitmap>();
    bitmap->m_header.m_width = static_cast<int32_t>(m_width);
    bitmap->m_header.m_height = static_cast<int32_t>(m_height);
    const uint64_t count = static_cast<uint64_t>(m_width) * m_height;
    bitmap->m_bits = std::make_unique<uint32_t[]>(count);
    for (uint32_t i = 0; i < m_height; ++i) {
        std::memcpy(bitmap->m_bits.get() + static_cast<uint64_t>(i) * m_width,
                    m_pixels.get() + static_cast<uint64_t>(m_height - 1 - i) * m_width,
                    static_cast<size_t>(m_width) * sizeof(uint32_t));
    }
    // The old bitmap goes with the replacement.
    m_bitmap = std::move(bitmap);
}

} // namespace Orvane::FXBase

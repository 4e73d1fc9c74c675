#pragma once
// Copies what a window (in practice the whole desktop) shows into a shader texture. A grab
// happens on the CPU; a separate upload moves the last grab to the GPU through two
// alternating staging textures, so that a new upload never writes the staging texture the
// GPU may still be copying from. The render device owns one instance (its CaptureWindow
// slot); other owners make their own.
//
// No lock: an owner that grabs on one thread and uploads on another must keep the two from
// overlapping.
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {

class Texture;

class WindowCapture {
public:
    WindowCapture() = default;
    ~WindowCapture();
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;

    // Grabs the window's rectangle (the desktop's for a null window).
    bool CaptureWindow(Platform::WindowHandle window);
    // Grabs a rectangle, at least 4 x 4 pixels. A failed grab keeps the previous pixels and
    // still counts as a new frame.
    bool CaptureRect(Platform::WindowHandle window, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Moves the last grab into the texture; false without a new grab or when the textures
    // cannot be made.
    bool UploadTexture();

    Texture* GetTexture() const { return m_texture; }
    Texture* GetStaging(uint32_t index) const { return index < 2 ? m_staging[index] : nullptr; }
    const std::vector<uint8_t>& GetPixels() const { return m_pixels; }
    int32_t GetStagingIndex() const { return m_stagingIndex; }
    bool HasNewFrame() const { return m_newFrame; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

private:
    void ReleaseTextures();

    Texture* m_texture = nullptr;
    Texture* m_staging[2] = {};
    // Last grab: rows top first, blue, green, red and an unused byte per pixel.
    std::vector<uint8_t> m_pixels;
    int32_t m_stagingIndex = 0;
    bool m_newFrame = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

} // namespace Orvane::D3D11

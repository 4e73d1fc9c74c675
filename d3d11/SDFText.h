#pragma once
// Scalable text from a distance-field atlas. At build time the 256 characters of a font are
// drawn into small greyscale cells, each cell is turned into a field of distances to the
// nearest inked pixel, and all cells are stored side by side in one 16-bit float texture.
// A text is drawn with one draw: one record per inked character goes into a structured
// buffer and the vertex shader expands each record into a quad. The pixel shader turns the
// distance into coverage with a sharpness that follows the on-screen scale, so one atlas
// serves any text size and rotation.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class Matrix4;
struct Colour;
struct Vector2;
} // namespace Orvane::Core

namespace Orvane::D3D11 {

class Shader;
class StructuredBuffer;
class Texture;

class SDFText : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    // Leftmost and rightmost inked column of a cell, each divided by the cell size; a
    // character without ink has (1, 0), so a character has ink exactly when first < last.
    struct InkExtent {
        float first = 1.0f;
        float last = 0.0f;
    };

    static constexpr uint32_t kMaxCharacters = 4096;
    static constexpr uint32_t kRecordSize = 48;
    static constexpr uint32_t kMaxCellSize = 64;

    // No atlas, buffer or effect, empty name, height 0; registered with the render device.
    SDFText();
    ~SDFText() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Builds the atlas, the ink extents, the character buffer and the effect; returns true.
    bool Create(const char* fontName, int32_t characterHeight);
    // Width of the widest line of the text in units of the character size.
    float MeasureText(const char* text) const;
    // Draws the NUL-terminated text, its first line starting at origin, characters of the
    // given size, then transformed by transform; false for an empty text (nothing drawn).
    bool RenderTextTransformed(const char* text, const Core::Vector2& origin, float size,
                               const Core::Colour& colour, const Core::Matrix4& transform);

    // The smallest power of two not below the height, at most 64 (0 for a height below 1).
    static uint32_t CellSize(int32_t characterHeight);

    Texture* GetAtlas() const { return m_atlas; }
    StructuredBuffer* GetCharacterBuffer() const { return m_characterBuffer; }
    Shader* GetShader() const { return m_shader; }
    const std::string& GetFontName() const { return m_fontName; }
    int32_t GetCharacterHeight() const { return m_characterHeight; }
    uint32_t GetCellSize() const { return m_cellSize; }
    const InkExtent& GetInkExtent(uint8_t code) const { return m_inkExtents[code]; }
    bool HasInk(uint8_t code) const { return m_inkExtents[code].first < m_inkExtents[code].last; }
    // Records written by the last RenderTextTransformed that drew.
    uint32_t GetLastRecordCount() const { return m_lastRecordCount; }

private:
    Texture* m_atlas = nullptr;
    InkExtent m_inkExtents[256];
    StructuredBuffer* m_characterBuffer = nullptr;
    Shader* m_shader = nullptr;
    std::string m_fontName;
    int32_t m_characterHeight = 0;
    uint32_t m_cellSize = 0;
    uint32_t m_lastRecordCount = 0;
};

} // namespace Orvane::D3D11

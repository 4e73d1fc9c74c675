#pragma once
// Simple overlay text in screen space. At build time the 256 characters of a font are drawn
// into one row of square cells of an RGBA atlas; during a frame callers queue text items and
// one Render draws every queued character with a single draw, each character a quad that the
// vertex shader expands from a record of a structured buffer. Characters advance by a fixed
// step whatever the font (a monospaced layout).
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/DynamicArray.h"
#include "Core/System/RefCounter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvane::Core {
struct Colour;
struct Vector2;
} // namespace Orvane::Core

namespace Orvane::Platform {
class GlyphRasterizer;
}

namespace Orvane::D3D11 {

class Shader;
class StructuredBuffer;
class Texture;

class BitmapText : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    // One queued text item: clip-space position of the first character's quad (x -1 left to
    // 1 right, y -1 bottom to 1 top), character height in clip-space units and RGBA colour.
    struct TextItem {
        std::string text;
        float x = 0.0f;
        float y = 0.0f;
        float size = 0.0f;
        float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    static constexpr uint32_t kMaxCharacters = 4096;
    static constexpr uint32_t kRecordSize = 48;
    static constexpr uint32_t kMaxCellSize = 128;

    // Nothing created, empty name and queue, height 0; registered with the render device.
    BitmapText();
    ~BitmapText() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Builds the atlas, the character buffer and the effect; returns true.
    bool Create(const char* fontName, int32_t characterHeight);
    // Queues the text at position with size x 48 / min(device width, device height) and the
    // colour; true, or false (nothing queued) while the device has no output size.
    bool AddText(const char* text, const Core::Vector2& position, float size, const Core::Colour& colour);
    // Queues a light-grey line at the left edge below the lines already queued; false (nothing
    // queued) for an empty text or while the device has no output size.
    bool AddTextLine(const char* text);
    // Draws every queued character (at most 4,096) and empties the queue.
    void Render();

    // The smallest power of two not below the height, at most 128 (0 for a height below 1).
    static uint32_t CellSize(int32_t characterHeight);

    Texture* GetAtlas() const { return m_atlas; }
    StructuredBuffer* GetCharacterBuffer() const { return m_characterBuffer; }
    Shader* GetShader() const { return m_shader; }
    const std::string& GetFontName() const { return m_fontName; }
    int32_t GetCharacterHeight() const { return m_characterHeight; }
    uint32_t GetCellSize() const { return m_cellSize; }
    uint32_t GetQueueCount() const { return m_queueCount; }
    const TextItem& GetQueuedItem(uint32_t index) const { return *m_queue.At(index); }
    // Records written by the last Render that drew.
    uint32_t GetLastRecordCount() const { return m_lastRecordCount; }

private:
    TextItem& NextItem();

    Texture* m_atlas = nullptr;
    StructuredBuffer* m_characterBuffer = nullptr;
    Shader* m_shader = nullptr;
    // The rasteriser stands in for the platform font objects kept for the object's life.
    std::unique_ptr<Platform::GlyphRasterizer> m_font;
    std::string m_fontName;
    int32_t m_characterHeight = 0;
    uint32_t m_cellSize = 0;
    // Items up to m_queueCount are live; the rest keep their string storage for later frames.
    Core::DynamicArray<TextItem> m_queue;
    uint32_t m_queueCount = 0;
    uint32_t m_lastRecordCount = 0;
};

} // namespace Orvane::D3D11

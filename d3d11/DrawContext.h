#pragma once
// The immediate drawing facility of the device layer: filled and gradient rectangles,
// polygons, 2D and 3D lines, thick polylines, textured rectangles and distance-field text,
// drawn at once on whatever render target is bound. Every call writes its vertices into the
// next buffer of a rotating set of dynamic vertex buffers (each lock discards, so reuse never
// waits for the GPU) and issues one draw per chunk; nothing is queued between calls.
#include "Core/Renderer/BaseDrawContext.h"
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/DynamicArray.h"
#include "d3d11/VertexElement.h"

#include <cstdint>

namespace Orvane::Gpu {
class BlendState;
}

namespace Orvane::D3D11 {

class SDFText;
class Shader;
class Texture;
class VertexBuffer;

class DrawContext : public Core::RenderDeviceListener, public Core::BaseDrawContext {
public:
    // The rings of vertex buffers, in the order Create makes them.
    enum Ring : uint32_t {
        kSmallPositionRing,
        kTexturedRing,
        kColouredRing,
        kMediumPositionRing,
        kLargePositionRing,
        kRingCount
    };
    struct RingInfo {
        uint32_t buffers;
        uint32_t bytesPerBuffer;
        uint32_t verticesPerBuffer;
    };
    static constexpr RingInfo kRings[kRingCount] = {
        {64, 384, 32}, {64, 640, 32}, {64, 512, 32}, {16, 24576, 2048}, {16, 98304, 8192},
    };
    static constexpr uint32_t kMaxLineSegmentsPerDraw = 1024;
    static constexpr uint32_t kMaxPolylinePointsPerDraw = 4096;

    // Nothing created; registered with the render device.
    DrawContext();
    ~DrawContext() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Makes the rings, the effect, the vertex formats and the three blend states. True even
    // when the effect fails to compile: every drawing operation then does nothing.
    bool Create();

    // The texture over the rectangle with coordinates 0..1 in white. Mode 0 is opaque,
    // modes 1 to 3 are the blend modes 0 to 2.
    void RenderTexturedRect(const Core::Vector2& min, const Core::Vector2& max, Texture* texture, int32_t mode);

    void SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void RenderRect(const Core::Vector2& min, const Core::Vector2& max, const Core::Colour& colour) override;
    void RenderRectAtDepth(const Core::Vector3& min, const Core::Vector2& max, const Core::Colour& colour) override;
    void RenderGradientRect(const Core::Vector2& min, const Core::Vector2& max, const Core::Colour& topColour,
                            const Core::Colour& bottomColour) override;
    void RenderLines(const Core::Vector2* points, uint32_t segmentCount, const Core::Colour& colour) override;
    void RenderThickPolyline(const Core::Vector2* points, uint32_t pointCount, const Core::Colour& colour,
                             float halfWidth) override;
    void RenderPolygon(const Core::Vector2* points, uint32_t pointCount, const Core::Colour& colour) override;
    void RenderText(const char* fontName, float size, const char* text, const Core::Vector2& position, float scale,
                    const Core::Colour& colour, float angleDegrees) override;
    int32_t GetTextWidth(const char* fontName, float size, const char* text) override;
    void RenderLines3D(const Core::Vector3* points, uint32_t segmentCount, const Core::Colour& colour) override;
    Core::BaseTexture* FindTexture(const char* name) override;
    Core::BaseTexture* FindTextureById(int32_t id) override;
    Core::BaseTexture* CreateTexture(int32_t id, const char* name, const uint8_t* pixels, uint32_t width,
                                     uint32_t height, uint32_t bitsPerPixel) override;
    void RenderTextureRegion(Core::BaseTexture* texture, const Core::Vector2& min, const Core::Vector2& max,
                             const Core::Vector2& texelMin, const Core::Vector2& texelMax, const Core::Colour& colour,
                             int32_t blendMode) override;
    void RenderTextureRegionMasked(Core::BaseTexture* texture, Core::BaseTexture* alphaTexture,
                                   const Core::Vector2& min, const Core::Vector2& max, const Core::Vector2& texelMin,
                                   const Core::Vector2& texelMax, const Core::Colour& colour,
                                   int32_t blendMode) override;

    Shader* GetShader() const { return m_shader; }
    // Buffer index of a ring, and the index the next take of that ring answers.
    VertexBuffer* GetRingBuffer(Ring ring, uint32_t index) const;
    uint32_t GetRingCursor(Ring ring) const { return m_cursors[ring]; }
    Gpu::BlendState* GetBlendState(uint32_t mode) const { return mode < 3 ? m_blendStates[mode] : nullptr; }
    const Core::DynamicArray<SDFText*>& GetFonts() const { return m_fonts; }
    const Core::DynamicArray<Texture*>& GetTextures() const { return m_textures; }

private:
    enum VertexFormat : uint32_t { kPositionFormat, kColouredFormat, kTexturedFormat, kFormatCount };

    // The common start of every drawing operation: false without an effect; else sets the
    // draw colour (when given) and the world-view-projection transform.
    bool Prepare(const Core::Colour* colour);
    VertexBuffer* TakeBuffer(Ring ring);
    // Small, medium or large ring for n position vertices.
    static Ring PositionRing(uint32_t vertexCount);
    // Binds the buffer and draws its first vertexCount vertices with the named technique.
    void DrawBuffer(VertexBuffer* buffer, VertexFormat format, const char* techniqueName, uint32_t topology,
                    uint32_t vertexCount);
    // Takes and locks the next buffer of the ring that fits n position vertices; null when
    // it cannot be locked. DrawPositions unlocks it and draws.
    float* LockPositions(uint32_t vertexCount, VertexBuffer*& buffer);
    void DrawPositions(VertexBuffer* buffer, uint32_t vertexCount, const char* techniqueName, uint32_t topology);
    // Line lists of 2D (z 0) or 3D points, at most 1,024 segments per draw.
    template <typename Point>
    void DrawLineList(const Point* points, uint32_t segmentCount, const Core::Colour& colour);
    // The textured rectangle in mode 0 (opaque) to 3; other modes draw nothing.
    void DrawTexturedRect(Texture* texture, Texture* mask, const Core::Vector2& min, const Core::Vector2& max,
                          const Core::Vector2& uvMin, const Core::Vector2& uvMax, int32_t mode);
    // The font of that name built at height 64, built on first use; null when it cannot be.
    SDFText* FindFont(const char* fontName);
    static void ReleaseFont(SDFText* font);

    VertexBuffer** m_rings[kRingCount] = {};
    uint32_t m_cursors[kRingCount] = {};
    Shader* m_shader = nullptr;
    VertexElement m_elements[kFormatCount][2] = {};
    uint32_t m_elementCounts[kFormatCount] = {};
    uint32_t m_strides[kFormatCount] = {};
    Gpu::BlendState* m_blendStates[3] = {};
    Core::DynamicArray<SDFText*> m_fonts;
    Core::DynamicArray<Texture*> m_textures;
};

} // namespace Orvane::D3D11

#include "d3d11/DrawContext.h"

#include "Core/System/Log.h"
#include "d3d11/DrawContextShader.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/State.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\DrawContext";
constexpr const char* kDrawContextEffect = "DrawContextShader";
constexpr uint32_t kRectVertices = 6;
// Triangles of one fan draw: the largest buffer holds 8,192 vertices, 2,730 whole triangles.
constexpr uint32_t kMaxFanTriangles = DrawContext::kRings[DrawContext::kLargePositionRing].verticesPerBuffer / 3;

struct TexturedVertex {
    float x, y, z, u, v;
};
struct ColouredVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(TexturedVertex) == 20 && sizeof(ColouredVertex) == 16);

// The six corners of a rectangle as two triangles: (min, min), (min, max), (max, min) and
// (max, min), (min, max), (max, max); true where a corner takes the max of x or of y.
constexpr bool kCornerMaxX[kRectVertices] = {false, false, true, true, false, true};
constexpr bool kCornerMaxY[kRectVertices] = {false, true, false, false, true, true};

void WriteRect(float* xyz, const Core::Vector2& min, const Core::Vector2& max, float z)
{
    for (uint32_t i = 0; i < kRectVertices; ++i) {
        xyz[3 * i] = kCornerMaxX[i] ? max.x : min.x;
        xyz[3 * i + 1] = kCornerMaxY[i] ? max.y : min.y;
        xyz[3 * i + 2] = z;
    }
}

Texture* As2D(Core::BaseTexture* texture)
{
    if (!texture || texture->GetTextureType() != Core::BaseTexture::kTexture2D)
        return nullptr;
    return static_cast<Texture*>(texture);
}

} // namespace

DrawContext::DrawContext()
{
    RenderDevice::Register(this);
}

DrawContext::~DrawContext()
{
    RenderDevice::Unregister(this);
    for (uint32_t ring = 0; ring < kRingCount; ++ring) {
        if (!m_rings[ring])
            continue;
        for (uint32_t i = 0; i < kRings[ring].buffers; ++i)
            if (m_rings[ring][i])
                m_rings[ring][i]->Release();
        delete[] m_rings[ring];
        m_rings[ring] = nullptr;
    }
    for (Gpu::BlendState*& state : m_blendStates)
        Gpu::SafeRelease(state);
    if (m_shader)
        m_shader->Release();
    m_shader = nullptr;
    for (uint32_t i = 0; i < m_fonts.GetCount(); ++i)
        ReleaseFont(*m_fonts.At(i));
    m_fonts.Free();
    for (uint32_t i = 0; i < m_textures.GetCount(); ++i)
        (*m_textures.At(i))->Release();
    m_textures.Free();
}

// --- creation ------------------------------------------------------------------------------

bool DrawContext::Create()
{
    for (uint32_t ring = 0; ring < kRingCount; ++ring) {
        if (m_rings[ring])
            continue;
        m_rings[ring] = new VertexBuffer*[kRings[ring].buffers];
        for (uint32_t i = 0; i < kRings[ring].buffers; ++i) {
            m_rings[ring][i] = new VertexBuffer();
            m_rings[ring][i]->Create(kRings[ring].bytesPerBuffer, true, nullptr);
        }
    }

    if (!m_shader) {
        m_shader = new Shader();
        if (m_shader->Preprocess(kDrawContextEffect, kDrawContextShaderSource, kDrawContextShaderSourceSize, nullptr,
                                 nullptr)) {
            const std::string& text = m_shader->GetPreprocessed();
            m_shader->CompileAndCreate(kDrawContextEffect, text.c_str(), text.size(), 0);
        }
    }

    // Position: 12 bytes; coloured: position and a B8G8R8A8 colour, 16 bytes; textured:
    // position and two texture coordinates, 20 bytes. Each element keeps its format's stride.
    auto element = [](const char* semantic, uint32_t format, uint32_t offset, uint32_t stride) {
        VertexElement e;
        e.SemanticName = semantic;
        e.Format = format;
        e.AlignedByteOffset = offset;
        e.InputSlotClass = Gpu::INPUT_PER_VERTEX_DATA;
        e.UserData = stride;
        return e;
    };
    m_strides[kPositionFormat] = 12;
    m_elements[kPositionFormat][0] = element("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0, 12);
    m_elementCounts[kPositionFormat] = 1;
    m_strides[kColouredFormat] = 16;
    m_elements[kColouredFormat][0] = element("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0, 16);
    m_elements[kColouredFormat][1] = element("COLOR", Gpu::FORMAT_B8G8R8A8_UNORM, 12, 16);
    m_elementCounts[kColouredFormat] = 2;
    m_strides[kTexturedFormat] = 20;
    m_elements[kTexturedFormat][0] = element("POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 0, 20);
    m_elements[kTexturedFormat][1] = element("TEXCOORD", Gpu::FORMAT_R32G32_FLOAT, 12, 20);
    m_elementCounts[kTexturedFormat] = 2;

    // Blend modes 0 and 2 blend normally, 1 adds; alpha always accumulates.
    Gpu::Device* device = RenderDevice::CurrentDevice();
    const uint32_t destColour[3] = {Gpu::BLEND_INV_SRC_ALPHA, Gpu::BLEND_ONE, Gpu::BLEND_INV_SRC_ALPHA};
    for (uint32_t mode = 0; mode < 3 && device; ++mode) {
        if (m_blendStates[mode])
            continue;
        Gpu::BlendDesc desc;
        desc.AlphaToCoverageEnable = false;
        desc.IndependentBlendEnable = false;
        Gpu::RenderTargetBlendDesc& rt = desc.RenderTarget[0];
        rt.BlendEnable = true;
        rt.SrcBlend = Gpu::BLEND_SRC_ALPHA;
        rt.DestBlend = destColour[mode];
        rt.BlendOp = Gpu::BLEND_OP_ADD;
        rt.SrcBlendAlpha = Gpu::BLEND_SRC_ALPHA;
        rt.DestBlendAlpha = Gpu::BLEND_ONE;
        rt.BlendOpAlpha = Gpu::BLEND_OP_ADD;
        rt.RenderTargetWriteMask = Gpu::COLOR_WRITE_ENABLE_ALL;
        device->CreateBlendState(&desc, &m_blendStates[mode]);
    }
    return true;
}

VertexBuffer* DrawContext::GetRingBuffer(Ring ring, uint32_t index) const
{
    if (ring >= kRingCount || !m_rings[ring] || index >= kRings[ring].buffers)
        return nullptr;
    return m_rings[ring][index];
}

// --- drawing helpers -----------------------------------------------------------------------

bool DrawContext::Prepare(const Core::Colour* colour)
{
    if (!m_shader || !m_shader->GetEffect())
        return false;
    if (colour)
        if (ShaderParam* param = m_shader->GetParameterBySemantic("DRAWCOLOUR"))
            param->SetColour(*colour);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("WORLDVIEWPROJECTION"))
        param->SetMatrix(m_modelTransform * m_viewportTransform);
    return true;
}

VertexBuffer* DrawContext::TakeBuffer(Ring ring)
{
    if (!m_rings[ring])
        return nullptr;
    VertexBuffer* buffer = m_rings[ring][m_cursors[ring]];
    m_cursors[ring] = (m_cursors[ring] + 1) % kRings[ring].buffers;
    return buffer;
}

DrawContext::Ring DrawContext::PositionRing(uint32_t vertexCount)
{
    if (vertexCount <= kRings[kSmallPositionRing].verticesPerBuffer)
        return kSmallPositionRing;
    if (vertexCount <= kRings[kMediumPositionRing].verticesPerBuffer)
        return kMediumPositionRing;
    return kLargePositionRing;
}

void DrawContext::DrawBuffer(VertexBuffer* buffer, VertexFormat format, const char* techniqueName,
                             uint32_t topology, uint32_t vertexCount)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!context || !buffer || !buffer->GetBuffer())
        return;
    Gpu::Buffer* gpuBuffer = buffer->GetBuffer();
    const uint32_t stride = m_strides[format];
    const uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &gpuBuffer, &stride, &offset);
    ShaderTechnique* technique = m_shader->GetTechniqueByName(techniqueName);
    if (!technique)
        return;
    m_shader->SelectTechnique(technique);
    context->IASetPrimitiveTopology(topology);
    const uint32_t passes = m_shader->GetNumPasses();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        const ShaderPassRecord* record = technique->m_passes.At(pass);
        InputLayout* layout = m_shader->GetInputLayout(m_elements[format], m_elementCounts[format],
                                                       record->inputSignature, record->inputSignatureSize);
        if (!layout) {
            ORV_LOG(1, kModule) << "Error: shader pass has NULL input layout.";
            continue;
        }
        context->IASetInputLayout(layout->GetLayout());
        if (m_shader->ApplyPass(pass))
            context->Draw(vertexCount, 0);
        m_shader->EndPass();
    }
    m_shader->End();
}

float* DrawContext::LockPositions(uint32_t vertexCount, VertexBuffer*& buffer)
{
    buffer = TakeBuffer(PositionRing(vertexCount));
    return buffer ? static_cast<float*>(buffer->Lock()) : nullptr;
}

void DrawContext::DrawPositions(VertexBuffer* buffer, uint32_t vertexCount, const char* techniqueName,
                                uint32_t topology)
{
    buffer->Unlock();
    DrawBuffer(buffer, kPositionFormat, techniqueName, topology, vertexCount);
}

template <typename Point>
void DrawContext::DrawLineList(const Point* points, uint32_t segmentCount, const Core::Colour& colour)
{
    if (!points || segmentCount == 0 || !Prepare(&colour))
        return;
    for (uint32_t first = 0; first < segmentCount; first += kMaxLineSegmentsPerDraw) {
        const uint32_t vertices = std::min(kMaxLineSegmentsPerDraw, segmentCount - first) * 2;
        VertexBuffer* buffer = nullptr;
        float* xyz = LockPositions(vertices, buffer);
        if (!xyz)
            return;
        const Point* chunk = points + static_cast<size_t>(first) * 2;
        for (uint32_t i = 0; i < vertices; ++i, xyz += 3) {
            xyz[0] = chunk[i].x;
            xyz[1] = chunk[i].y;
            if constexpr (std::is_same_v<Point, Core::Vector3>)
                xyz[2] = chunk[i].z;
            else
                xyz[2] = 0.0f;
        }
        DrawPositions(buffer, vertices, "RenderLines", Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
    }
}

void DrawContext::DrawTexturedRect(Texture* texture, Texture* mask, const Core::Vector2& min,
                                   const Core::Vector2& max, const Core::Vector2& uvMin, const Core::Vector2& uvMax,
                                   int32_t mode)
{
    if (mode < 0 || mode > 3)
        return;
    ShaderParam* drawTexture = m_shader->GetParameterBySemantic("DRAWTEXTURE");
    if (drawTexture)
        drawTexture->SetTexture(texture);
    if (mask)
        if (ShaderParam* param = m_shader->GetParameterBySemantic("ALPHADRAWTEXTURE"))
            param->SetTexture(mask);
    // The opaque mode clears the alpha-only flag too, so a blended draw in mode 3 does not
    // leave its flag behind for the next opaque one.
    if (ShaderParam* param = m_shader->GetParameterByName("AlphaOnlyTexture"))
        param->SetInt(mode == 3 ? 1 : 0);
    if (mode > 0)
        if (ShaderParam* param = m_shader->GetParameterByName("BlendMode"))
            param->SetBlendState(m_blendStates[mode - 1]);

    VertexBuffer* buffer = TakeBuffer(kTexturedRing);
    auto* vertices = buffer ? static_cast<TexturedVertex*>(buffer->Lock()) : nullptr;
    if (!vertices)
        return;
    for (uint32_t i = 0; i < kRectVertices; ++i)
        vertices[i] = {kCornerMaxX[i] ? max.x : min.x, kCornerMaxY[i] ? max.y : min.y, 0.0f,
                       kCornerMaxX[i] ? uvMax.x : uvMin.x, kCornerMaxY[i] ? uvMax.y : uvMin.y};
    buffer->Unlock();
    const char* technique = mode == 0 ? "RenderTexturedTrianglesOpaque"
                            : mask    ? "RenderTexturedTrianglesAlpha"
                                      : "RenderTexturedTriangles";
    DrawBuffer(buffer, kTexturedFormat, technique, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, kRectVertices);
}

// --- the drawing interface -----------------------------------------------------------------

void DrawContext::SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!context)
        return;
    Gpu::Rect rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    context->RSSetScissorRects(1, &rect);
}

void DrawContext::RenderRect(const Core::Vector2& min, const Core::Vector2& max, const Core::Colour& colour)
{
    RenderRectAtDepth(Core::Vector3(min.x, min.y, 0.0f), max, colour);
}

void DrawContext::RenderRectAtDepth(const Core::Vector3& min, const Core::Vector2& max, const Core::Colour& colour)
{
    if (!Prepare(&colour))
        return;
    VertexBuffer* buffer = TakeBuffer(kSmallPositionRing);
    auto* xyz = buffer ? static_cast<float*>(buffer->Lock()) : nullptr;
    if (!xyz)
        return;
    WriteRect(xyz, Core::Vector2(min.x, min.y), max, min.z);
    DrawPositions(buffer, kRectVertices, "RenderUntexturedTriangles", Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

void DrawContext::RenderGradientRect(const Core::Vector2& min, const Core::Vector2& max,
                                     const Core::Colour& topColour, const Core::Colour& bottomColour)
{
    const Core::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!Prepare(&white))
        return;
    VertexBuffer* buffer = TakeBuffer(kColouredRing);
    auto* vertices = buffer ? static_cast<ColouredVertex*>(buffer->Lock()) : nullptr;
    if (!vertices)
        return;
    const uint32_t top = topColour.ToPackedARGB();
    const uint32_t bottom = bottomColour.ToPackedARGB();
    for (uint32_t i = 0; i < kRectVertices; ++i)
        vertices[i] = {kCornerMaxX[i] ? max.x : min.x, kCornerMaxY[i] ? max.y : min.y, 0.0f,
                       kCornerMaxY[i] ? bottom : top};
    buffer->Unlock();
    DrawBuffer(buffer, kColouredFormat, "RenderUntexturedColouredTriangles", Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST,
               kRectVertices);
}

void DrawContext::RenderLines(const Core::Vector2* points, uint32_t segmentCount, const Core::Colour& colour)
{
    DrawLineList(points, segmentCount, colour);
}

void DrawContext::RenderLines3D(const Core::Vector3* points, uint32_t segmentCount, const Core::Colour& colour)
{
    DrawLineList(points, segmentCount, colour);
}

void DrawContext::RenderThickPolyline(const Core::Vector2* points, uint32_t pointCount, const Core::Colour& colour,
                                      float halfWidth)
{
    if (!points || pointCount == 0 || !Prepare(&colour))
        return;
    // First every chunk offset vertically, then every chunk offset horizontally: together
    // the two strips cover the line in any direction.
    for (int horizontal = 0; horizontal < 2; ++horizontal) {
        const float dx = horizontal ? halfWidth : 0.0f;
        const float dy = horizontal ? 0.0f : halfWidth;
        for (uint32_t first = 0; first < pointCount; first += kMaxPolylinePointsPerDraw) {
            const uint32_t count = std::min(kMaxPolylinePointsPerDraw, pointCount - first);
            VertexBuffer* buffer = nullptr;
            float* xyz = LockPositions(count * 2, buffer);
            if (!xyz)
                return;
            for (uint32_t i = 0; i < count; ++i, xyz += 6) {
                const Core::Vector2& p = points[first + i];
                xyz[0] = p.x - dx;
                xyz[1] = p.y - dy;
                xyz[2] = 0.0f;
                xyz[3] = p.x + dx;
                xyz[4] = p.y + dy;
                xyz[5] = 0.0f;
            }
            DrawPositions(buffer, count * 2, "RenderUntexturedTriangles", Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        }
    }
}

void DrawContext::RenderPolygon(const Core::Vector2* points, uint32_t pointCount, const Core::Colour& colour)
{
    if (!points || pointCount < 3 || !Prepare(&colour))
        return;
    // A fan around point 0: triangle k is (p0, p(k-1), pk). Polygons too large for one
    // buffer are drawn as several fans around the same point, each as many whole
    // triangles as a buffer holds.
    const uint32_t triangles = pointCount - 2;
    for (uint32_t first = 0; first < triangles; first += kMaxFanTriangles) {
        const uint32_t count = std::min(kMaxFanTriangles, triangles - first);
        VertexBuffer* buffer = nullptr;
        float* xyz = LockPositions(count * 3, buffer);
        if (!xyz)
            return;
        for (uint32_t t = 0; t < count; ++t) {
            const uint32_t k = first + t + 2;
            const Core::Vector2* corners[3] = {&points[0], &points[k - 1], &points[k]};
            for (const Core::Vector2* c : corners) {
                xyz[0] = c->x;
                xyz[1] = c->y;
                xyz[2] = 0.0f;
                xyz += 3;
            }
        }
        DrawPositions(buffer, count * 3, "RenderUntexturedTriangles", Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
}

void DrawContext::RenderTexturedRect(const Core::Vector2& min, const Core::Vector2& max, Texture* texture,
                                     int32_t mode)
{
    const Core::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
    if (mode < 0 || mode > 3 || !Prepare(&white))
        return;
    DrawTexturedRect(texture, nullptr, min, max, Core::Vector2(0.0f, 0.0f), Core::Vector2(1.0f, 1.0f), mode);
}

void DrawContext::RenderTextureRegion(Core::BaseTexture* texture, const Core::Vector2& min, const Core::Vector2& max,
                                      const Core::Vector2& texelMin, const Core::Vector2& texelMax,
                                      const Core::Colour& colour, int32_t blendMode)
{
    RenderTextureRegionMasked(texture, nullptr, min, max, texelMin, texelMax, colour, blendMode);
}

void DrawContext::RenderTextureRegionMasked(Core::BaseTexture* texture, Core::BaseTexture* alphaTexture,
                                            const Core::Vector2& min, const Core::Vector2& max,
                                            const Core::Vector2& texelMin, const Core::Vector2& texelMax,
                                            const Core::Colour& colour, int32_t blendMode)
{
    Texture* image = As2D(texture);
    if (!image || blendMode < 0 || blendMode > 2)
        return;
    const float width = static_cast<float>(image->GetDesc().Width);
    const float height = static_cast<float>(image->GetDesc().Height);
    if (width <= 0.0f || height <= 0.0f || !Prepare(&colour))
        return;
    // A mask that is not a 2D texture is treated as no mask.
    DrawTexturedRect(image, As2D(alphaTexture), min, max, Core::Vector2(texelMin.x / width, texelMin.y / height),
                     Core::Vector2(texelMax.x / width, texelMax.y / height), blendMode + 1);
}

// --- textures ------------------------------------------------------------------------------

Core::BaseTexture* DrawContext::FindTexture(const char* name)
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_textures.GetCount(); ++i)
        if ((*m_textures.At(i))->GetName() == name)
            return *m_textures.At(i);
    return nullptr;
}

Core::BaseTexture* DrawContext::FindTextureById(int32_t id)
{
    for (uint32_t i = 0; i < m_textures.GetCount(); ++i)
        if ((*m_textures.At(i))->GetIdentifier() == id)
            return *m_textures.At(i);
    return nullptr;
}

Core::BaseTexture* DrawContext::CreateTexture(int32_t id, const char* name, const uint8_t* pixels, uint32_t width,
                                              uint32_t height, uint32_t bitsPerPixel)
{
    // Larger than any 2D texture the device makes: refused before anything is allocated.
    constexpr uint32_t kMaxSize = 16384;
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return nullptr;
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize)
        return nullptr;
    // 24-bit pixels become 32-bit ones with an opaque fourth byte.
    std::vector<uint8_t> expanded;
    const uint8_t* data = pixels;
    if (bitsPerPixel == 24 && pixels) {
        const size_t count = static_cast<size_t>(width) * height;
        expanded.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            expanded[4 * i] = pixels[3 * i];
            expanded[4 * i + 1] = pixels[3 * i + 1];
            expanded[4 * i + 2] = pixels[3 * i + 2];
            expanded[4 * i + 3] = 255;
        }
        data = expanded.data();
    }
    auto* texture = new Texture();
    if (!texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, data, width * 4, 0, false, 0)) {
        texture->Release();
        return nullptr;
    }
    texture->SetIdentifier(id);
    texture->SetName(name ? name : "");
    m_textures.PushBack(texture);
    return texture;
}

} // namespace Orvane::D3D11

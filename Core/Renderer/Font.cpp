#include "Core/Renderer/Font.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Orvane::Core {

namespace FontDetail {

// Fractions of the character height. Rows are searched in order; the last row is the box
// every other character gets.
constexpr SyntheticGlyphMetrics kSyntheticMetrics[] = {
    // control characters: a glyph without outline and without advance
    {0x00, 0x1F, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    // space: advance only
    {0x20, 0x20, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f},
    {0x7F, 0x7F, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {'0', '9', true, 0.0625f, 0.0f, 0.5625f, 0.6875f, 0.625f},
    {'A', 'Z', true, 0.0625f, 0.0f, 0.625f, 0.6875f, 0.6875f},
    {'a', 'z', true, 0.0625f, 0.0f, 0.5f, 0.5f, 0.5625f},
    // other printable characters and everything outside the built-in set
    {0x21, 0xFFFFFFFF, true, 0.0625f, 0.0f, 0.3125f, 0.6875f, 0.375f},
};

// Sign of a component of the bevel direction, 0 for a small one.
float Quantise(float value)
{
    if (std::fabs(value) <= 0.1f)
        return 0.0f;
    return value > 0.0f ? 1.0f : -1.0f;
}

// Builds the three-layer mesh of a convex outline given counter-clockwise (y up).
void BuildMesh(FontGlyph& glyph, const std::vector<std::pair<float, float>>& outline)
{
    const uint32_t n = static_cast<uint32_t>(outline.size());
    glyph.m_outlinePointCount = n;
    glyph.m_vertexCount = 3 * n;
    if (n < 3) {
        glyph.m_vertexCount = 0;
        glyph.m_outlinePointCount = 0;
        return;
    }
    glyph.m_vertices.resize(3 * n);
    glyph.m_bevel.assign(3 * n, FontVertexRecord{0.0f, 0.0f, 0.0f});
    for (uint32_t p = 0; p < n; ++p) {
        const auto [x, y] = outline[p];
        glyph.m_vertices[p] = {x, y, 0.0f};
        glyph.m_vertices[n + p] = {x, y, 1.0f};
        glyph.m_vertices[2 * n + p] = {x, y, 0.0f};
        // Outward normal of the point: the mean of its two edges' outward normals.
        const auto [px, py] = outline[(p + n - 1) % n];
        const auto [qx, qy] = outline[(p + 1) % n];
        auto edgeNormal = [](float ax, float ay, float bx, float by) {
            const float dx = bx - ax;
            const float dy = by - ay;
            const float length = std::sqrt(dx * dx + dy * dy);
            return length > 0.0f ? std::pair<float, float>(dy / length, -dx / length) : std::pair<float, float>(0, 0);
        };
        const auto [n0x, n0y] = edgeNormal(px, py, x, y);
        const auto [n1x, n1y] = edgeNormal(x, y, qx, qy);
        float nx = n0x + n1x;
        float ny = n0y + n1y;
        const float length = std::sqrt(nx * nx + ny * ny);
        if (length > 0.0f) {
            nx /= length;
            ny /= length;
        }
        glyph.m_bevel[2 * n + p] = {Quantise(-nx), Quantise(-ny), -0.01f};
    }

    auto& indices = glyph.m_indices;
    indices.clear();
    // Front: a fan over the third layer.
    for (uint32_t p = 1; p + 1 < n; ++p)
        indices.insert(indices.end(), {2 * n, 2 * n + p, 2 * n + p + 1});
    const uint32_t front = n - 2;
    // Back: the same fan over the second layer, reversed.
    for (uint32_t p = 1; p + 1 < n; ++p)
        indices.insert(indices.end(), {n, n + p + 1, n + p});
    // Per boundary edge p -> q: the side quad (layers 0 and 1) and the bevel quad (layers
    // 0 and 2), wound so that every edge of the closed mesh is met once in each direction.
    for (uint32_t p = 0; p < n; ++p) {
        const uint32_t q = (p + 1) % n;
        indices.insert(indices.end(), {q, p, n + p, q, n + p, n + q});
        indices.insert(indices.end(), {2 * n + q, 2 * n + p, p, 2 * n + q, p, q});
    }
    glyph.m_frontTriangleCount = front;
    glyph.m_triangleCount = static_cast<uint32_t>(indices.size() / 3);

    // Winged edges: every edge once, in order of first appearance, with the vertex
    // opposite it in each of its two triangles.
    glyph.m_wingedEdges.clear();
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> edgeIndex;
    for (uint32_t t = 0; t < glyph.m_triangleCount; ++t) {
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t a = indices[3 * t + k];
            const uint32_t b = indices[3 * t + (k + 1) % 3];
            const uint32_t c = indices[3 * t + (k + 2) % 3];
            const auto key = std::minmax(a, b);
            const auto found = edgeIndex.find(key);
            if (found == edgeIndex.end()) {
                edgeIndex.emplace(key, static_cast<uint32_t>(glyph.m_wingedEdges.size()));
                glyph.m_wingedEdges.push_back({a, b, c, c});
            } else {
                glyph.m_wingedEdges[found->second].m_opposite1 = c;
            }
        }
    }
    glyph.m_wingedEdgeCount = static_cast<uint32_t>(glyph.m_wingedEdges.size());

    // Per vertex, the triangles that use it.
    std::vector<std::vector<uint32_t>> users(glyph.m_vertexCount);
    for (uint32_t t = 0; t < glyph.m_triangleCount; ++t)
        for (uint32_t k = 0; k < 3; ++k)
            users[indices[3 * t + k]].push_back(t);
    glyph.m_vertexPolygonOffsets.resize(glyph.m_vertexCount);
    glyph.m_vertexPolygonCounts.resize(glyph.m_vertexCount);
    glyph.m_vertexPolygonIndices.clear();
    for (uint32_t v = 0; v < glyph.m_vertexCount; ++v) {
        glyph.m_vertexPolygonOffsets[v] = static_cast<uint32_t>(glyph.m_vertexPolygonIndices.size());
        glyph.m_vertexPolygonCounts[v] = static_cast<uint32_t>(users[v].size());
        glyph.m_vertexPolygonIndices.insert(glyph.m_vertexPolygonIndices.end(), users[v].begin(), users[v].end());
    }
}

} // namespace FontDetail

const SyntheticGlyphMetrics* GetSyntheticGlyphMetrics(size_t& count)
{
    count = sizeof(FontDetail::kSyntheticMetrics) / sizeof(FontDetail::kSyntheticMetrics[0]);
    return FontDetail::kSyntheticMetrics;
}

const SyntheticGlyphMetrics& FindSyntheticGlyphMetrics(uint32_t character)
{
    for (const SyntheticGlyphMetrics& row : FontDetail::kSyntheticMetrics)
        if (character >= row.m_first && character <= row.m_last)
            return row;
    return FontDetail::kSyntheticMetrics[sizeof(FontDetail::kSyntheticMetrics) / sizeof(FontDetail::kSyntheticMetrics[0]) - 1];
}

FontGpuCache::~FontGpuCache() = default;

Font::Font(int32_t pointSize, float sizeFactor)
    : m_pointSize(pointSize)
    , m_sizeFactor(sizeFactor)
    , m_height(static_cast<float>(pointSize * 64) * sizeFactor)
{
    for (uint32_t c = 0; c < kBuiltInCharacterCount; ++c)
        AddGlyph(c);
    BuildGpuBuffers();
}

Font::~Font()
{
    delete m_gpuCache;
}

void Font::SetGpuCache(FontGpuCache* cache)
{
    if (cache == m_gpuCache)
        return;
    delete m_gpuCache;
    m_gpuCache = cache;
}

FontGlyph Font::MakeGlyph(uint32_t character, float height)
{
    const SyntheticGlyphMetrics& row = FindSyntheticGlyphMetrics(character);
    FontGlyph glyph;
    glyph.m_character = character;
    glyph.m_advance = row.m_advance * height;
    if (!row.m_hasOutline)
        return glyph;
    glyph.m_minX = row.m_minX * height;
    glyph.m_minY = row.m_minY * height;
    glyph.m_maxX = row.m_maxX * height;
    glyph.m_maxY = row.m_maxY * height;
    FontDetail::BuildMesh(glyph, {{glyph.m_minX, glyph.m_minY},
                      {glyph.m_maxX, glyph.m_minY},
                      {glyph.m_maxX, glyph.m_maxY},
                      {glyph.m_minX, glyph.m_maxY}});
    return glyph;
}

void Font::AddGlyph(uint32_t character)
{
    m_glyphIndices.emplace(character, static_cast<uint32_t>(m_glyphs.size()));
    m_glyphs.push_back(MakeGlyph(character, m_height));
}

void Font::EnsureCharacters(const std::wstring& text)
{
    bool added = false;
    for (wchar_t c : text) {
        const uint32_t character = static_cast<uint32_t>(c);
        if (m_glyphIndices.count(character))
            continue;
        AddGlyph(character);
        added = true;
    }
    if (added)
        BuildGpuBuffers();
}

const FontGlyph* Font::GetGlyph(uint32_t character, bool build)
{
    if (build && !m_glyphIndices.count(character)) {
        AddGlyph(character);
        BuildGpuBuffers();
    }
    return static_cast<const Font*>(this)->GetGlyph(character);
}

const FontGlyph* Font::GetGlyph(uint32_t character) const
{
    // The built-in characters are the first glyphs, in code order.
    if (character < kBuiltInCharacterCount)
        return &m_glyphs[character];
    const auto found = m_glyphIndices.find(character);
    return found == m_glyphIndices.end() ? nullptr : &m_glyphs[found->second];
}

uint32_t Font::GetGlyphIndex(uint32_t character) const
{
    if (character < kBuiltInCharacterCount)
        return character;
    const auto found = m_glyphIndices.find(character);
    return found == m_glyphIndices.end() ? ~0u : found->second;
}

void Font::GetKerning(uint32_t, uint32_t, float& x, float& y) const
{
    x = 0.0f;
    y = 0.0f;
}

void Font::GetOpticalKerning(uint32_t, uint32_t, float& x, float& y) const
{
    x = 0.0f;
    y = 0.0f;
}

void Font::BuildGpuBuffers()
{
    FontGpuData data;
    data.m_version = m_gpuData.m_version + 1;
    data.m_offsetCounts.reserve(m_glyphs.size());

    // The atlas keeps glyph cells at most this many texels high, so that large point sizes
    // do not make huge atlases; the UVs address the cells whatever their scale.
    constexpr float kMaxCellHeight = 128.0f;
    const float pixelsPerUnit = std::min(1.0f / 64.0f, m_height > 0.0f ? kMaxCellHeight / m_height : 1.0f / 64.0f);

    struct Cell {
        uint32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    };
    std::vector<Cell> cells(m_glyphs.size());
    uint32_t atlasWidth = 256;
    for (size_t g = 0; g < m_glyphs.size(); ++g) {
        const FontGlyph& glyph = m_glyphs[g];
        if (glyph.m_outlinePointCount == 0)
            continue;
        cells[g].m_width = std::max(1u, static_cast<uint32_t>(std::ceil((glyph.m_maxX - glyph.m_minX) * pixelsPerUnit)));
        cells[g].m_height =
            std::max(1u, static_cast<uint32_t>(std::ceil((glyph.m_maxY - glyph.m_minY) * pixelsPerUnit)));
        atlasWidth = std::max(atlasWidth, cells[g].m_width + 2 * kAtlasPadding);
    }
    // Shelf packing, row 0 on top.
    uint32_t penX = 0, penY = 0, rowHeight = 0;
    for (Cell& cell : cells) {
        if (cell.m_width == 0)
            continue;
        const uint32_t w = cell.m_width + 2 * kAtlasPadding;
        const uint32_t h = cell.m_height + 2 * kAtlasPadding;
        if (penX + w > atlasWidth) {
            penX = 0;
            penY += rowHeight;
            rowHeight = 0;
        }
        cell.m_x = penX + kAtlasPadding;
        cell.m_y = penY + kAtlasPadding;
        penX += w;
        rowHeight = std::max(rowHeight, h);
    }
    data.m_atlasWidth = atlasWidth;
    data.m_atlasHeight = std::max(1u, penY + rowHeight);
    data.m_atlasPixels.assign(static_cast<size_t>(data.m_atlasWidth) * data.m_atlasHeight * 4, 0);

    uint32_t firstVertex = 0, firstTriangle = 0, firstEdge = 0;
    for (size_t g = 0; g < m_glyphs.size(); ++g) {
        const FontGlyph& glyph = m_glyphs[g];
        FontOffsetCountRecord record;
        record.m_firstVertex = firstVertex;
        record.m_vertexCount = glyph.m_vertexCount;
        record.m_firstTriangle = firstTriangle;
        record.m_packedTriangleCounts = glyph.m_frontTriangleCount * 65536u + glyph.m_triangleCount;
        record.m_firstEdge = firstEdge;
        record.m_edgeCount = glyph.m_wingedEdgeCount;
        data.m_offsetCounts.push_back(record);

        data.m_vertices.insert(data.m_vertices.end(), glyph.m_vertices.begin(), glyph.m_vertices.end());
        data.m_bevel.insert(data.m_bevel.end(), glyph.m_bevel.begin(), glyph.m_bevel.end());
        data.m_indices.insert(data.m_indices.end(), glyph.m_indices.begin(), glyph.m_indices.end());
        data.m_wingedEdges.insert(data.m_wingedEdges.end(), glyph.m_wingedEdges.begin(), glyph.m_wingedEdges.end());
        for (uint32_t v = 0; v < glyph.m_vertexCount; ++v)
            data.m_vertexPolygons.push_back(
                {3 * firstTriangle + glyph.m_vertexPolygonOffsets[v], glyph.m_vertexPolygonCounts[v]});
        data.m_vertexPolygonIndices.insert(data.m_vertexPolygonIndices.end(), glyph.m_vertexPolygonIndices.begin(),
                                           glyph.m_vertexPolygonIndices.end());

        const Cell& cell = cells[g];
        data.m_bitmapPositions.push_back({glyph.m_minX, glyph.m_minY, glyph.m_maxX - glyph.m_minX,
                                          glyph.m_maxY - glyph.m_minY});
        if (cell.m_width == 0) {
            data.m_bitmapUVs.push_back({0.0f, 0.0f, 0.0f, 0.0f});
        } else {
            const float aw = static_cast<float>(data.m_atlasWidth);
            const float ah = static_cast<float>(data.m_atlasHeight);
            data.m_bitmapUVs.push_back({cell.m_x / aw, cell.m_y / ah, (cell.m_x + cell.m_width) / aw,
                                        (cell.m_y + cell.m_height) / ah});
            // A box glyph covers its whole cell.
            for (uint32_t y = 0; y < cell.m_height; ++y) {
                uint8_t* row = &data.m_atlasPixels[(static_cast<size_t>(cell.m_y + y) * data.m_atlasWidth + cell.m_x) * 4];
                std::fill(row, row + cell.m_width * 4, uint8_t(255));
            }
        }

        firstVertex += glyph.m_vertexCount;
        firstTriangle += glyph.m_triangleCount;
        firstEdge += glyph.m_wingedEdgeCount;
    }
    m_gpuData = std::move(data);
}

} // namespace Orvane::Core

// The synthetic box font: glyph metrics from the metrics table, the three-layer glyph mesh
// (a closed surface with bevel directions), the flat GPU arrays over all glyphs and the
// coverage atlas, the character set and the font resource's fonts.
#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace FontTests {

namespace Core = Orvane::Core;

TEST(FontTest, GlyphsFollowTheMetricsTableAtTheCharacterHeight)
{
    Core::Font font(32, 1.5f);
    const float height = 32 * 64 * 1.5f;
    EXPECT_EQ(font.GetHeight(), height);
    for (uint32_t c : {uint32_t('A'), uint32_t('g'), uint32_t('7'), uint32_t('!'), uint32_t(' '), uint32_t('\t')}) {
        SCOPED_TRACE(c);
        const Core::SyntheticGlyphMetrics& row = Core::FindSyntheticGlyphMetrics(c);
        const Core::FontGlyph* glyph = font.GetGlyph(c);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->m_advance, row.m_advance * height);
        if (!row.m_hasOutline) {
            EXPECT_EQ(glyph->m_outlinePointCount, 0u);
            EXPECT_EQ(glyph->m_vertexCount, 0u);
            EXPECT_EQ(glyph->m_triangleCount, 0u);
            continue;
        }
        EXPECT_EQ(glyph->m_minX, row.m_minX * height);
        EXPECT_EQ(glyph->m_maxX, row.m_maxX * height);
        EXPECT_EQ(glyph->m_maxY, row.m_maxY * height);
        EXPECT_EQ(glyph->m_outlinePointCount, 4u);
        EXPECT_EQ(glyph->m_vertexCount, 12u);
        EXPECT_EQ(glyph->m_frontTriangleCount, 2u);
        // 2 x front + 4 per boundary edge
        EXPECT_EQ(glyph->m_triangleCount, 2u * 2u + 4u * 4u);
        EXPECT_EQ(glyph->m_indices.size(), 3u * glyph->m_triangleCount);
        float kx = 1.0f, ky = 1.0f;
        font.GetKerning('A', c, kx, ky);
        EXPECT_EQ(kx, 0.0f);
        EXPECT_EQ(ky, 0.0f);
        font.GetOpticalKerning('A', c, kx, ky);
        EXPECT_EQ(kx, 0.0f);
    }
}

TEST(FontTest, TheGlyphMeshIsAClosedSurfaceOfThreeLayers)
{
    const Core::FontGlyph glyph = Core::Font::MakeGlyph('H', 4096.0f);
    const uint32_t n = glyph.m_outlinePointCount;
    // Layers: 0 at z 0, 1 at z 1, 2 at z 0 with the bevel direction; only layer 2 bevels.
    for (uint32_t p = 0; p < n; ++p) {
        EXPECT_EQ(glyph.m_vertices[p].m_z, 0.0f);
        EXPECT_EQ(glyph.m_vertices[n + p].m_z, 1.0f);
        EXPECT_EQ(glyph.m_vertices[2 * n + p].m_z, 0.0f);
        EXPECT_EQ(glyph.m_bevel[p].m_x, 0.0f);
        EXPECT_EQ(glyph.m_bevel[n + p].m_y, 0.0f);
        const Core::FontVertexRecord& bevel = glyph.m_bevel[2 * n + p];
        EXPECT_EQ(bevel.m_z, -0.01f);
        // Inwards, each axis -1, 0 or 1: the box's corners point into the box.
        const float cx = (glyph.m_minX + glyph.m_maxX) * 0.5f;
        const float cy = (glyph.m_minY + glyph.m_maxY) * 0.5f;
        EXPECT_EQ(bevel.m_x, glyph.m_vertices[p].m_x < cx ? 1.0f : -1.0f);
        EXPECT_EQ(bevel.m_y, glyph.m_vertices[p].m_y < cy ? 1.0f : -1.0f);
    }
    // Front triangles on layer 2, back triangles on layer 1.
    for (uint32_t t = 0; t < glyph.m_frontTriangleCount; ++t)
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_GE(glyph.m_indices[3 * t + k], 2 * n);
            EXPECT_GE(glyph.m_indices[3 * (glyph.m_frontTriangleCount + t) + k], n);
            EXPECT_LT(glyph.m_indices[3 * (glyph.m_frontTriangleCount + t) + k], 2 * n);
        }
    // Every directed edge once and its reverse once: a closed, consistently wound surface,
    // so the winged edges number 3T/2 with a distinct vertex on each side.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (uint32_t t = 0; t < glyph.m_triangleCount; ++t)
        for (uint32_t k = 0; k < 3; ++k)
            ++directed[{glyph.m_indices[3 * t + k], glyph.m_indices[3 * t + (k + 1) % 3]}];
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u);
    }
    ASSERT_EQ(glyph.m_wingedEdgeCount, 3 * glyph.m_triangleCount / 2);
    for (const Core::FontWingedEdgeRecord& edge : glyph.m_wingedEdges)
        EXPECT_NE(edge.m_opposite0, edge.m_opposite1);
    // Each vertex lists the triangles that use it, every corner once.
    EXPECT_EQ(glyph.m_vertexPolygonIndices.size(), 3u * glyph.m_triangleCount);
    for (uint32_t v = 0; v < glyph.m_vertexCount; ++v)
        for (uint32_t e = 0; e < glyph.m_vertexPolygonCounts[v]; ++e) {
            const uint32_t t = glyph.m_vertexPolygonIndices[glyph.m_vertexPolygonOffsets[v] + e];
            const uint32_t* corners = &glyph.m_indices[3 * t];
            EXPECT_TRUE(corners[0] == v || corners[1] == v || corners[2] == v);
        }
}

TEST(FontTest, GpuDataConcatenatesTheGlyphsWithTheirOffsets)
{
    Core::Font font(16, 1.0f);
    const Core::FontGpuData& data = font.GetGpuData();
    ASSERT_EQ(data.m_offsetCounts.size(), font.GetGlyphCount());
    ASSERT_EQ(data.m_bitmapPositions.size(), font.GetGlyphCount());
    ASSERT_EQ(data.m_bitmapUVs.size(), font.GetGlyphCount());
    uint32_t vertices = 0, triangles = 0, edges = 0;
    for (uint32_t g = 0; g < font.GetGlyphCount(); ++g) {
        const Core::FontGlyph& glyph = font.GetGlyphAt(g);
        const Core::FontOffsetCountRecord& record = data.m_offsetCounts[g];
        EXPECT_EQ(record.m_firstVertex, vertices);
        EXPECT_EQ(record.m_vertexCount, glyph.m_vertexCount);
        EXPECT_EQ(record.m_firstTriangle, triangles);
        EXPECT_EQ(record.m_packedTriangleCounts, glyph.m_frontTriangleCount * 65536u + glyph.m_triangleCount);
        EXPECT_EQ(record.m_firstEdge, edges);
        EXPECT_EQ(record.m_edgeCount, glyph.m_wingedEdgeCount);
        // A glyph's vertex polygon entries start at 3 x its first triangle.
        if (glyph.m_vertexCount)
            EXPECT_EQ(data.m_vertexPolygons[vertices].m_firstEntry, 3 * triangles);
        // Indices stay glyph-local.
        for (uint32_t i = 0; i < 3 * glyph.m_triangleCount; ++i)
            EXPECT_LT(data.m_indices[3 * triangles + i], glyph.m_vertexCount);
        const Core::FontFloat4Record& uv = data.m_bitmapUVs[g];
        if (glyph.m_outlinePointCount) {
            EXPECT_LT(uv.m_x, uv.m_z);
            EXPECT_LT(uv.m_y, uv.m_w);
            // The cell's centre is covered in all four channels.
            const uint32_t x = static_cast<uint32_t>((uv.m_x + uv.m_z) * 0.5f * data.m_atlasWidth);
            const uint32_t y = static_cast<uint32_t>((uv.m_y + uv.m_w) * 0.5f * data.m_atlasHeight);
            const uint8_t* texel = &data.m_atlasPixels[(static_cast<size_t>(y) * data.m_atlasWidth + x) * 4];
            EXPECT_EQ(texel[0], 255);
            EXPECT_EQ(texel[3], 255);
        }
        vertices += glyph.m_vertexCount;
        triangles += glyph.m_triangleCount;
        edges += glyph.m_wingedEdgeCount;
    }
    EXPECT_EQ(data.m_vertices.size(), vertices);
    EXPECT_EQ(data.m_bevel.size(), vertices);
    EXPECT_EQ(data.m_vertexPolygons.size(), vertices);
    EXPECT_EQ(data.m_indices.size(), 3u * triangles);
    EXPECT_EQ(data.m_vertexPolygonIndices.size(), 3u * triangles);
    EXPECT_EQ(data.m_wingedEdges.size(), edges);
    // The atlas's texels outside every cell are empty.
    EXPECT_EQ(data.m_atlasPixels.size(), size_t(data.m_atlasWidth) * data.m_atlasHeight * 4);
    EXPECT_EQ(data.m_atlasPixels[0], 0);
}

TEST(FontTest, NewCharactersGetGlyphsAndTheGpuDataIsRebuilt)
{
    Core::Font font(64, 1.0f);
    EXPECT_EQ(font.GetGlyphCount(), Core::Font::kBuiltInCharacterCount);
    EXPECT_EQ(font.GetGlyphIndex('A'), uint32_t('A'));
    const uint64_t version = font.GetGpuData().m_version;
    EXPECT_EQ(font.GetGlyph(0x00E9), nullptr);
    EXPECT_EQ(font.GetGlyphIndex(0x00E9), ~0u);

    font.EnsureCharacters(L"AB");
    EXPECT_EQ(font.GetGpuData().m_version, version);

    font.EnsureCharacters(L"caf\u00e9 \u00e9\u4e2d");
    EXPECT_EQ(font.GetGlyphCount(), Core::Font::kBuiltInCharacterCount + 2);
    EXPECT_EQ(font.GetGlyphIndex(0x00E9), Core::Font::kBuiltInCharacterCount);
    EXPECT_EQ(font.GetGpuData().m_version, version + 1);
    EXPECT_EQ(font.GetGpuData().m_offsetCounts.size(), font.GetGlyphCount());
    ASSERT_NE(font.GetGlyph(0x4E2D), nullptr);
    EXPECT_EQ(font.GetGlyph(0x4E2D)->m_vertexCount, 12u);

    EXPECT_NE(font.GetGlyph(0x263A, true), nullptr);
    EXPECT_EQ(font.GetGpuData().m_version, version + 2);
}

TEST(FontTest, AResourceMakesOneFontPerSizeAndNoneForAnUnknownFace)
{
    Core::FontResource resource;
    EXPECT_EQ(resource.GetFont(64, 0, 1.0f), nullptr);
    const char bytes[] = "font";
    resource.SetData(bytes, sizeof(bytes));
    Core::Font* font = resource.GetFont(64, 0, 1.0f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetHeight(), 4096.0f);
    EXPECT_EQ(resource.GetFont(64, 0, 1.0f), font);
    EXPECT_NE(resource.GetFont(32, 0, 1.0f), font);
    EXPECT_EQ(resource.GetFont(64, 1, 1.0f), nullptr);
    EXPECT_EQ(resource.GetFont(0, 0, 1.0f), nullptr);
    EXPECT_EQ(resource.GetFont(64, 0, 0.0f), nullptr);
}

} // namespace FontTests

#pragma once
// A font set at one size: its glyphs with their metrics and their pre-tessellated meshes,
// and the flat arrays that the text generator uploads to the GPU (the glyph meshes of all
// glyphs one after the other, their offsets and counts, per-vertex triangle lists and a
// coverage atlas with each glyph's place in it).
//
// Until outlines are read from the font file, every printable character is a box: its
// outline is the rectangle of its bounds, and its bounds and advance come from the table
// of SyntheticGlyphMetrics, in fractions of the character height. Control characters have
// glyphs without outline points and without advance. Kerning is (0, 0) for every pair.
//
// Units are glyph units: 1/64 pixel at the font's character height (26.6 fixed point read
// as float), so the character height is point size x 64 x size factor.
//
// A glyph's mesh has three layers of the outline points: layer 0 at z 0, layer 1 at z 1,
// layer 2 at z 0 carrying a bevel direction (minus the outline normal, each axis rounded
// to -1, 0 or 1). Front triangles (the outline's tessellation) use layer 2, back triangles
// (reversed) layer 1, and each boundary edge adds a quad between layers 0 and 1 (the
// extrusion side) and a quad between layers 0 and 2 (the bevel).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvane::Core {

// One row of the synthetic font's metrics: characters first..last share these values,
// given as fractions of the character height. The first matching row wins.
struct SyntheticGlyphMetrics {
    uint32_t m_first;
    uint32_t m_last;
    bool m_hasOutline;
    float m_minX;
    float m_minY;
    float m_maxX;
    float m_maxY;
    float m_advance;
};
// The table the synthetic font is made from (and that tests read).
const SyntheticGlyphMetrics* GetSyntheticGlyphMetrics(size_t& count);
// The row for a character; characters no row covers use the last row.
const SyntheticGlyphMetrics& FindSyntheticGlyphMetrics(uint32_t character);

// --- GPU records (element layouts of the font buffers) -------------------------------------
// "FONTVERTEXBUFFER" and "FONTBEVELBUFFER": three floats (12 bytes, no padding).
struct FontVertexRecord {
    float m_x;
    float m_y;
    float m_z;
};
// "FONTWINGEDEDGEBUFFER": the edge's two end vertices, then the vertex opposite the edge in
// the triangle on its one side and the one on its other side (glyph-local vertex indices).
struct FontWingedEdgeRecord {
    uint32_t m_vertex0;
    uint32_t m_vertex1;
    uint32_t m_opposite0;
    uint32_t m_opposite1;
};
// "FONTOFFSETCOUNTBUFFER": one per glyph, offsets counted over all glyphs.
struct FontOffsetCountRecord {
    uint32_t m_firstVertex;
    uint32_t m_vertexCount;
    uint32_t m_firstTriangle;
    // front-triangle count x 65536 + triangle count
    uint32_t m_packedTriangleCounts;
    uint32_t m_firstEdge;
    uint32_t m_edgeCount;
};
// "FONVERTEXPOLYGONTOFFSETCOUNTBUFFER": one per vertex: the first entry of its triangle
// list in "FONTVERTEXPOLYGONINDEXBUFFER" (counted over all glyphs) and the entry count.
// A glyph's entries start at 3 x its first triangle.
struct FontVertexPolygonRecord {
    uint32_t m_firstEntry;
    uint32_t m_count;
};
// "FONTBITMAPPOSBUFFER": minimum x, minimum y, bitmap width, bitmap height (glyph units).
// "FONTBITMAPUVBUFFER": left u, top v, right u, bottom v of the glyph in the atlas.
struct FontFloat4Record {
    float m_x;
    float m_y;
    float m_z;
    float m_w;
};
static_assert(sizeof(FontVertexRecord) == 12, "a font vertex is three floats");
static_assert(sizeof(FontWingedEdgeRecord) == 16, "a winged edge is 16 bytes");
static_assert(sizeof(FontOffsetCountRecord) == 24, "a glyph's offsets and counts are 24 bytes");
static_assert(sizeof(FontVertexPolygonRecord) == 8, "a vertex polygon list entry is 8 bytes");
static_assert(sizeof(FontFloat4Record) == 16, "a float4 record is 16 bytes");

// One glyph: metrics in glyph units and its mesh (glyph-local indices).
struct FontGlyph {
    uint32_t m_character = 0;
    float m_minX = 0.0f;
    float m_minY = 0.0f;
    float m_maxX = 0.0f;
    float m_maxY = 0.0f;
    float m_advance = 0.0f;
    uint32_t m_outlinePointCount = 0;
    uint32_t m_vertexCount = 0;        // 3 x outline points
    uint32_t m_frontTriangleCount = 0; // the outline's tessellation
    uint32_t m_triangleCount = 0;      // 2 x front + 4 x boundary edges
    uint32_t m_wingedEdgeCount = 0;

    std::vector<FontVertexRecord> m_vertices;
    std::vector<FontVertexRecord> m_bevel;
    std::vector<uint32_t> m_indices; // 3 per triangle: front, back, then 4 per boundary edge
    std::vector<FontWingedEdgeRecord> m_wingedEdges;
    // Per vertex, the glyph-local triangles that use it (every triangle corner once).
    std::vector<uint32_t> m_vertexPolygonOffsets; // per vertex: first entry within the glyph
    std::vector<uint32_t> m_vertexPolygonCounts;
    std::vector<uint32_t> m_vertexPolygonIndices; // 3 x triangle count entries
};

// The contents of the nine font buffers and the glyph atlas, over all glyphs in glyph-list
// order. The generator uploads them; m_version grows by one each time they are rebuilt.
struct FontGpuData {
    std::vector<FontVertexRecord> m_vertices;              // "FONTVERTEXBUFFER"
    std::vector<FontVertexRecord> m_bevel;                 // "FONTBEVELBUFFER"
    std::vector<uint32_t> m_indices;                       // "FONTINDEXBUFFER"
    std::vector<FontWingedEdgeRecord> m_wingedEdges;       // "FONTWINGEDEDGEBUFFER"
    std::vector<FontOffsetCountRecord> m_offsetCounts;     // "FONTOFFSETCOUNTBUFFER"
    std::vector<FontVertexPolygonRecord> m_vertexPolygons; // "FONVERTEXPOLYGONTOFFSETCOUNTBUFFER"
    std::vector<uint32_t> m_vertexPolygonIndices;          // "FONTVERTEXPOLYGONINDEXBUFFER"
    std::vector<FontFloat4Record> m_bitmapPositions;       // "FONTBITMAPPOSBUFFER"
    std::vector<FontFloat4Record> m_bitmapUVs;             // "FONTBITMAPUVBUFFER"
    // The atlas: 8-bit RGBA, the coverage in all four channels, row 0 on top.
    uint32_t m_atlasWidth = 0;
    uint32_t m_atlasHeight = 0;
    std::vector<uint8_t> m_atlasPixels;
    uint64_t m_version = 0;
};

// A place for the layer that uploads FontGpuData to keep its GPU objects with the font. It
// is destroyed with the font.
class FontGpuCache {
public:
    virtual ~FontGpuCache();
};

class Font {
public:
    // A font whose character height is pointSize x 64 x sizeFactor glyph units, holding
    // the built-in set of characters 0..127, its GPU data built.
    Font(int32_t pointSize, float sizeFactor);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The number of built-in characters every font starts with.
    static constexpr uint32_t kBuiltInCharacterCount = 128;
    // Width in pixels of a glyph's cell in the atlas is derived from the glyph's bounds;
    // the atlas keeps one texel of padding around each cell.
    static constexpr uint32_t kAtlasPadding = 1;

    // Adds the text's characters that have no glyph yet, then rebuilds the GPU data when
    // any was added.
    void EnsureCharacters(const std::wstring& text);

    // The glyph of a character, or null. With build set, a character without a glyph is
    // added (and the GPU data rebuilt).
    const FontGlyph* GetGlyph(uint32_t character, bool build = false);
    const FontGlyph* GetGlyph(uint32_t character) const;
    // The index of the character's glyph in the glyph list; ~0u when it has none.
    uint32_t GetGlyphIndex(uint32_t character) const;
    // The index of a glyph of this font's list.
    uint32_t IndexOf(const FontGlyph& glyph) const { return static_cast<uint32_t>(&glyph - m_glyphs.data()); }
    uint32_t GetGlyphCount() const { return static_cast<uint32_t>(m_glyphs.size()); }
    const FontGlyph& GetGlyphAt(uint32_t index) const { return m_glyphs[index]; }

    // Kerning vectors (glyph units) of the pair table and the optical table: (0, 0) here.
    void GetKerning(uint32_t previous, uint32_t character, float& x, float& y) const;
    void GetOpticalKerning(uint32_t previous, uint32_t character, float& x, float& y) const;

    // Builds the nine buffers and the atlas over all glyphs, in glyph-list order.
    void BuildGpuBuffers();
    const FontGpuData& GetGpuData() const { return m_gpuData; }

    // The upload of the GPU data, owned by the font (null until set).
    FontGpuCache* GetGpuCache() const { return m_gpuCache; }
    void SetGpuCache(FontGpuCache* cache);

    int32_t GetPointSize() const { return m_pointSize; }
    float GetSizeFactor() const { return m_sizeFactor; }
    // Character height in glyph units.
    float GetHeight() const { return m_height; }

    // Makes the glyph of a character from the synthetic metrics at a character height.
    static FontGlyph MakeGlyph(uint32_t character, float height);

private:
    void AddGlyph(uint32_t character);

    int32_t m_pointSize;
    float m_sizeFactor;
    float m_height;
    std::vector<FontGlyph> m_glyphs;
    std::unordered_map<uint32_t, uint32_t> m_glyphIndices;
    FontGpuData m_gpuData;
    FontGpuCache* m_gpuCache = nullptr;
};

} // namespace Orvane::Core

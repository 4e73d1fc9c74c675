// The text generator effect's kernels, run on hand-built glyph meshes and character records
// and compared with CPU versions of their arithmetic.
#include "FwdGpuTest.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderSharedStructures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TextGeneratorShaderTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;

struct F2 {
    float x = 0, y = 0;
};
struct F3 {
    float x = 0, y = 0, z = 0;
};
struct F4 {
    float x = 0, y = 0, z = 0, w = 0;
};
struct U2 {
    uint32_t a = 0, b = 0;
};
struct U4 {
    uint32_t a = 0, b = 0, c = 0, d = 0;
};

// The character record the layout writes (48 bytes).
struct Character {
    uint32_t glyph = 0;
    float x = 0, y = 0;
    uint32_t firstVertex = 0, firstTriangle = 0;
    float characterIndex = 0, wordIndex = 0, width = 0;
    uint32_t firstFront = 0, firstBackSide = 0, firstEdge = 0, word = 0;
};
static_assert(sizeof(Character) == 48);

using Clone = Fwd::CloneInstance;

// ---- a small font: box glyphs built the way the font builds its meshes -------------------

struct Glyph {
    float w = 0, h = 0;
    std::vector<F3> vertices, bevels;
    std::vector<std::array<uint32_t, 3>> triangles; // front, back, then 4 per boundary edge
    uint32_t front = 0;
    std::vector<U4> edges;
};

// A w x h box outline: three layers of its four corners (z 0, z 1, and z -0.01 with the
// bevel direction), 2 front and 2 reversed back triangles, two quads per boundary edge.
Glyph BoxGlyph(float w, float h)
{
    Glyph g;
    g.w = w;
    g.h = h;
    const F2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const F3 bevel[4] = {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 4; ++i) {
            g.vertices.push_back({corners[i].x, corners[i].y, layer == 1 ? 1.0f : (layer == 2 ? -0.01f : 0.0f)});
            g.bevels.push_back(layer == 2 ? bevel[i] : F3{});
        }
    g.triangles = {{8, 9, 10}, {8, 10, 11}, {6, 5, 4}, {7, 6, 4}};
    g.front = 2;
    for (uint32_t a = 0; a < 4; ++a) {
        const uint32_t b = (a + 1) % 4;
        g.triangles.push_back({a, b, b + 4});
        g.triangles.push_back({a, b + 4, a + 4});
        g.triangles.push_back({a + 8, b + 8, b});
        g.triangles.push_back({a + 8, b, a});
        g.edges.push_back({a + 8, b + 8, a, 100 + a});
    }
    return g;
}

struct FontBuffers {
    std::vector<float> vertices, bevels;
    std::vector<uint32_t> indices, offsetCounts, polygonIndices;
    std::vector<U4> edges;
    std::vector<U2> vertexPolygons;
    std::vector<F4> bitmapPos, bitmapUV;
};

FontBuffers BuildFont(const std::vector<Glyph>& glyphs)
{
    FontBuffers f;
    uint32_t vertex = 0, triangle = 0, edge = 0;
    for (const Glyph& g : glyphs) {
        f.offsetCounts.insert(f.offsetCounts.end(),
                              {vertex, static_cast<uint32_t>(g.vertices.size()), triangle,
                               g.front * 65536 + static_cast<uint32_t>(g.triangles.size()), edge,
                               static_cast<uint32_t>(g.edges.size())});
        for (size_t i = 0; i < g.vertices.size(); ++i) {
            f.vertices.insert(f.vertices.end(), {g.vertices[i].x, g.vertices[i].y, g.vertices[i].z});
            f.bevels.insert(f.bevels.end(), {g.bevels[i].x, g.bevels[i].y, g.bevels[i].z});
            // Glyph-local triangles touching the vertex.
            U2 list{static_cast<uint32_t>(f.polygonIndices.size()), 0};
            for (uint32_t t = 0; t < g.triangles.size(); ++t)
                for (uint32_t k : g.triangles[t])
                    if (k == i) {
                        f.polygonIndices.push_back(t);
                        ++list.b;
                    }
            f.vertexPolygons.push_back(list);
        }
        for (const auto& t : g.triangles)
            f.indices.insert(f.indices.end(), t.begin(), t.end());
        f.edges.insert(f.edges.end(), g.edges.begin(), g.edges.end());
        f.bitmapPos.push_back({-5.0f, -10.0f, g.w + 10.0f, g.h + 20.0f});
        f.bitmapUV.push_back({0.25f, 0.5f, 0.75f, 1.0f});
        vertex += static_cast<uint32_t>(g.vertices.size());
        triangle += static_cast<uint32_t>(g.triangles.size());
        edge += static_cast<uint32_t>(g.edges.size());
    }
    return f;
}

// Character records with the running sums the layout keeps.
std::vector<Character> Lay(const std::vector<Glyph>& glyphs, const std::vector<std::array<float, 3>>& placed)
{
    std::vector<Character> out;
    uint32_t v = 0, t = 0, front = 0, back = 0, e = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        const uint32_t gi = static_cast<uint32_t>(placed[i][0]);
        const Glyph& g = glyphs[gi];
        Character c;
        c.glyph = gi;
        c.x = placed[i][1];
        c.y = placed[i][2];
        c.firstVertex = v;
        c.firstTriangle = t;
        c.characterIndex = static_cast<float>(i);
        c.wordIndex = static_cast<float>(i / 2);
        c.width = g.w;
        c.firstFront = front;
        c.firstBackSide = back;
        c.firstEdge = e;
        c.word = static_cast<uint32_t>(i / 2);
        out.push_back(c);
        v += static_cast<uint32_t>(g.vertices.size());
        t += static_cast<uint32_t>(g.triangles.size());
        front += g.front;
        back += static_cast<uint32_t>(g.triangles.size()) - g.front;
        e += static_cast<uint32_t>(g.edges.size());
    }
    return out;
}

// ---- the CPU placement of a glyph point ------------------------------------------------------

struct Placement {
    float sizeScale = 1.0f, extrude = 1.0f, circularRadius = 0.0f;
    int circular = 0, axis = 2;
};

F3 Place(const Character& ch, F3 f, const Placement& p, F2* uv = nullptr)
{
    float px = p.circular ? (f.x - ch.width * 0.5f) / 64.0f : (ch.x + f.x) / 64.0f;
    float py = p.circular ? f.y / 64.0f : (ch.y + f.y) / 64.0f;
    px *= p.sizeScale;
    py *= p.sizeScale;
    const float d = f.z * p.extrude;
    if (p.circular) {
        const float r = std::max(ch.y * p.sizeScale / 64.0f + p.circularRadius, 0.001f);
        const float q = -((ch.x + ch.width * 0.5f) * p.sizeScale / 64.0f) / r;
        const float s = std::sin(q), c = std::cos(q);
        const float x = px * c - py * s - r * s;
        const float y = px * s + py * c + r * c;
        px = x;
        py = y;
    }
    if (uv)
        *uv = {px, py};
    if (p.axis == 0)
        return {-d, py, px};
    if (p.axis == 1)
        return {px, -d, py};
    return {px, py, d};
}

// ---- GPU buffers of the test --------------------------------------------------------------------

class Buffer {
public:
    template <typename T>
    explicit Buffer(const std::vector<T>& data, bool writable = false) : m_buffer(new D3D11::StructuredBuffer())
    {
        EXPECT_TRUE(m_buffer->Create(static_cast<uint32_t>(data.size()), sizeof(T), false, writable, data.data()));
    }
    // A zero-filled writable buffer of count elements of stride bytes (counter kind on request).
    Buffer(uint32_t count, uint32_t stride, bool counter = false) : m_buffer(new D3D11::StructuredBuffer())
    {
        if (counter) {
            EXPECT_TRUE(m_buffer->CreateAppendCounterBuffer(count, stride, true));
            m_buffer->ClearUAV(0);
            m_buffer->ResetCounter();
        } else {
            std::vector<uint8_t> zero(static_cast<size_t>(count) * stride);
            EXPECT_TRUE(m_buffer->Create(count, stride, false, true, zero.data()));
        }
    }
    ~Buffer() { m_buffer->Release(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    D3D11::StructuredBuffer* get() const { return m_buffer; }

    template <typename T>
    std::vector<T> Read() const
    {
        const std::vector<uint8_t> bytes = Orvane::Test::FwdGpuTest::ReadBuffer(*m_buffer);
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }

private:
    D3D11::StructuredBuffer* m_buffer;
};

class TextGeneratorShaderTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateBuiltInEffect("TextGeneratorShader", *m_effect));
    }
    void TearDown() override
    {
        m_font.clear();
        if (m_effect)
            m_effect->Release();
        FwdGpuTest::TearDown();
    }

    Fwd::BaseShader& E() { return *m_effect; }
    void Bind(const char* semantic, const Buffer& buffer) { E().SetBySemantic(semantic, buffer.get()); }
    void BindRW(const char* semantic, const Buffer& buffer) { E().SetBySemantic(semantic, buffer.get()->GetUAV()); }
    void SetFloat(const char* semantic, float value)
    {
        if (D3D11::ShaderParam* param = E().GetParameterBySemantic(semantic))
            param->SetFloat(value);
        else
            ADD_FAILURE() << semantic;
    }
    void SetUInt(const char* semantic, uint32_t value) { E().SetBySemantic(semantic, value); }
    void SetInt(const char* semantic, int32_t value) { E().SetBySemantic(semantic, value); }

    void Run(const char* technique, uint32_t groups)
    {
        Fwd::RenderContext context;
        Run(technique, groups, context);
    }
    void Run(const char* technique, uint32_t groups, Fwd::RenderContext& context)
    {
        D3D11::ShaderTechnique* t = E().GetTechniqueByName(technique);
        ASSERT_NE(t, nullptr) << technique;
        ASSERT_TRUE(E().SelectTechnique(t));
        E().DispatchCompute(context, groups, 1, 1);
    }

    // Binds a font's nine buffers (kept by the fixture).
    void BindFont(const FontBuffers& f)
    {
        m_font.clear();
        auto add = [&](const char* semantic, auto& data) {
            m_font.push_back(std::make_unique<Buffer>(data));
            Bind(semantic, *m_font.back());
        };
        add("FONTVERTEXBUFFER", f.vertices);
        add("FONTBEVELBUFFER", f.bevels);
        add("FONTINDEXBUFFER", f.indices);
        add("FONTWINGEDEDGEBUFFER", f.edges);
        add("FONTOFFSETCOUNTBUFFER", f.offsetCounts);
        add("FONVERTEXPOLYGONTOFFSETCOUNTBUFFER", f.vertexPolygons);
        add("FONTVERTEXPOLYGONINDEXBUFFER", f.polygonIndices);
        add("FONTBITMAPPOSBUFFER", f.bitmapPos);
        add("FONTBITMAPUVBUFFER", f.bitmapUV);
    }

    void SetPlacement(const Placement& p)
    {
        SetFloat("SIZESCALE", p.sizeScale);
        SetFloat("EXTRUDEAMOUNT", p.extrude);
        SetFloat("CIRCULARRADIUS", p.circularRadius);
        SetInt("CIRCULAR", p.circular);
        SetInt("AXIS", p.axis);
    }

    Fwd::BaseShader* m_effect = nullptr;
    std::vector<std::unique_ptr<Buffer>> m_font;
};

TEST_F(TextGeneratorShaderTest, HasEveryTechnique)
{
    for (const char* name :
         {"GenerateClones", "GenerateClonesCloneBuffer", "GetGeometryCounts", "GetGeometryCountsClones",
          "GetGeometryOffsetsClones", "GenerateGeometry", "GenerateGeometryCloneEffectors", "GenerateGeometryIndices",
          "GenerateGeometryIndicesClones", "GenerateBitmapGeometry", "GenerateBitmapGeometryCloneEffectors",
          "AssignWordChunkPositions", "GenerateNormalsPass0", "GenerateNormalsPass1"})
        EXPECT_NE(E().GetTechniqueByName(name), nullptr) << name;
}


// ---- the mesh of a small text -------------------------------------------------------------------

// Two box glyphs and three characters: glyph 0, glyph 1 beside it, glyph 0 a line below.
struct SmallText {
    std::vector<Glyph> glyphs{BoxGlyph(100, 200), BoxGlyph(60, 120)};
    std::vector<Character> characters = Lay(glyphs, {{{0, 10, 0}}, {{1, 150, 0}}, {{0, 0, -300}}});
    uint32_t vertices = 0, triangles = 0, front = 0, edges = 0;
    SmallText()
    {
        for (const Character& c : characters) {
            const Glyph& g = glyphs[c.glyph];
            vertices += static_cast<uint32_t>(g.vertices.size());
            triangles += static_cast<uint32_t>(g.triangles.size());
            front += g.front;
            edges += static_cast<uint32_t>(g.edges.size());
        }
    }
};

// The output buffers of the geometry passes, sized for `copies` copies of the text.
struct Outputs {
    Outputs(const SmallText& t, uint32_t copies = 1)
        : positions(t.vertices * copies, 16), previous(t.vertices * copies, 16), uvs(t.vertices * copies, 8),
          colours(t.vertices * copies, 4), vertexPolygons(t.vertices * copies, 8),
          vertexPolygonIndices(3 * t.triangles * copies, 4), chunkIds(t.vertices * copies, 4),
          chunks(static_cast<uint32_t>(t.characters.size()), 16), indices(3 * t.triangles * copies, 4),
          polygons(t.triangles * copies, 8), materials(t.triangles * copies, 4), indexUVs(3 * t.triangles * copies, 8),
          edges(t.edges, 16), lines(2 * t.edges, 4), vertexCount(4, 4), polygonCount(4, 4), counts(4, 4), offsets(4, 4)
    {
    }
    Buffer positions, previous, uvs, colours, vertexPolygons, vertexPolygonIndices, chunkIds, chunks, indices, polygons,
        materials, indexUVs, edges, lines, vertexCount, polygonCount, counts, offsets;
};

class TextGeometryTest : public TextGeneratorShaderTest {
protected:
    void TearDown() override
    {
        m_characters.reset();
        m_words.reset();
        TextGeneratorShaderTest::TearDown();
    }
    void BindText(const SmallText& t, const std::vector<uint32_t>& wordRecords = {0, 2, 2, 1})
    {
        BindFont(BuildFont(t.glyphs));
        m_characters = std::make_unique<Buffer>(t.characters);
        m_words = std::make_unique<Buffer>(wordRecords);
        Bind("CHARACTERBUFFER", *m_characters);
        Bind("WORDOFFSETCOUNTBUFFER", *m_words);
        SetUInt("NUMCHARACTERS", static_cast<uint32_t>(t.characters.size()));
        SetUInt("NUMWORDS", static_cast<uint32_t>(wordRecords.size() / 2));
        SetUInt("TOTALNUMVERTICES", t.vertices);
        SetUInt("TOTALNUMFACES", t.triangles);
        SetUInt("TOTALNUMFRONTFACES", t.front);
        SetUInt("TOTALNUMEXTRUDEDFACES", t.triangles - t.front);
    }
    void BindOutputs(const Outputs& o)
    {
        BindRW("RWPOSITIONBUFFER", o.positions);
        BindRW("RWUVBUFFER", o.uvs);
        BindRW("RWCOLOURBUFFER", o.colours);
        BindRW("RWVERTEXPOLYGONBUFFER", o.vertexPolygons);
        BindRW("RWVERTEXPOLYGONINDEXBUFFER", o.vertexPolygonIndices);
        BindRW("RWVERTEXCHUNKIDBUFFER", o.chunkIds);
        BindRW("RWCHUNKPOSITIONBUFFER", o.chunks);
        BindRW("RWINDEXBUFFER", o.indices);
        BindRW("RWPOLYGONOFFSETCOUNTBUFFER", o.polygons);
        BindRW("RWPOLYGONMATERIALINDEXBUFFER", o.materials);
        BindRW("RWINDEXUVBUFFER", o.indexUVs);
        BindRW("RWWINGEDEDGEBUFFER", o.edges);
        BindRW("RWLINEINDEXBUFFER", o.lines);
        BindRW("RWVERTEXCOUNTBUFFER", o.vertexCount);
        BindRW("RWPOLYGONCOUNTBUFFER", o.polygonCount);
        BindRW("RWGEOMETRYCOUNTSBUFFER", o.counts);
        BindRW("RWGEOMETRYOFFSETSBUFFER", o.offsets);
    }
    // Counts, geometry, then indices, as the generation runs them.
    void Generate(const SmallText& t, const Outputs& o)
    {
        const uint32_t f = static_cast<uint32_t>(t.characters.size());
        Run("GetGeometryCounts", 1);
        Bind("GEOMETRYCOUNTSBUFFER", o.counts);
        Run("GenerateGeometry", f);
        Bind("POSITIONBUFFER", o.positions);
        Bind("UVBUFFER", o.uvs);
        BindRW("RWUVBUFFER", o.indexUVs);
        Run("GenerateGeometryIndices", f);
    }

    std::unique_ptr<Buffer> m_characters, m_words;
};

void ExpectNear(F3 gpu, F3 cpu, const std::string& label)
{
    EXPECT_NEAR(gpu.x, cpu.x, 1e-4f * std::max(1.0f, std::fabs(cpu.x))) << label;
    EXPECT_NEAR(gpu.y, cpu.y, 1e-4f * std::max(1.0f, std::fabs(cpu.y))) << label;
    EXPECT_NEAR(gpu.z, cpu.z, 1e-4f * std::max(1.0f, std::fabs(cpu.z))) << label;
}

TEST_F(TextGeometryTest, PlacesEveryGlyphVertexByAxisAndCircle)
{
    const SmallText text;
    struct Case {
        const char* name;
        Placement placement;
    };
    const Case cases[] = {
        {"axis 2", {0.5f, 0.25f, 0.0f, 0, 2}},
        {"axis 0", {0.5f, 0.25f, 0.0f, 0, 0}},
        {"axis 1", {2.0f, 3.0f, 0.0f, 0, 1}},
        {"circular", {0.5f, 0.25f, 4.0f, 1, 2}},
    };
    for (const Case& c : cases) {
        BindText(text);
        const Outputs out(text);
        BindOutputs(out);
        SetPlacement(c.placement);
        Generate(text, out);
        const std::vector<F4> positions = out.positions.Read<F4>();
        const std::vector<F2> uvs = out.uvs.Read<F2>();
        for (const Character& ch : text.characters) {
            const Glyph& g = text.glyphs[ch.glyph];
            for (uint32_t i = 0; i < g.vertices.size(); ++i) {
                F2 uv;
                const F3 expected = Place(ch, g.vertices[i], c.placement, &uv);
                const F4& p = positions[ch.firstVertex + i];
                ExpectNear({p.x, p.y, p.z}, expected, std::string(c.name) + " vertex " + std::to_string(ch.firstVertex + i));
                EXPECT_EQ(p.w, 0.0f);
                EXPECT_NEAR(uvs[ch.firstVertex + i].x, uv.x, 1e-4f) << c.name;
                EXPECT_NEAR(uvs[ch.firstVertex + i].y, uv.y, 1e-4f) << c.name;
            }
        }
        EXPECT_EQ(out.vertexCount.Read<uint32_t>()[0], text.vertices) << c.name;
    }
}

TEST_F(TextGeometryTest, BackAndSideTrianglesFollowAllFrontTriangles)
{
    const SmallText text;
    BindText(text);
    const Outputs out(text);
    BindOutputs(out);
    SetPlacement({});
    Generate(text, out);

    const std::vector<uint32_t> counts = out.counts.Read<uint32_t>();
    EXPECT_EQ(counts[0], 3 * text.front);
    EXPECT_EQ(counts[1], 3 * (text.triangles - text.front));
    EXPECT_EQ(out.offsets.Read<uint32_t>()[1], 3 * text.front);
    EXPECT_EQ(out.polygonCount.Read<uint32_t>()[0], text.triangles);

    const std::vector<uint32_t> indices = out.indices.Read<uint32_t>();
    const std::vector<U2> polygons = out.polygons.Read<U2>();
    const std::vector<uint32_t> materials = out.materials.Read<uint32_t>();
    const std::vector<F2> uvs = out.uvs.Read<F2>();
    const std::vector<F2> indexUVs = out.indexUVs.Read<F2>();
    std::vector<int> written(text.triangles, 0);
    for (const Character& ch : text.characters) {
        const Glyph& g = text.glyphs[ch.glyph];
        for (uint32_t j = 0; j < g.triangles.size(); ++j) {
            const bool front = j < g.front;
            const uint32_t o = front ? ch.firstFront + j : text.front + ch.firstBackSide + j - g.front;
            ASSERT_LT(o, text.triangles);
            ++written[o];
            // The font's winding reversed.
            EXPECT_EQ(indices[3 * o], g.triangles[j][2] + ch.firstVertex);
            EXPECT_EQ(indices[3 * o + 1], g.triangles[j][1] + ch.firstVertex);
            EXPECT_EQ(indices[3 * o + 2], g.triangles[j][0] + ch.firstVertex);
            EXPECT_EQ(polygons[o].a, 3 * o);
            EXPECT_EQ(polygons[o].b, 3u);
            EXPECT_EQ(materials[o], front ? 0u : 1u);
            EXPECT_EQ(indexUVs[3 * o].x, uvs[indices[3 * o]].x);
            EXPECT_EQ(indexUVs[3 * o + 2].y, uvs[indices[3 * o + 2]].y);
        }
    }
    EXPECT_EQ(std::count(written.begin(), written.end(), 1), static_cast<long>(text.triangles));
    // Every front index comes before every back or side index.
    for (uint32_t o = 0; o < text.front; ++o)
        EXPECT_EQ(materials[o], 0u) << o;

    // Winged edges and lines: the font's, moved to the character's vertices.
    const std::vector<U4> edges = out.edges.Read<U4>();
    const std::vector<uint32_t> lines = out.lines.Read<uint32_t>();
    for (const Character& ch : text.characters) {
        const Glyph& g = text.glyphs[ch.glyph];
        for (uint32_t e = 0; e < g.edges.size(); ++e) {
            const U4& w = edges[ch.firstEdge + e];
            EXPECT_EQ(w.a, g.edges[e].a + ch.firstVertex);
            EXPECT_EQ(w.d, g.edges[e].d + ch.firstVertex);
            EXPECT_EQ(lines[2 * (ch.firstEdge + e)], w.a);
            EXPECT_EQ(lines[2 * (ch.firstEdge + e) + 1], w.b);
        }
    }
    // Vertex polygon lists: the font's lists moved to the character's first triangle.
    const std::vector<U2> lists = out.vertexPolygons.Read<U2>();
    const std::vector<uint32_t> entries = out.vertexPolygonIndices.Read<uint32_t>();
    const FontBuffers font = BuildFont(text.glyphs);
    for (const Character& ch : text.characters) {
        const uint32_t fv = font.offsetCounts[6 * ch.glyph], ft = font.offsetCounts[6 * ch.glyph + 2];
        for (uint32_t i = 0; i < text.glyphs[ch.glyph].vertices.size(); ++i) {
            const U2 source = font.vertexPolygons[fv + i];
            const U2 list = lists[ch.firstVertex + i];
            EXPECT_EQ(list.a, source.a - 3 * ft + 3 * ch.firstTriangle);
            ASSERT_EQ(list.b, source.b);
            for (uint32_t k = 0; k < list.b; ++k)
                EXPECT_EQ(entries[list.a + k], font.polygonIndices[source.a + k] + ch.firstTriangle);
        }
    }
}

TEST_F(TextGeometryTest, WriteOnAlphaOfCharactersAndWords)
{
    const SmallText text; // character indices 0, 1, 2; word indices 0, 0, 1
    struct Case {
        int mode;
        float on, off, fadeRate;
        uint32_t alpha[3];
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, 1.0f, {255, 255, 255}},
        {2, 1.5f, -1.0f, 1.0f, {255, 127, 0}},
        {1, 0.5f, -1.0f, 1.0f, {127, 127, 0}},
        {2, 10.0f, 0.5f, 2.0f, {0, 255, 255}},
        {2, 0.0f, 0.0f, 0.0f, {255, 255, 255}}, // no fade: all shown
    };
    for (const Case& c : cases) {
        BindText(text);
        const Outputs out(text);
        BindOutputs(out);
        SetPlacement({});
        SetInt("WRITEONOFFMODE", c.mode);
        SetFloat("TEXTWRITEONTIME", c.on);
        SetFloat("TEXTWRITEOFFTIME", c.off);
        SetFloat("TEXTWRITEFADETIME", c.fadeRate);
        Generate(text, out);
        const std::vector<uint32_t> colours = out.colours.Read<uint32_t>();
        for (size_t i = 0; i < text.characters.size(); ++i) {
            const uint32_t colour = colours[text.characters[i].firstVertex];
            EXPECT_EQ(colour >> 24, c.alpha[i]) << "mode " << c.mode << " character " << i;
            EXPECT_EQ(colour & 0xFFFFFFu, 0xFFFFFFu);
        }
    }
}

TEST_F(TextGeometryTest, ChunksAreCharacterBoxCentresAndWordCentres)
{
    const SmallText text;
    BindText(text); // words: characters 0-1, character 2
    const Outputs out(text);
    BindOutputs(out);
    SetPlacement({1.0f, 1.0f, 0.0f, 0, 2});
    SetUInt("GENERATECHUNKS", 1);
    Generate(text, out);
    std::vector<F4> chunks = out.chunks.Read<F4>();
    const std::vector<uint32_t> ids = out.chunkIds.Read<uint32_t>();
    std::vector<F3> centres;
    for (uint32_t c = 0; c < text.characters.size(); ++c) {
        const Character& ch = text.characters[c];
        const Glyph& g = text.glyphs[ch.glyph];
        // The box over all three layers: z from -0.01 to 1.
        const F3 lo = Place(ch, {0, 0, -0.01f}, {}), hi = Place(ch, {g.w, g.h, 1.0f}, {});
        centres.push_back({(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f});
        ExpectNear({chunks[c].x, chunks[c].y, chunks[c].z}, centres.back(), "chunk " + std::to_string(c));
        EXPECT_EQ(chunks[c].w, 1.0f);
        EXPECT_EQ(ids[ch.firstVertex + 5], c);
    }
    Run("AssignWordChunkPositions", 1);
    chunks = out.chunks.Read<F4>();
    const F3 word0{(centres[0].x + centres[1].x) * 0.5f, (centres[0].y + centres[1].y) * 0.5f,
                   (centres[0].z + centres[1].z) * 0.5f};
    ExpectNear({chunks[0].x, chunks[0].y, chunks[0].z}, word0, "word 0, character 0");
    ExpectNear({chunks[1].x, chunks[1].y, chunks[1].z}, word0, "word 0, character 1");
    ExpectNear({chunks[2].x, chunks[2].y, chunks[2].z}, centres[2], "word 1");
}


// ---- clones --------------------------------------------------------------------------------------

uint32_t Counter(const Buffer& counted)
{
    const Buffer count(4, 4);
    counted.get()->CopyCounterTo(count.get());
    return count.Read<uint32_t>()[0];
}

TEST_F(TextGeometryTest, CharacterClonesStayWithinTheCloneBufferAndPlaceTheirCharacter)
{
    const SmallText text;
    const Placement placement{0.5f, 0.25f, 0.0f, 0, 2};
    // A buffer for two of the three characters: the third is not written, the count stops at 2.
    {
        BindText(text);
        SetPlacement(placement);
        const Buffer clones(2, sizeof(Clone), true);
        BindRW("RWCLONEBUFFER", clones);
        Run("GenerateClones", 1);
        EXPECT_EQ(Counter(clones), 2u);
    }
    BindText(text);
    SetPlacement(placement);
    const Buffer clones(3, sizeof(Clone), true);
    BindRW("RWCLONEBUFFER", clones);
    Run("GenerateClones", 1);
    ASSERT_EQ(Counter(clones), 3u);
    const std::vector<Clone> records = clones.Read<Clone>();
    for (uint32_t c = 0; c < 3; ++c) {
        const Character& ch = text.characters[c];
        const Glyph& g = text.glyphs[ch.glyph];
        const F3 centre = Place(ch, {g.w * 0.5f, g.h * 0.5f, 0.5f}, placement);
        ExpectNear({records[c].m_position[0], records[c].m_position[1], records[c].m_position[2]}, centre,
                   "clone " + std::to_string(c));
        EXPECT_EQ(records[c].m_index, c);
        EXPECT_EQ(records[c].m_rotQuat[3], 1.0f);
    }
    // Unmoved clones leave every character where the plain pass puts it.
    const Outputs out(text);
    BindOutputs(out);
    BindRW("RWPREVIOUSPOSITIONBUFFER", out.previous);
    Bind("CLONEBUFFER", clones);
    Run("GetGeometryCounts", 1);
    Run("GenerateGeometryCloneEffectors", 3);
    const std::vector<F4> p = out.positions.Read<F4>();
    for (const Character& ch : text.characters) {
        const Glyph& g = text.glyphs[ch.glyph];
        for (uint32_t i = 0; i < g.vertices.size(); ++i)
            ExpectNear({p[ch.firstVertex + i].x, p[ch.firstVertex + i].y, p[ch.firstVertex + i].z},
                       Place(ch, g.vertices[i], placement), "vertex " + std::to_string(ch.firstVertex + i));
    }
    EXPECT_EQ(out.vertexCount.Read<uint32_t>()[0], text.vertices);
}

TEST_F(TextGeometryTest, ClonesOfAClonerStayWithinTheCloneBufferAndCountCopiesPerWord)
{
    const SmallText text; // 3 characters, 2 word records
    BindText(text);
    SetPlacement({});
    Fwd::RenderContext context;
    std::vector<float> matrices(16 * 10, 0.0f);
    for (uint32_t i = 0; i < 10; ++i)
        matrices[16 * i] = matrices[16 * i + 5] = matrices[16 * i + 10] = matrices[16 * i + 15] = 1.0f;
    const Buffer transforms(matrices);
    const Buffer count(std::vector<uint32_t>{10, 0, 0, 0});
    context.m_cloneInstanceData.m_buffers[Fwd::CloneInstanceData::kTransforms] = transforms.get();
    Bind("CLONECOUNTBUFFER", count);
    SetInt("USECLONESTOTEXT", 1);
    // Ten clones into a buffer of six: six are written and counted.
    const Buffer clones(6, sizeof(Clone), true);
    BindRW("RWCLONEBUFFER", clones);
    Run("GenerateClonesCloneBuffer", 1, context);
    EXPECT_EQ(Counter(clones), 6u);
    context.m_cloneInstanceData.m_buffers[Fwd::CloneInstanceData::kTransforms] = nullptr;

    // Ten clones over two words: five copies of the text, so five times its index counts.
    const Outputs out(text, 5);
    BindOutputs(out);
    Run("GetGeometryCountsClones", 1);
    Run("GetGeometryOffsetsClones", 1);
    const std::vector<uint32_t> counts = out.counts.Read<uint32_t>();
    EXPECT_EQ(counts[0], 5 * 3 * text.front);
    EXPECT_EQ(counts[1], 5 * 3 * (text.triangles - text.front));
    EXPECT_EQ(out.offsets.Read<uint32_t>()[1], counts[0]);
}

// ---- normals -----------------------------------------------------------------------------------

// The CPU version of the two normal passes: area-weighted means of 8-bit triangle normals.
std::vector<F3> ReferenceNormals(const std::vector<F4>& p, const std::vector<uint32_t>& indices)
{
    std::vector<std::array<uint32_t, 4>> sums(p.size(), {0, 0, 0, 0});
    auto sub = [](F4 a, F4 b) { return F3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto cross = [](F3 a, F3 b) { return F3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    auto length = [](F3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); };
    auto normalize = [&](F3 a) {
        const float l = length(a);
        return F3{a.x / l, a.y / l, a.z / l};
    };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        const F3 bc = sub(p[ib], p[ic]), ac = sub(p[ia], p[ic]);
        if (length(bc) == 0.0f || length(ac) == 0.0f)
            continue;
        const F3 m = cross(normalize(ac), normalize(bc));
        if (length(m) == 0.0f)
            continue; // a straight triangle adds nothing
        const F3 n = normalize(m);
        const uint32_t q[3] = {static_cast<uint32_t>((0.5f * n.x + 0.5f) * 255.0f),
                               static_cast<uint32_t>((0.5f * n.y + 0.5f) * 255.0f),
                               static_cast<uint32_t>((0.5f * n.z + 0.5f) * 255.0f)};
        const uint32_t w = 1 + static_cast<uint32_t>(1000.0f * length(cross(bc, ac)));
        for (uint32_t v : {ia, ib, ic}) {
            for (int k = 0; k < 3; ++k)
                sums[v][k] += q[k] * w;
            sums[v][3] += w;
        }
    }
    std::vector<F3> out;
    for (const auto& s : sums) {
        if (s[3] == 0) {
            out.push_back({});
            continue;
        }
        const F3 n{static_cast<float>(s[0]) / static_cast<float>(s[3]) * 2.0f / 255.0f - 1.0f,
                   static_cast<float>(s[1]) / static_cast<float>(s[3]) * 2.0f / 255.0f - 1.0f,
                   static_cast<float>(s[2]) / static_cast<float>(s[3]) * 2.0f / 255.0f - 1.0f};
        out.push_back(normalize(n));
    }
    return out;
}

TEST_F(TextGeneratorShaderTest, VertexNormalsAreAreaWeightedMeansOfQuantisedTriangleNormals)
{
    // A bent strip of unequal triangles, a straight triangle (two equal corners) and an unused
    // vertex.
    const std::vector<F4> positions = {{0, 0, 0, 0},    {1, 0, 0, 0},   {0, 1, 0, 0},     {1, 1, 0.5f, 0},
                                       {2, 0, 1, 0},    {2, 1, 1.5f, 0}, {0.3f, 0.2f, 0, 0}, {5, 5, 5, 0}};
    const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 3, 1, 4, 3, 3, 4, 5, 6, 6, 0};
    const Buffer positionBuffer(positions), indexBuffer(indices);
    const Buffer normals(static_cast<uint32_t>(positions.size()), 16), sums(static_cast<uint32_t>(positions.size()), 16);
    Bind("POSITIONBUFFER", positionBuffer);
    Bind("INDEXBUFFER", indexBuffer);
    BindRW("RWNORMALBUFFER", normals);
    BindRW("RWNORMALACCUMULATIONBUFFER", sums);
    Run("GenerateNormalsPass0", 1);
    Bind("NORMALACCUMULATIONBUFFER", sums);
    Run("GenerateNormalsPass1", 1);
    const std::vector<F4> gpu = normals.Read<F4>();
    const std::vector<F3> cpu = ReferenceNormals(positions, indices);
    for (size_t v = 0; v < positions.size(); ++v) {
        ExpectNear({gpu[v].x, gpu[v].y, gpu[v].z}, cpu[v], "normal " + std::to_string(v));
        EXPECT_EQ(gpu[v].w, 0.0f);
    }
    EXPECT_GT(cpu[3].z, -1.0f); // the reference did average something
}

} // namespace TextGeneratorShaderTests

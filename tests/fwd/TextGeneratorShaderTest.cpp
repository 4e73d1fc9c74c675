// The text generator effect's kernels, run on hand-built glyph meshes and character records
// and compared with CPU versions of their arithmetic.
#include "FwdGpuTest.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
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
        D3D11::ShaderTechnique* t = E().GetTechniqueByName(technique);
        ASSERT_NE(t, nullptr) << technique;
        ASSERT_TRUE(E().SelectTechnique(t));
        Fwd::RenderContext context;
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

} // namespace TextGeneratorShaderTests

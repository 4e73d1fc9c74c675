// The text node's geometry generation on the GPU: buffer sizes, bounds, the index order,
// normals, word copies for a parent cloner and the profiler section, read back from the
// buffers the generation leaves on the node.
#include "FwdGpuTest.h"
#include "platform/gpu/Context.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseMoEffectorNode.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/DeformState.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/TextNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TextNodeGenerateTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;

struct F4 {
    float x = 0, y = 0, z = 0, w = 0;
};

template <typename T>
std::vector<T> Read(const D3D11::StructuredBuffer* buffer)
{
    if (!buffer)
        return {};
    const std::vector<uint8_t> bytes = Orvane::Test::FwdGpuTest::ReadBuffer(*buffer);
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

void Set(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.Evaluate(0.0f);
}

uint32_t RoundUp(uint32_t n) { return (n + 1023) / 1024 * 1024; }

class TextNodeGenerateTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        const char bytes[] = "font";
        m_fontResource.SetData(bytes, sizeof(bytes));
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_manager->BeginFrame();
    }
    void TearDown() override
    {
        m_manager->RunPostRenderJobs(m_context);
        m_device->GetDeviceContext()->ClearState();
        m_context.m_cloneInstanceData.ReleaseBuffers();
        m_nodes.clear();
        m_fontResource.SetData(nullptr, 0); // the fonts and their GPU buffers go
        m_manager->BeginFrame();
        m_manager->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    Fwd::TextNode& MakeNode(const std::wstring& text, int32_t pointSize = 1)
    {
        m_nodes.push_back(std::make_unique<Fwd::TextNode>());
        Fwd::TextNode& node = *m_nodes.back();
        node.SetFontAndText(&m_fontResource, pointSize, 0, 1.0f, 0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, text);
        node.m_sizeScale = 1.0f;
        Set(node.GetExtrudeAmountEnvelope(), 0.5f);
        Set(node.GetWriteOnSpaceDurationEnvelope(), 1.0f);
        return node;
    }

    Core::Font& FontOf(const Fwd::TextNode& node)
    {
        return *m_fontResource.GetFont(node.m_pointSize, 0, 1.0f);
    }

    Core::FontResource m_fontResource;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::vector<std::unique_ptr<Fwd::TextNode>> m_nodes;
};

TEST_F(TextNodeGenerateTest, SizesAreRoundedUpTo1024AndAnEmptyWindowGeneratesNothing)
{
    Fwd::TextNode& node = MakeNode(L"HELLO");
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_positionBuffer, nullptr);
    uint32_t vertices = 0, triangles = 0, front = 0, edges = 0;
    for (wchar_t c : std::wstring(L"HELLO")) {
        const Core::FontGlyph* glyph = FontOf(node).GetGlyph(c);
        vertices += glyph->m_vertexCount;
        triangles += glyph->m_triangleCount;
        front += glyph->m_frontTriangleCount;
        edges += glyph->m_wingedEdgeCount;
    }
    EXPECT_EQ(node.m_positionBuffer->GetElementCount(), RoundUp(vertices));
    EXPECT_EQ(node.m_normalBuffer->GetElementCount(), RoundUp(vertices));
    EXPECT_EQ(node.m_indexBuffer->GetElementCount(), 3 * RoundUp(triangles));
    EXPECT_EQ(node.m_polygonOffsetCountBuffer->GetElementCount(), RoundUp(triangles));
    EXPECT_EQ(node.m_wingedEdgeBuffer->GetElementCount(), RoundUp(edges));
    EXPECT_EQ(node.GetGeometry()->m_primitiveCount, triangles);
    EXPECT_EQ(node.GetGeometry()->m_vertexCount, 3 * triangles);
    EXPECT_EQ(node.GetFrontGeometry()->m_primitiveCount, front);
    EXPECT_EQ(node.GetExtrudedGeometry()->m_primitiveCount, triangles - front);
    EXPECT_EQ(node.GetLineGeometry()->m_primitiveCount, edges);
    EXPECT_EQ(node.m_extrudedIndexStart, static_cast<int32_t>(3 * front));
    EXPECT_EQ(Read<uint32_t>(node.m_vertexCountBuffer)[0], vertices);
    EXPECT_EQ(Read<uint32_t>(node.m_polygonCountBuffer)[0], triangles);

    // A write-on window that holds no character: nothing is borrowed and the mesh is empty.
    node.m_writeOnOffMode = 2;
    Set(node.GetWriteOnTimeEnvelope(), -5.0f);
    Set(node.GetWriteOffTimeEnvelope(), -10.0f);
    node.GenerateTextGeometry(m_context, *m_manager);
    EXPECT_EQ(node.m_positionBuffer, nullptr);
    EXPECT_EQ(node.m_indexBuffer, nullptr);
    EXPECT_EQ(node.GetGeometry()->m_vertexCount, 0u);
    EXPECT_EQ(node.GetGeometry()->m_primitiveCount, 0u);
}

TEST_F(TextNodeGenerateTest, TextWithoutOutlinesStopsBeforeTheGpu)
{
    Fwd::TextNode& node = MakeNode(L"\t\t");
    node.GenerateTextGeometry(m_context, *m_manager);
    EXPECT_EQ(node.m_positionBuffer, nullptr);
    EXPECT_EQ(node.GetGeometry()->m_primitiveCount, 0u);
}

TEST_F(TextNodeGenerateTest, BoundsFollowTheAxisAndCircularBoundsAreSquare)
{
    struct Case {
        int32_t axis;
        int32_t circular;
        float sizeScale;
    };
    const Case cases[] = {{2, 0, 0.5f}, {0, 0, 0.5f}, {1, 0, 2.0f}, {2, 1, 0.5f}, {2, 1, 0.0f}};
    for (const Case& c : cases) {
        Fwd::TextNode& node = MakeNode(L"ab\ncd");
        node.m_axis = c.axis;
        node.m_circular = c.circular;
        node.m_circularRadius = 3.0f;
        node.m_sizeScale = c.sizeScale;
        node.GenerateTextGeometry(m_context, *m_manager);
        ASSERT_NE(node.m_positionBuffer, nullptr);
        const Fwd::BaseGeometry& g = *node.GetGeometry();
        const std::string label = "axis " + std::to_string(c.axis) + " circular " + std::to_string(c.circular) +
                                  " size scale " + std::to_string(c.sizeScale);

        // The layout's bounds, recomputed from the character records.
        Core::Font& font = FontOf(node);
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (const Fwd::TextCharacterRecord& r : node.GetCharacterRecords()) {
            if (r.m_glyphIndex >= font.GetGlyphCount() || r.m_glyphWidth == 0.0f)
                continue;
            const Core::FontGlyph& glyph = font.GetGlyphAt(r.m_glyphIndex);
            minX = std::min(minX, r.m_x + glyph.m_minX);
            maxX = std::max(maxX, r.m_x + glyph.m_maxX);
            minY = std::min(minY, r.m_y + glyph.m_minY);
            maxY = std::max(maxY, r.m_y + glyph.m_maxY);
        }
        if (c.circular) {
            const float r = c.sizeScale > 0.0f ? 3.0f / c.sizeScale * 64.0f + maxY : 3.0f / 0.0000001f * 64.0f + maxY;
            minX = minY = -r;
            maxX = maxY = r;
        }
        const float s = c.sizeScale;
        const float x0 = s * (minX - 100) / 64, y0 = s * (minY - 100) / 64, x1 = s * (maxX + 100) / 64,
                    y1 = s * (maxY + 100) / 64;
        std::array<float, 3> lo{x0, y0, 0.0f}, hi{x1, y1, 0.5f};
        if (c.axis == 0) {
            lo = {-0.0f, y0, x0};
            hi = {-0.5f, y1, x1};
        } else if (c.axis == 1) {
            lo = {x0, -0.0f, y0};
            hi = {x1, -0.5f, y1};
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(g.m_boundsMin[k]) && std::isfinite(g.m_boundsMax[k])) << label;
            EXPECT_NEAR(g.m_boundsMin[k], lo[k], 1e-3f * std::max(1.0f, std::fabs(lo[k]))) << label << " min " << k;
            EXPECT_NEAR(g.m_boundsMax[k], hi[k], 1e-3f * std::max(1.0f, std::fabs(hi[k]))) << label << " max " << k;
            EXPECT_EQ(node.GetLineGeometry()->m_boundsMax[k], g.m_boundsMax[k]);
        }
        if (c.axis != 2)
            EXPECT_TRUE(std::signbit(g.m_boundsMin[c.axis])) << label << ": the extrusion starts at -0";
        if (c.circular)
            EXPECT_EQ(g.m_boundsMax[0] - g.m_boundsMin[0], g.m_boundsMax[1] - g.m_boundsMin[1]) << label;
        m_nodes.clear();
    }
}

TEST_F(TextNodeGenerateTest, GlyphQuadsSizeFourVerticesTwoTrianglesAndFourEdgesPerCharacter)
{
    Fwd::TextNode& node = MakeNode(L"HELLO");
    node.m_geometryType = 1;
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_positionBuffer, nullptr);
    const uint32_t f = 5;
    EXPECT_EQ(node.m_positionBuffer->GetElementCount(), RoundUp(4 * f));
    EXPECT_EQ(node.m_indexBuffer->GetElementCount(), 3 * RoundUp(2 * f));
    EXPECT_EQ(node.m_wingedEdgeBuffer->GetElementCount(), RoundUp(4 * f));
    EXPECT_EQ(node.GetFrontGeometry()->m_primitiveCount, 2 * f);
    EXPECT_EQ(node.GetLineGeometry()->m_primitiveCount, 4 * f);
    EXPECT_EQ(Read<uint32_t>(node.m_vertexCountBuffer)[0], 4 * f);
    EXPECT_EQ(Read<uint32_t>(node.m_polygonCountBuffer)[0], 2 * f);
    EXPECT_EQ(Read<uint32_t>(node.m_geometryCountsBuffer)[0], 6 * f);
    // The quad of the first character spans its glyph's atlas box, placed like its glyph.
    Core::Font& font = FontOf(node);
    const Fwd::TextCharacterRecord& r = node.GetCharacterRecords()[0];
    const Core::FontFloat4Record box = font.GetGpuData().m_bitmapPositions[r.m_glyphIndex];
    const std::vector<F4> p = Read<F4>(node.m_positionBuffer);
    EXPECT_NEAR(p[0].x, (r.m_x + box.m_x) / 64.0f, 1e-4f);
    EXPECT_NEAR(p[0].y, (r.m_y + box.m_y) / 64.0f, 1e-4f);
    EXPECT_NEAR(p[2].x, (r.m_x + box.m_x + box.m_z) / 64.0f, 1e-4f);
    EXPECT_NEAR(p[2].y, (r.m_y + box.m_y + box.m_w) / 64.0f, 1e-4f);
}

TEST_F(TextNodeGenerateTest, BackAndSideTrianglesFollowAllFrontTrianglesAndNormalsMatchTheReference)
{
    Fwd::TextNode& node = MakeNode(L"HI\nO");
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_positionBuffer, nullptr);
    const uint32_t triangles = node.GetGeometry()->m_primitiveCount;
    const uint32_t front = node.GetFrontGeometry()->m_primitiveCount;
    const std::vector<uint32_t> materials = Read<uint32_t>(node.m_polygonMaterialIndexBuffer);
    for (uint32_t o = 0; o < triangles; ++o)
        ASSERT_EQ(materials[o], o < front ? 0u : 1u) << o;
    const std::vector<uint32_t> counts = Read<uint32_t>(node.m_geometryCountsBuffer);
    EXPECT_EQ(counts[0], 3 * front);
    EXPECT_EQ(counts[1], 3 * (triangles - front));

    // Vertex normals: area-weighted means of the 8-bit triangle normals.
    const std::vector<F4> p = Read<F4>(node.m_positionBuffer);
    std::vector<uint32_t> indices = Read<uint32_t>(node.m_indexBuffer);
    indices.resize(3 * triangles);
    std::vector<std::array<uint64_t, 4>> sums(p.size(), {0, 0, 0, 0});
    for (uint32_t t = 0; t < triangles; ++t) {
        const uint32_t ia = indices[3 * t], ib = indices[3 * t + 1], ic = indices[3 * t + 2];
        const float bc[3] = {p[ib].x - p[ic].x, p[ib].y - p[ic].y, p[ib].z - p[ic].z};
        const float ac[3] = {p[ia].x - p[ic].x, p[ia].y - p[ic].y, p[ia].z - p[ic].z};
        auto len = [](const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
        auto cross = [](const float* a, const float* b, float* out) {
            out[0] = a[1] * b[2] - a[2] * b[1];
            out[1] = a[2] * b[0] - a[0] * b[2];
            out[2] = a[0] * b[1] - a[1] * b[0];
        };
        if (len(bc) == 0.0f || len(ac) == 0.0f)
            continue;
        const float lac = len(ac), lbc = len(bc);
        const float na[3] = {ac[0] / lac, ac[1] / lac, ac[2] / lac}, nb[3] = {bc[0] / lbc, bc[1] / lbc, bc[2] / lbc};
        float n[3], area[3];
        cross(na, nb, n);
        if (len(n) == 0.0f)
            continue;
        const float ln = len(n);
        cross(bc, ac, area);
        const uint32_t w = 1 + static_cast<uint32_t>(1000.0f * len(area));
        for (uint32_t v : {ia, ib, ic}) {
            for (int k = 0; k < 3; ++k)
                sums[v][k] += static_cast<uint32_t>((0.5f * n[k] / ln + 0.5f) * 255.0f) * w;
            sums[v][3] += w;
        }
    }
    const std::vector<F4> normals = Read<F4>(node.m_normalBuffer);
    for (uint32_t v = 0; v < Read<uint32_t>(node.m_vertexCountBuffer)[0]; ++v) {
        if (sums[v][3] == 0)
            continue;
        float n[3];
        for (int k = 0; k < 3; ++k)
            n[k] = static_cast<float>(sums[v][k]) / static_cast<float>(sums[v][3]) * 2.0f / 255.0f - 1.0f;
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ASSERT_NEAR(normals[v].x, n[0] / l, 1e-4f) << v;
        ASSERT_NEAR(normals[v].y, n[1] / l, 1e-4f) << v;
        ASSERT_NEAR(normals[v].z, n[2] / l, 1e-4f) << v;
    }
}

// A parent cloner's clone set of `count` clones; clone i moves its word by (100 i, 0, 0)
// (the translation in the last column of the memory rows: shaders read buffer matrices by
// columns).
void MakeClones(Fwd::CloneInstanceData& clones, uint32_t count)
{
    clones.AllocateBuffers(count, false, false);
    D3D11::StructuredBuffer* transforms = clones.GetBuffer(Fwd::CloneInstanceData::kTransforms);
    D3D11::StructuredBuffer* counts = clones.GetBuffer(Fwd::CloneInstanceData::kCounts);
    ASSERT_NE(transforms, nullptr);
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(transforms->GetElementCount(), count);
    std::vector<float> matrices(16 * count, 0.0f);
    for (uint32_t i = 0; i < count; ++i) {
        float* m = &matrices[16 * i];
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        m[3] = 100.0f * static_cast<float>(i);
    }
    transforms->UploadData(matrices.data());
    std::vector<uint32_t> values(counts->GetElementCount(), 0);
    values[0] = count;
    counts->UploadData(values.data());
}

TEST_F(TextNodeGenerateTest, ThreeWordsOnTenClonesMakeFourCopies)
{
    Fwd::TextNode& node = MakeNode(L"a b c");
    node.m_wordsToClones = 1;
    MakeClones(m_context.m_cloneInstanceData, 10);
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_positionBuffer, nullptr);
    EXPECT_EQ(node.m_indirectClones, 1);
    const uint32_t glyphVertices = FontOf(node).GetGlyph(L'a')->m_vertexCount;
    const uint32_t perCopy = 3 * glyphVertices;
    EXPECT_EQ(node.GetWordRecords().size() >= 3, true);
    EXPECT_EQ(node.m_positionBuffer->GetElementCount(), RoundUp(perCopy) * 4);
    // Four copies are laid out; ten clones show ten words: three full copies and the first
    // word of the fourth, whose other two words stay at the origin.
    EXPECT_EQ(Read<uint32_t>(node.m_vertexCountBuffer)[0], 4 * perCopy);
    const std::vector<F4> p = Read<F4>(node.m_positionBuffer);
    EXPECT_NE(p[3 * perCopy].x, 0.0f);
    for (uint32_t v = 3 * perCopy + glyphVertices; v < 4 * perCopy; ++v)
        ASSERT_EQ(p[v].x, 0.0f) << v;
    // Copy 1's first word is clone 3's: the first copy's first word moved by 300 in x.
    for (uint32_t i = 0; i < glyphVertices; ++i) {
        EXPECT_NEAR(p[perCopy + i].x, p[i].x + 300.0f, 1e-3f) << i;
        EXPECT_NEAR(p[perCopy + i].y, p[i].y, 1e-4f) << i;
    }
}

TEST_F(TextNodeGenerateTest, ALongWordIsCopiedWholeForEveryCloneThatShowsIt)
{
    // Two words of nine and one characters on three clones: the second copy shows only the
    // long word, on clone 2, all nine characters of it.
    Fwd::TextNode& node = MakeNode(L"abcdefghi j");
    node.m_wordsToClones = 1;
    MakeClones(m_context.m_cloneInstanceData, 3);
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_positionBuffer, nullptr);
    uint32_t perCopy = 0;
    for (wchar_t c : std::wstring(L"abcdefghij"))
        perCopy += FontOf(node).GetGlyph(c)->m_vertexCount;
    const uint32_t longWord = perCopy - FontOf(node).GetGlyph(L'j')->m_vertexCount;
    EXPECT_EQ(Read<uint32_t>(node.m_vertexCountBuffer)[0], 2 * perCopy);
    const std::vector<F4> p = Read<F4>(node.m_positionBuffer);
    for (uint32_t v = 0; v < longWord; ++v)
        ASSERT_NEAR(p[perCopy + v].x, p[v].x + 200.0f, 1e-3f) << v;
    for (uint32_t v = perCopy + longWord; v < 2 * perCopy; ++v)
        ASSERT_EQ(p[v].x, 0.0f) << v;
}


// An effector that moves every clone by (10, 0, 0) from the CPU and remembers its calls.
class MoveClonesEffector : public Scenegraph::BaseMoEffectorNode {
public:
    void ApplyGPU(Scenegraph::RenderContext&, D3D11::StructuredBuffer* clones, D3D11::StructuredBuffer* cloneCount,
                  D3D11::DrawIndirectArgumentBuffer* drawArguments, const Core::Matrix4&) override
    {
        ++m_calls;
        m_cloneCapacity = clones ? clones->GetElementCount() : 0;
        m_hadCountAndArguments = cloneCount && drawArguments;
        m_count = cloneCount ? Read<uint32_t>(cloneCount)[0] : 0;
        if (!clones)
            return;
        std::vector<Fwd::CloneInstance> records = Read<Fwd::CloneInstance>(clones);
        for (Fwd::CloneInstance& c : records)
            c.m_position[0] += 10.0f;
        clones->UploadData(records.data());
    }
    int m_calls = 0;
    uint32_t m_cloneCapacity = 0;
    uint32_t m_count = 0;
    bool m_hadCountAndArguments = false;
};

TEST_F(TextNodeGenerateTest, ActiveEffectorsMoveTheCharacterClones)
{
    Fwd::TextNode& plain = MakeNode(L"HI");
    plain.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(plain.m_positionBuffer, nullptr);
    const std::vector<F4> unmoved = Read<F4>(plain.m_positionBuffer);
    const uint32_t vertices = Read<uint32_t>(plain.m_vertexCountBuffer)[0];

    MoveClonesEffector effector;
    effector.SetEndTime(100.0);
    Fwd::TextNode& node = MakeNode(L"HI");
    node.m_effectorsInput.Connect(&effector);

    // A disabled effector, or one outside its time, takes no part: no clones are made.
    effector.m_enabled = 0;
    node.GenerateTextGeometry(m_context, *m_manager);
    effector.m_enabled = 1;
    effector.SetStartTime(50.0);
    node.GenerateTextGeometry(m_context, *m_manager);
    EXPECT_EQ(effector.m_calls, 0);
    EXPECT_EQ(node.m_previousCloneBuffer, nullptr);
    effector.SetStartTime(0.0);

    node.GenerateTextGeometry(m_context, *m_manager);
    EXPECT_EQ(effector.m_calls, 1);
    EXPECT_EQ(effector.m_cloneCapacity, RoundUp(2));
    EXPECT_EQ(effector.m_count, 2u);
    EXPECT_TRUE(effector.m_hadCountAndArguments);
    // This frame's clones are kept as the previous frame's for the next generation.
    EXPECT_NE(node.m_previousCloneBuffer, nullptr);
    const std::vector<F4> moved = Read<F4>(node.m_positionBuffer);
    for (uint32_t v = 0; v < vertices; ++v) {
        ASSERT_NEAR(moved[v].x, unmoved[v].x + 10.0f, 1e-3f) << v;
        ASSERT_NEAR(moved[v].y, unmoved[v].y, 1e-4f) << v;
        ASSERT_NEAR(moved[v].z, unmoved[v].z, 1e-4f) << v;
    }
    // The next generation has last frame's clones too: previous positions for motion.
    EXPECT_EQ(node.m_previousPositionBuffer, nullptr);
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_previousPositionBuffer, nullptr);
    const std::vector<F4> previous = Read<F4>(node.m_previousPositionBuffer);
    for (uint32_t v = 0; v < vertices; ++v)
        ASSERT_NEAR(previous[v].x, moved[v].x, 1e-3f) << v; // last frame's clones sat where this frame's do
    node.m_effectorsInput.DisconnectAll();
}

TEST_F(TextNodeGenerateTest, EdgeLinesAreMadeOnlyWhenLinesShowOnTheExtrudedMesh)
{
    struct Case {
        float linesVisible;
        int32_t geometryType;
        bool lines;
    };
    for (const Case& c : {Case{1.0f, 0, true}, Case{0.0f, 0, false}, Case{1.0f, 1, false}}) {
        Fwd::TextNode& node = MakeNode(L"HI");
        Set(node.m_lineSettings.m_linesVisible, c.linesVisible);
        node.m_geometryType = c.geometryType;
        node.GenerateTextGeometry(m_context, *m_manager);
        ASSERT_NE(node.m_positionBuffer, nullptr);
        EXPECT_EQ(node.m_edgeLineIndexBuffer != nullptr, c.lines) << c.linesVisible << " " << c.geometryType;
        EXPECT_EQ(node.m_edgeLineCountBuffer != nullptr, c.lines) << c.linesVisible << " " << c.geometryType;
    }
}

// A deformer that records what it is given: the positions and the chunk buffers.
class RecordingDeformer : public Fwd::BaseObjectDeformerNode {
public:
    RecordingDeformer() { SetEndTime(100.0); }
    void Deform(Fwd::RenderContext&, Fwd::DeformState& state, D3D11::DrawIndirectArgumentBuffer*) override
    {
        ++m_calls;
        m_positions = state.m_positions;
        m_chunkCentres = state.m_chunkCentres;
        m_chunkIndices = state.m_vertexChunkIndices;
    }
    int m_calls = 0;
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_chunkCentres = nullptr;
    D3D11::StructuredBuffer* m_chunkIndices = nullptr;
};

TEST_F(TextNodeGenerateTest, ChildDeformersGetTheGeneratedMeshWithWordChunks)
{
    RecordingDeformer deformer;
    Fwd::TextNode& node = MakeNode(L"ab cd");
    node.AddChild(&deformer);
    node.m_deformerChunksMode = 1;
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_positionBuffer, nullptr);
    EXPECT_EQ(deformer.m_calls, 1);
    // The pipeline hands deformers a copy of the generated positions.
    ASSERT_NE(deformer.m_positions, nullptr);
    EXPECT_EQ(deformer.m_positions->GetElementCount(), node.m_positionBuffer->GetElementCount());
    ASSERT_NE(node.m_chunkPositionBuffer, nullptr);
    EXPECT_EQ(deformer.m_chunkCentres, node.m_chunkPositionBuffer);
    EXPECT_EQ(deformer.m_chunkIndices, node.m_vertexChunkIdBuffer);
    // Whole words move together: both characters of a word share its chunk position.
    const std::vector<F4> chunks = Read<F4>(node.m_chunkPositionBuffer);
    EXPECT_EQ(chunks[0].x, chunks[1].x);
    EXPECT_EQ(chunks[2].x, chunks[3].x);
    EXPECT_LT(chunks[1].x, chunks[2].x);
    EXPECT_EQ(chunks[0].w, 1.0f);
    const std::vector<uint32_t> ids = Read<uint32_t>(node.m_vertexChunkIdBuffer);
    const uint32_t first = FontOf(node).GetGlyph(L'a')->m_vertexCount;
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[first], 1u);
    node.RemoveAllChildren();
}

// Draws the generated front triangles flat: positions pulled through the generated indices,
// x and y mapped by Map (scale xy, offset zw) into the view.
const char* const kFrontEffect = R"(
StructuredBuffer<float4> Positions;
StructuredBuffer<uint> Indices;
float4 Map;
float4 FrontVS(uint id : SV_VertexID) : SV_Position
{
    float4 p = Positions[Indices[id]];
    return float4(p.xy * Map.xy + Map.zw, 0.5, 1.0);
}
float4 WhitePS() : SV_Target { return float4(1, 1, 1, 1); }
RasterizerState NoCull { CullMode = NONE; };
technique11 Front { pass P0 { SetRasterizerState(NoCull);
    SetVertexShader(CompileShader(vs_5_0, FrontVS()));
    SetPixelShader(CompileShader(ps_5_0, WhitePS())); } }
)";

TEST_F(TextNodeGenerateTest, RenderedTextFillsTheBoxesTheLayoutPredicts)
{
    Fwd::TextNode& node = MakeNode(L"HELLO");
    node.GenerateTextGeometry(m_context, *m_manager);
    ASSERT_NE(node.m_positionBuffer, nullptr);

    // The glyph boxes of the layout, in scene units (size scale 1: glyph units / 64).
    Core::Font& font = FontOf(node);
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    Box all{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Fwd::TextCharacterRecord& r : node.GetCharacterRecords()) {
        if (r.m_glyphWidth == 0.0f)
            continue;
        const Core::FontGlyph& g = font.GetGlyphAt(r.m_glyphIndex);
        const Box b{(r.m_x + g.m_minX) / 64.0f, (r.m_y + g.m_minY) / 64.0f, (r.m_x + g.m_maxX) / 64.0f,
                    (r.m_y + g.m_maxY) / 64.0f};
        boxes.push_back(b);
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    ASSERT_EQ(boxes.size(), 5u);

    // The text's box maps onto pixels 16..112 x 16..48 of a 128 x 64 view.
    constexpr uint32_t kWidth = 128, kHeight = 64;
    const float sx = 96.0f / (all.x1 - all.x0), sy = 32.0f / (all.y1 - all.y0);
    auto pixelX = [&](float x) { return 16.0f + (x - all.x0) * sx; };
    auto pixelY = [&](float y) { return 48.0f - (y - all.y0) * sy; }; // row 0 on top
    const float map[4] = {2.0f * sx / kWidth, 2.0f * sy / kHeight, -1.0f + 2.0f * (16.0f - all.x0 * sx) / kWidth,
                          -1.0f + 2.0f * (16.0f - all.y0 * sy) / kHeight};

    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateEffectFromSource("front.fx", kFrontEffect, std::strlen(kFrontEffect), *effect));
    effect->GetParameterByName("Positions")->SetStructuredBuffer(node.m_positionBuffer);
    effect->GetParameterByName("Indices")->SetStructuredBuffer(node.m_indexBuffer);
    effect->GetParameterByName("Map")->SetVector4(Core::Vector4(map[0], map[1], map[2], map[3]));
    ASSERT_TRUE(effect->SelectTechnique(effect->GetTechniqueByName("Front")));
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kWidth, kHeight, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    const float black[4] = {0, 0, 0, 0};
    m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), black);
    D3D11::RenderTarget* targets[1] = {target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_device->SetViewport(0, kWidth, kHeight);
    auto* front = new Fwd::BaseGeometry();
    front->m_primitiveCount = node.GetFrontGeometry()->m_primitiveCount;
    front->m_vertexCount = 3 * front->m_primitiveCount;
    Fwd::RenderContext drawContext;
    EXPECT_TRUE(front->Draw(drawContext, *effect));
    m_device->PopRenderTargets();
    const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
    front->Release();
    target->Release();
    effect->Release();

    // Every pixel whose centre lies inside a glyph box is covered, and no pixel whose
    // centre lies outside all of them (a half-pixel margin on the box edges).
    uint32_t wrong = 0, covered = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            bool inside = false, near = false;
            for (const Box& b : boxes) {
                const float l = pixelX(b.x0), r = pixelX(b.x1), t = pixelY(b.y1), bottom = pixelY(b.y0);
                inside |= cx > l + 0.5f && cx < r - 0.5f && cy > t + 0.5f && cy < bottom - 0.5f;
                near |= cx > l - 0.5f && cx < r + 0.5f && cy > t - 0.5f && cy < bottom + 0.5f;
            }
            const bool lit = pixels[(y * kWidth + x) * 4] == 255;
            covered += lit ? 1 : 0;
            if ((inside && !lit) || (!near && lit))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(covered, 96u * 32u / 4u);
}

TEST_F(TextNodeGenerateTest, TheProfilerSectionClosesOnEveryExit)
{
    std::unique_ptr<D3D11::GPUTimer> own;
    if (!D3D11::GetGPUTimer())
        own = std::make_unique<D3D11::GPUTimer>();
    D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
    timer->SetEnabled(true);
    timer->BeginFrame();
    struct Case {
        const char* name;
        std::wstring text;
        float writeOn;
    };
    for (const Case& c : {Case{"generated", L"HI", 0.0f}, Case{"no outlines", L"\t", 0.0f},
                          Case{"empty window", L"HI", -5.0f}}) {
        Fwd::TextNode& node = MakeNode(c.text);
        if (c.writeOn != 0.0f) {
            node.m_writeOnOffMode = 2;
            Set(node.GetWriteOnTimeEnvelope(), c.writeOn);
            Set(node.GetWriteOffTimeEnvelope(), c.writeOn - 1.0f);
        }
        const size_t open = timer->GetOpenSectionCount();
        node.GenerateTextGeometry(m_context, *m_manager);
        EXPECT_EQ(timer->GetOpenSectionCount(), open) << c.name;
    }
    timer->EndFrame();
    timer->SetEnabled(false);
    m_nodes.clear();
}

} // namespace TextNodeGenerateTests

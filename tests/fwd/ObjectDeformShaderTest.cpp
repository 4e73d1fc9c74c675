// The object deform effect's techniques, each run on a few small buffers and compared with
// a CPU version of its arithmetic written below, in the same order of operations.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ObjectDeformShaderTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Gpu = Orvane::Gpu;

// ---- CPU vector arithmetic ------------------------------------------------------------------

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 operator*(float s, V3 a) { return a * s; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalize(V3 a) { return a * (1.0f / Length(a)); }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }
V3 Min(V3 a, V3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
V3 Max(V3 a, V3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

using F4 = Fwd::ObjectLayer::Float4;
V3 XYZ(const F4& f) { return {f.m_x, f.m_y, f.m_z}; }
F4 WithW(V3 v, float w) { return {v.x, v.y, v.z, w}; }
float Dot4(V3 p, const float* v) { return p.x * v[0] + p.y * v[1] + p.z * v[2] + v[3]; }
// (p, 1) x M, the xyz part.
V3 Transform(V3 p, const Core::Matrix4& m)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Core::Matrix4 Translation(float x, float y, float z)
{
    Core::Matrix4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}
Core::Matrix4 Scale(float s)
{
    Core::Matrix4 m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    return m;
}
// Sends every point to the origin: no falloff.
Core::Matrix4 Zero()
{
    Core::Matrix4 m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 0.0f;
    return m;
}

std::vector<F4> RandomPoints(uint32_t n, uint32_t seed, float spread = 2.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-spread, spread);
    std::vector<F4> points(n);
    for (F4& p : points)
        p = {d(random), d(random), d(random), 0.25f + std::fabs(d(random))};
    return points;
}

// ---- a small GPU buffer of the test --------------------------------------------------------------

class Buffer {
public:
    template <typename T>
    Buffer(const std::vector<T>& data, bool writable = false) : m_buffer(new D3D11::StructuredBuffer())
    {
        EXPECT_TRUE(m_buffer->Create(static_cast<uint32_t>(data.size()), sizeof(T), false, writable, data.data()));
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

void ExpectNear(const std::vector<F4>& gpu, const std::vector<F4>& cpu, const std::string& label,
                float tolerance = 1e-4f)
{
    ASSERT_EQ(gpu.size(), cpu.size()) << label;
    for (size_t i = 0; i < gpu.size(); ++i) {
        const float* a = &gpu[i].m_x;
        const float* b = &cpu[i].m_x;
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(a[k], b[k], tolerance * std::max(1.0f, std::fabs(b[k]))) << label << " element " << i << "." << k;
    }
}

// ---- fixture ---------------------------------------------------------------------------------

class ObjectDeformShaderTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateBuiltInEffect("ObjectDeformShader", *m_effect));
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

    void Run(const char* technique, uint32_t groups)
    {
        D3D11::ShaderTechnique* t = E().GetTechniqueByName(technique);
        ASSERT_NE(t, nullptr) << technique;
        ASSERT_TRUE(E().SelectTechnique(t));
        Fwd::RenderContext context;
        E().DispatchCompute(context, groups, 1, 1);
    }

    Fwd::BaseShader* m_effect = nullptr;
};

// ---- vertex animation -------------------------------------------------------------------------

// Frames of 3 floats a point, frame after frame.
std::vector<float> RandomFrames(uint32_t points, uint32_t frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    std::vector<float> values(static_cast<size_t>(points) * frames * 3);
    for (float& v : values)
        v = d(random);
    return values;
}
V3 FramePoint(const std::vector<float>& frames, uint32_t points, uint32_t f, uint32_t i)
{
    const float* v = &frames[(static_cast<size_t>(f) * points + i) * 3];
    return {v[0], v[1], v[2]};
}

struct MDDParams {
    uint32_t frame0 = 1, frame1 = 2;
    float t = 0.3f, coefficient = 0.0f;
    Core::Matrix4 space, weight = Zero();
};

V3 BlendCached(V3 rest, V3 current, V3 c, const MDDParams& p)
{
    const V3 d = Transform(c - rest, p.space);
    const float f = 1.0f - std::min(Length(Transform(rest, p.weight)), 1.0f);
    const float k = std::clamp(1.0f + p.coefficient - f, 0.0f, 1.0f);
    return rest + k * (current - rest) + f * d;
}

TEST_F(ObjectDeformShaderTest, PointLevelAnimationBlendsFramesFromTheRestPosition)
{
    const uint32_t n = 70;
    const std::vector<F4> rest = RandomPoints(n, 1);
    const std::vector<float> frames = RandomFrames(n, 3, 2);
    Buffer vertices(rest), points(frames), out(RandomPoints(n, 3), true);
    Bind("VERTEXBUFFER", vertices);
    Bind("POINTBUFFER", points);
    BindRW("RWVERTEXBUFFER", out);
    SetUInt("POINTCOUNT", n);
    SetUInt("FRAMEINDEX0", 2);
    SetUInt("FRAMEINDEX1", 0);
    SetFloat("FRAMEINTERPOLATE", 0.25f);
    SetFloat("MDDBLENDDESTCOEFF", 0.6f);
    Run("ApplyPLADeformer", 2);
    std::vector<F4> expected(n);
    for (uint32_t i = 0; i < n; ++i) {
        const V3 c = Lerp(FramePoint(frames, n, 2, i), FramePoint(frames, n, 0, i), 0.25f);
        expected[i] = WithW(XYZ(rest[i]) + 0.6f * (c - XYZ(rest[i])), rest[i].m_w);
    }
    ExpectNear(out.Read<F4>(), expected, "PLA");
}

TEST_F(ObjectDeformShaderTest, PointLevelAnimationIndicesAreCopiedAndCounted)
{
    using U2 = Fwd::ObjectLayer::UInt2;
    using F2 = Fwd::ObjectLayer::Float2;
    // Animation polygons (first corner, count); the pass takes polygons 1..3 and corners
    // shifted by 2.
    const std::vector<U2> polygons = {{0, 3}, {0, 3}, {3, 4}, {7, 3}, {0, 3}};
    std::vector<uint32_t> corners = {90, 90, 0, 1, 2, 2, 1, 3, 4, 7, 5, 6, 9};
    std::vector<F2> uvs(corners.size());
    for (size_t k = 0; k < uvs.size(); ++k)
        uvs[k] = {0.1f * k, 1.0f - 0.05f * k};
    Buffer plaPolygons(polygons), plaCorners(corners), plaUVs(uvs);
    const std::vector<U2> noPolygons(3, U2{77, 77});
    const std::vector<uint32_t> noCorners(10, 77);
    const std::vector<F2> noUVs(10, F2{-1, -1});
    const std::vector<uint32_t> counts = {0, 0, 0, 0};
    Buffer outPolygons(noPolygons, true), outCorners(noCorners, true), outUVs(noUVs, true);
    Buffer polygonCount(counts, true), vertexCount(counts, true);
    Bind("PLAPOLYGONOFFSETCOUNTBUFFER", plaPolygons);
    Bind("PLAPOLYGONINDEXBUFFER", plaCorners);
    Bind("PLAPOLYGONUVBUFFER", plaUVs);
    BindRW("RWPOLYGONOFFSETCOUNTBUFFER", outPolygons);
    BindRW("RWPOLYGONINDEXBUFFER", outCorners);
    BindRW("RWPOLYGONUVBUFFER", outUVs);
    BindRW("RWPOLYGONCOUNTBUFFER", polygonCount);
    BindRW("RWVERTEXCOUNTBUFFER", vertexCount);
    SetUInt("PLAPOLYGONCOUNT", 3);
    SetUInt("PLAPOLYGONOFFSET", 1);
    SetUInt("PLAPOLYGONINDEXOFFSET", 2);
    Run("ApplyPLAIndexDeformer", 1);

    const std::vector<U2> gotPolygons = outPolygons.Read<U2>();
    for (uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(gotPolygons[j].m_first, polygons[j + 1].m_first);
        EXPECT_EQ(gotPolygons[j].m_second, polygons[j + 1].m_second);
    }
    const std::vector<uint32_t> gotCorners = outCorners.Read<uint32_t>();
    const std::vector<F2> gotUVs = outUVs.Read<F2>();
    for (uint32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(gotCorners[k], corners[k + 2]) << k;
        EXPECT_FLOAT_EQ(gotUVs[k].m_u, uvs[k + 2].m_u) << k;
        EXPECT_FLOAT_EQ(gotUVs[k].m_v, uvs[k + 2].m_v) << k;
    }
    EXPECT_EQ(polygonCount.Read<uint32_t>()[0], 3u);
    EXPECT_EQ(vertexCount.Read<uint32_t>()[0], 8u); // largest vertex 7, plus one

    // Targets one element short (views of the first elements): the guard element after
    // each view keeps its value.
    Buffer shortPolygons(noPolygons, true), shortCorners(noCorners, true), shortUVs(noUVs, true);
    std::vector<Gpu::UnorderedAccessView*> views;
    for (auto [buffer, elements] : {std::pair{shortPolygons.get(), 2u}, std::pair{shortCorners.get(), 9u},
                                    std::pair{shortUVs.get(), 9u}}) {
        Gpu::UnorderedAccessViewDesc desc;
        desc.Format = Gpu::FORMAT_UNKNOWN;
        desc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
        desc.Buffer.FirstElement = 0;
        desc.Buffer.NumElements = elements;
        Gpu::UnorderedAccessView* view = nullptr;
        ASSERT_TRUE(Gpu::Succeeded(m_device->GetDevice()->CreateUnorderedAccessView(buffer->GetBuffer(), &desc, &view)));
        views.push_back(view);
    }
    E().SetBySemantic("RWPOLYGONOFFSETCOUNTBUFFER", views[0]);
    E().SetBySemantic("RWPOLYGONINDEXBUFFER", views[1]);
    E().SetBySemantic("RWPOLYGONUVBUFFER", views[2]);
    Run("ApplyPLAIndexDeformer", 1);
    EXPECT_EQ(shortPolygons.Read<U2>()[2].m_first, 77u);
    EXPECT_EQ(shortPolygons.Read<U2>()[1].m_second, 4u);
    EXPECT_EQ(shortCorners.Read<uint32_t>()[9], 77u);
    EXPECT_EQ(shortCorners.Read<uint32_t>()[8], corners[10]);
    EXPECT_EQ(shortUVs.Read<F2>()[9].m_u, -1.0f);
    for (Gpu::UnorderedAccessView* view : views)
        view->Release();
}

TEST_F(ObjectDeformShaderTest, MDDTakesTheCachedPositionOrAddsItsOffset)
{
    const uint32_t n = 65;
    const std::vector<F4> rest = RandomPoints(n, 4);
    const std::vector<F4> current = RandomPoints(n, 5);
    const std::vector<float> frames = RandomFrames(n, 3, 6);
    struct Case {
        const char* label;
        MDDParams params;
    };
    MDDParams replace;
    MDDParams add;
    add.coefficient = 1.0f;
    MDDParams falloff; // a sphere of radius 2 around (1, 0, 0) under a shifting space
    falloff.coefficient = 0.0f;
    falloff.weight = Translation(-1.0f, 0.0f, 0.0f) * Scale(0.5f);
    falloff.space = Translation(0.5f, 0.0f, -0.25f);
    for (const Case& c : {Case{"coefficient 0", replace}, Case{"coefficient 1", add}, Case{"falloff", falloff}}) {
        Buffer vertices(rest), points(frames), out(current, true);
        Bind("VERTEXBUFFER", vertices);
        Bind("POINTBUFFER", points);
        BindRW("RWVERTEXBUFFER", out);
        SetUInt("POINTCOUNT", n);
        SetUInt("FRAMEINDEX0", c.params.frame0);
        SetUInt("FRAMEINDEX1", c.params.frame1);
        SetFloat("FRAMEINTERPOLATE", c.params.t);
        SetFloat("MDDBLENDDESTCOEFF", c.params.coefficient);
        E().SetBySemantic("MDDSPACETRANSFORM", c.params.space);
        E().SetBySemantic("MDDWEIGHTTRANSFORM", c.params.weight);
        Run("ApplyMDDDeformer", 2);
        std::vector<F4> expected(n);
        for (uint32_t i = 0; i < n; ++i) {
            const V3 cached = Lerp(FramePoint(frames, n, 1, i), FramePoint(frames, n, 2, i), c.params.t);
            expected[i] = WithW(BlendCached(XYZ(rest[i]), XYZ(current[i]), cached, c.params), rest[i].m_w);
        }
        const std::vector<F4> got = out.Read<F4>();
        ExpectNear(got, expected, c.label);
        if (&c.params == &replace) {
            // Falloff 1: the position is the cached one.
            const V3 cached = Lerp(FramePoint(frames, n, 1, 7), FramePoint(frames, n, 2, 7), 0.3f);
            EXPECT_NEAR(got[7].m_x, cached.x, 1e-4f);
        }
    }
}

TEST_F(ObjectDeformShaderTest, TwoAddingMDDChildrenAddUp)
{
    const uint32_t n = 10;
    const std::vector<F4> rest = RandomPoints(n, 7);
    const std::vector<float> a = RandomFrames(n, 1, 8), b = RandomFrames(n, 1, 9);
    Buffer vertices(rest), out(rest, true), first(a), second(b);
    Bind("VERTEXBUFFER", vertices);
    BindRW("RWVERTEXBUFFER", out);
    SetUInt("POINTCOUNT", n);
    SetUInt("FRAMEINDEX0", 0);
    SetUInt("FRAMEINDEX1", 0);
    SetFloat("FRAMEINTERPOLATE", 0.0f);
    SetFloat("MDDBLENDDESTCOEFF", 1.0f);
    E().SetBySemantic("MDDSPACETRANSFORM", Core::Matrix4());
    E().SetBySemantic("MDDWEIGHTTRANSFORM", Zero());
    Bind("POINTBUFFER", first);
    Run("ApplyMDDDeformer", 1);
    Bind("POINTBUFFER", second);
    Run("ApplyMDDDeformer", 1);
    std::vector<F4> expected(n);
    for (uint32_t i = 0; i < n; ++i) {
        const V3 r = XYZ(rest[i]);
        expected[i] = WithW(r + (FramePoint(a, n, 0, i) - r) + (FramePoint(b, n, 0, i) - r), rest[i].m_w);
    }
    ExpectNear(out.Read<F4>(), expected, "two MDD children");
}

TEST_F(ObjectDeformShaderTest, ChunkAnimationFoldAndMorphsMatchTheReference)
{
    const uint32_t n = 66;
    const std::vector<F4> rest = RandomPoints(n, 10);
    const std::vector<F4> current = RandomPoints(n, 11);
    Buffer vertices(rest);
    Bind("VERTEXBUFFER", vertices);
    SetUInt("POINTCOUNT", n);

    { // chunk animation: three chunks of 64-byte records
        std::vector<uint32_t> chunkOf(n);
        for (uint32_t i = 0; i < n; ++i)
            chunkOf[i] = i % 3;
        const std::vector<float> bind = RandomFrames(n, 1, 12);
        std::vector<float> records(3 * 16);
        std::mt19937 random(13);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (float& v : records)
            v = d(random);
        Buffer chunks(chunkOf), bindPose(bind), transforms(records), out(current, true);
        Bind("CHUNKINDEXBUFFER", chunks);
        Bind("BINDPOSEBUFFER", bindPose);
        Bind("CHUNKTRANSFORMBUFFER", transforms);
        BindRW("RWVERTEXBUFFER", out);
        MDDParams p;
        p.coefficient = 0.4f;
        p.weight = Scale(0.3f);
        p.space = Translation(0.1f, 0.2f, 0.3f);
        SetFloat("MDDBLENDDESTCOEFF", p.coefficient);
        E().SetBySemantic("MDDSPACETRANSFORM", p.space);
        E().SetBySemantic("MDDWEIGHTTRANSFORM", p.weight);
        Run("ApplyMDDChunkAnimationDeformer", 2);
        std::vector<F4> expected(n);
        for (uint32_t i = 0; i < n; ++i) {
            const V3 b = FramePoint(bind, n, 0, i);
            const float* r = &records[chunkOf[i] * 16];
            const V3 c{Dot4(b, r), Dot4(b, r + 4), Dot4(b, r + 8)};
            expected[i] = WithW(BlendCached(XYZ(rest[i]), XYZ(current[i]), c, p), rest[i].m_w);
        }
        ExpectNear(out.Read<F4>(), expected, "chunk animation");
    }
    { // fold: the fold points replace the positions
        const std::vector<float> fold = RandomFrames(n, 1, 14);
        Buffer points(fold), out(current, true);
        Bind("POINTBUFFER", points);
        BindRW("RWVERTEXBUFFER", out);
        Run("ApplyFoldDeformer", 2);
        std::vector<F4> expected(n);
        for (uint32_t i = 0; i < n; ++i)
            expected[i] = WithW(FramePoint(fold, n, 0, i), rest[i].m_w);
        ExpectNear(out.Read<F4>(), expected, "fold");
    }
    const std::vector<F4> morph = RandomPoints(n, 15, 1.0f);
    { // morph towards the target by weight x m.w
        Buffer targets(morph), out(current, true);
        Bind("MORPHPOINTBUFFER", targets);
        BindRW("RWVERTEXBUFFER", out);
        SetFloat("MORPHWEIGHT", 0.7f);
        Run("ApplyMorph", 2);
        std::vector<F4> expected(n);
        for (uint32_t i = 0; i < n; ++i) {
            const V3 c = XYZ(current[i]);
            expected[i] = WithW(c + 0.7f * morph[i].m_w * (XYZ(morph[i]) - c), rest[i].m_w);
        }
        ExpectNear(out.Read<F4>(), expected, "morph");
    }
    { // morph by a weight texture: a 2 x 2 texture sampled at texel centres
        const float texels[16] = {0.0f, 0, 0, 1, 0.5f, 0, 0, 1, 1.0f, 0, 0, 1, 0.25f, 0, 0, 1};
        auto* texture = new D3D11::Texture();
        ASSERT_TRUE(texture->Create(2, 2, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels, 32, 0, false, 0));
        // Points at the texel centres u, v in {0.25, 0.75} through a transform of scale 2:
        // x = (u - 0.5), z = (0.5 - v); y sets the height factor.
        std::vector<F4> at;
        std::vector<float> expectT;
        const float heights[4] = {1.0f, 0.05f, 0.5f, -1.0f};
        for (uint32_t row = 0; row < 2; ++row)
            for (uint32_t column = 0; column < 2; ++column) {
                const float u = 0.25f + 0.5f * column, v = 0.25f + 0.5f * row;
                const float h = heights[row * 2 + column];
                at.push_back({u - 0.5f, h, 0.5f - v, 1.0f});
                expectT.push_back(std::clamp(texels[(row * 2 + column) * 4] * std::clamp(10.0f * h, 0.0f, 1.0f), 0.0f, 1.0f));
            }
        const std::vector<F4> m4(4, F4{1.0f, 2.0f, -1.0f, 0.5f});
        Buffer restAt(at), targets(m4), out(at, true);
        Bind("VERTEXBUFFER", restAt);
        Bind("MORPHPOINTBUFFER", targets);
        BindRW("RWVERTEXBUFFER", out);
        SetUInt("POINTCOUNT", 4);
        SetFloat("MORPHWEIGHT", 0.8f);
        E().SetBySemantic("WEIGHTTEXTURETRANSFORM", Scale(2.0f));
        E().GetParameterBySemantic("WEIGHTTEXTURE")->SetTexture(texture);
        Run("ApplyMorphWeightTexture", 1);
        std::vector<F4> expected(4);
        for (uint32_t i = 0; i < 4; ++i)
            expected[i] = WithW(XYZ(at[i]) + XYZ(m4[i]) * (0.8f * 0.5f * expectT[i]), 1.0f);
        ExpectNear(out.Read<F4>(), expected, "morph weight texture", 1e-3f);
        texture->Release();
    }
}

// ---- skinning ---------------------------------------------------------------------------------

struct SkinRecord {
    float v[16];
};
struct FalloffRecord {
    float v[48];
};
SkinRecord SkinFrom(const Core::Matrix4& m, float active = 1.0f)
{
    // The record's rows are dotted with (p, 1): row j holds column j of the row-vector matrix.
    SkinRecord r{};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k)
            r.v[row * 4 + k] = m.m[k][row];
    r.v[15] = active;
    return r;
}

struct SkinInput {
    std::vector<F4> rest;
    std::vector<uint32_t> indices; // two words a point
    std::vector<uint32_t> weights;
    std::vector<SkinRecord> skins;
    std::vector<FalloffRecord> falloffs;
    std::vector<Fwd::ObjectLayer::UInt2> lists; // (count, first)
    std::vector<Fwd::ObjectLayer::UInt2> entries; // (map, weight bits)
};

float MapWeight(const SkinInput& s, uint32_t i, uint32_t k)
{
    if (i >= s.lists.size())
        return 0.0f;
    float w = 0.0f;
    for (uint32_t e = 0; e < s.lists[i].m_first; ++e) {
        const auto entry = s.entries[s.lists[i].m_second + e];
        if (entry.m_first == k)
            std::memcpy(&w, &entry.m_second, 4);
    }
    return w;
}

V3 SkinReference(const SkinInput& s, uint32_t i)
{
    const V3 p = XYZ(s.rest[i]);
    V3 F;
    float G = 0.0f;
    for (const FalloffRecord& r : s.falloffs) {
        const V3 q{Dot4(p, r.v + 16), Dot4(p, r.v + 20), Dot4(p, r.v + 24)};
        const float z = q.z / r.v[43];
        const V3 e{q.x, q.y, z - std::clamp(z, 0.0f, 1.0f)};
        float g = r.v[42] * std::pow(1.0f / (1.0f + Length(e)), r.v[40]);
        if (r.v[44] != -1.0f)
            g *= MapWeight(s, i, static_cast<uint32_t>(r.v[44]));
        F = F + g * V3{Dot4(p, r.v), Dot4(p, r.v + 4), Dot4(p, r.v + 8)};
        G += g;
    }
    const uint32_t count = static_cast<uint32_t>(s.skins.size());
    V3 S;
    float A = 0.0f;
    uint32_t n = 0;
    for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t index = (s.indices[i * 2 + j / 2] >> (16 * (j % 2))) & 0xFFFF;
        const uint32_t byte = (s.weights[i] >> (8 * j)) & 0xFF;
        if (byte == 0 || index >= count)
            continue;
        n = j + 1;
        const SkinRecord& r = s.skins[index];
        const float a = (byte / 255.0f) * r.v[15];
        S = S + a * V3{Dot4(p, r.v), Dot4(p, r.v + 4), Dot4(p, r.v + 8)};
        A += a;
    }
    if (!(A > 0 && n > 0 && count > 0)) {
        const V3 product = count > 0 ? V3{Dot4(p, s.skins[0].v), Dot4(p, s.skins[0].v + 4), Dot4(p, s.skins[0].v + 8)} : p;
        S = S + 0.000001f * product;
        A += 0.000001f;
    }
    if (!(G > 0)) {
        F = 0.000001f * p;
        G = 0.000001f;
    }
    return (S + F) * (1.0f / (A + G));
}

class SkinTest : public ObjectDeformShaderTest {
protected:
    std::vector<F4> RunSkin(const SkinInput& s)
    {
        const uint32_t n = static_cast<uint32_t>(s.rest.size());
        Buffer vertices(s.rest), indices(s.indices), weights(s.weights), out(std::vector<F4>(n), true);
        // Empty lists still need a buffer to bind: one unused record.
        Buffer skins(s.skins.empty() ? std::vector<SkinRecord>(1) : s.skins);
        Buffer falloffs(s.falloffs.empty() ? std::vector<FalloffRecord>(1) : s.falloffs);
        Buffer lists(s.lists.empty() ? std::vector<Fwd::ObjectLayer::UInt2>(1) : s.lists);
        Buffer entries(s.entries.empty() ? std::vector<Fwd::ObjectLayer::UInt2>(1) : s.entries);
        Bind("VERTEXBUFFER", vertices);
        Bind("BONEINDEXBUFFER", indices);
        Bind("BONEWEIGHTBUFFER", weights);
        Bind("SKINBONETRANSFORMS", skins);
        Bind("FALLOFFBONES", falloffs);
        Bind("WEIGHTMAPCOUNTOFFSETBUFFER", lists);
        Bind("WEIGHTMAPINDEXVALUEBUFFER", entries);
        BindRW("RWVERTEXBUFFER", out);
        SetUInt("POINTCOUNT", n);
        SetUInt("SKINBONETRANSFORMCOUNT", static_cast<uint32_t>(s.skins.size()));
        SetUInt("FALLOFFBONETRANSFORMCOUNT", static_cast<uint32_t>(s.falloffs.size()));
        Run("ApplySkinDeformer", (n + 63) / 64);
        return out.Read<F4>();
    }
};

uint32_t PackIndices(uint32_t a, uint32_t b) { return (a & 0xFFFF) | (b << 16); }
uint32_t PackWeights(uint32_t w0, uint32_t w1, uint32_t w2 = 0, uint32_t w3 = 0)
{
    return w0 | (w1 << 8) | (w2 << 16) | (w3 << 24);
}

TEST_F(SkinTest, TwoBonesBendABarAndUnweightedPointsStayAtRest)
{
    // A bar along x from 0 to 4: bone 0 fixed, bone 1 turns 90 degrees about z around x = 2.
    SkinInput s;
    Core::Matrix4 turn;
    turn.m[0][0] = 0.0f;
    turn.m[0][1] = 1.0f;
    turn.m[1][0] = -1.0f;
    turn.m[1][1] = 0.0f;
    const Core::Matrix4 bend = Translation(-2, 0, 0) * turn * Translation(2, 0, 0);
    s.skins = {SkinFrom(Core::Matrix4()), SkinFrom(bend)};
    for (uint32_t k = 0; k <= 8; ++k) {
        s.rest.push_back({0.5f * k, 0.1f, 0.0f, 1.0f});
        const uint32_t w1 = k <= 3 ? 0 : (k >= 5 ? 255 : 128);
        s.indices.push_back(PackIndices(0, 1));
        s.indices.push_back(PackIndices(0, 0));
        s.weights.push_back(PackWeights(255 - w1, w1));
    }
    // A point without weights, and one whose only influence names a binding past the records.
    s.rest.push_back({1.0f, 2.0f, 3.0f, 0.5f});
    s.indices.push_back(PackIndices(1, 1));
    s.indices.push_back(PackIndices(1, 1));
    s.weights.push_back(0);
    s.rest.push_back({-1.0f, 0.5f, 2.0f, 0.5f});
    s.indices.push_back(PackIndices(7, 0xFFFF));
    s.indices.push_back(PackIndices(0, 0));
    s.weights.push_back(PackWeights(255, 255));
    const std::vector<F4> got = RunSkin(s);
    std::vector<F4> expected;
    for (uint32_t i = 0; i < s.rest.size(); ++i)
        expected.push_back(WithW(SkinReference(s, i), s.rest[i].m_w));
    ExpectNear(got, expected, "skin");
    // The tip is bent up to (2, 2): point 8 at x = 4 goes to (1.9, 2).
    EXPECT_NEAR(got[8].m_x, 1.9f, 1e-4f);
    EXPECT_NEAR(got[8].m_y, 2.0f, 1e-4f);
    EXPECT_NEAR(got[0].m_x, 0.0f, 1e-5f);
    for (uint32_t i : {9u, 10u})
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((&got[i].m_x)[k], (&s.rest[i].m_x)[k], 1e-4f) << i;
}

TEST_F(SkinTest, FalloffBonesWeighByDistanceAndWeightMap)
{
    SkinInput s;
    FalloffRecord near{}, mapped{};
    const Core::Matrix4 lift = Translation(0, 1, 0);
    const SkinRecord liftRows = SkinFrom(lift);
    const SkinRecord local = SkinFrom(Core::Matrix4());
    for (FalloffRecord* r : {&near, &mapped}) {
        std::copy_n(liftRows.v, 16, r->v);
        std::copy_n(local.v, 16, r->v + 16);
        r->v[40] = 2.0f;  // power
        r->v[42] = 0.8f;  // strength
        r->v[43] = 1.5f;  // length
        r->v[44] = -1.0f; // no weight map
    }
    mapped.v[44] = 2.0f;
    mapped.v[16 + 3] = -1.0f; // shifted along x
    s.falloffs = {near, mapped};
    s.skins = {SkinFrom(Translation(0, 0, 3))};
    const std::vector<F4> rest = RandomPoints(20, 16);
    for (uint32_t i = 0; i < rest.size(); ++i) {
        s.rest.push_back(rest[i]);
        s.indices.push_back(PackIndices(0, 0));
        s.indices.push_back(0);
        s.weights.push_back(i % 2 ? PackWeights(200, 0) : 0);
        const float w = 0.05f * i;
        uint32_t bits;
        std::memcpy(&bits, &w, 4);
        s.lists.push_back({i % 3 == 0 ? 0u : 2u, static_cast<uint32_t>(s.entries.size())});
        s.entries.push_back({2, 0x3F800000u}); // an earlier entry for map 2: the last one wins
        s.entries.push_back({2, bits});
    }
    const std::vector<F4> got = RunSkin(s);
    std::vector<F4> expected;
    for (uint32_t i = 0; i < s.rest.size(); ++i)
        expected.push_back(WithW(SkinReference(s, i), s.rest[i].m_w));
    ExpectNear(got, expected, "falloff bones", 2e-4f);
}

TEST_F(ObjectDeformShaderTest, WeightMapDisplayIsGreyForZeroAndRedForOne)
{
    using U2 = Fwd::ObjectLayer::UInt2;
    const float one = 1.0f, half = 0.5f;
    uint32_t oneBits, halfBits;
    std::memcpy(&oneBits, &one, 4);
    std::memcpy(&halfBits, &half, 4);
    // Point 0 no entry, 1 weight 1 in map 3 (index 4 - 1), 2 weight 1 in another map, 3 half.
    const std::vector<U2> lists = {{0, 0}, {1, 0}, {1, 1}, {1, 2}};
    const std::vector<U2> entries = {{3, oneBits}, {5, oneBits}, {3, halfBits}};
    Buffer listBuffer(lists), entryBuffer(entries), colours(std::vector<uint32_t>(4, 0), true);
    Bind("WEIGHTMAPCOUNTOFFSETBUFFER", listBuffer);
    Bind("WEIGHTMAPINDEXVALUEBUFFER", entryBuffer);
    BindRW("RWCOLOURBUFFER", colours);
    SetUInt("POINTCOUNT", 4);
    SetUInt("WEIGHTMAPINDEX", 4);
    Run("ShowWeightmap", 1);
    const std::vector<uint32_t> got = colours.Read<uint32_t>();
    const auto rgba = [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; };
    EXPECT_EQ(got[0], rgba(127, 127, 127, 255));
    EXPECT_EQ(got[1], rgba(255, 76, 76, 255));
    EXPECT_EQ(got[2], rgba(127, 127, 127, 255));
    const uint32_t gb = static_cast<uint32_t>((0.5f - 0.1f) * 255.0f) | 0x40;
    EXPECT_EQ(got[3], rgba(static_cast<uint32_t>(0.75f * 255.0f), gb, gb, 255));
}

// ---- blending and smoothing -------------------------------------------------------------------

TEST_F(ObjectDeformShaderTest, BlendDeformFramesMovesTowardsThePreviousDrawKeepingW)
{
    const std::vector<F4> previous = RandomPoints(70, 17), current = RandomPoints(70, 18);
    Buffer before(previous), out(current, true);
    Bind("VERTEXBUFFER", before);
    BindRW("RWVERTEXBUFFER", out);
    SetFloat("FRAMEINTERPOLATE", 0.35f);
    Run("BlendDeformFrames", 2);
    std::vector<F4> expected(70);
    for (uint32_t i = 0; i < 70; ++i)
        expected[i] = WithW(Lerp(XYZ(current[i]), XYZ(previous[i]), 0.35f), current[i].m_w);
    ExpectNear(out.Read<F4>(), expected, "blend frames");
}

TEST_F(ObjectDeformShaderTest, SmoothVerticesFollowsSubpatchWeights)
{
    using U2 = Fwd::ObjectLayer::UInt2;
    const uint32_t n = 6;
    const std::vector<F4> points = RandomPoints(n, 19);
    // Each point's list: the next two points; point 5 has 120 entries (only 100 count).
    std::vector<U2> lists;
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t count = i == 5 ? 120 : 2;
        lists.push_back({static_cast<uint32_t>(entries.size()), count});
        for (uint32_t k = 0; k < count; ++k)
            entries.push_back(k >= 100 ? 0 : (i + 1 + k) % n);
    }
    const std::vector<float> subpatch = {1.0f, 0.0f, 0.5f, 0.8f, 0.0f, 0.3f};
    for (const float interpolation : {1.0f, 0.4f}) {
        Buffer source(points), listBuffer(lists), entryBuffer(entries), weights(subpatch),
            out(std::vector<F4>(n), true);
        Bind("VERTEXBUFFER", source);
        Bind("SMOOTHINGLISTBUFFER", listBuffer);
        Bind("SMOOTHINGINDEXBUFFER", entryBuffer);
        Bind("SUBPATCHWEIGHTBUFFER", weights);
        BindRW("RWVERTEXBUFFER", out);
        SetUInt("POINTCOUNT", n);
        SetFloat("SMOOTHINTERPOLATION", interpolation);
        Run("SmoothVertices", 1);
        std::vector<F4> expected(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t count = std::min(lists[i].m_second, 100u);
            float sum[4], p[4];
            std::memcpy(p, &points[i], 16);
            for (int c = 0; c < 4; ++c)
                sum[c] = 4.0f * p[c];
            for (uint32_t k = 0; k < count; ++k) {
                const float* q = &points[entries[lists[i].m_first + k]].m_x;
                for (int c = 0; c < 4; ++c)
                    sum[c] += q[c];
            }
            const float s = std::pow(subpatch[i], 4.0f);
            float r[4];
            for (int c = 0; c < 4; ++c) {
                const float a = sum[c] / (4.0f + count);
                const float b = a + s * (p[c] - a);
                r[c] = p[c] + interpolation * (b - p[c]);
            }
            std::memcpy(&expected[i], r, 16);
        }
        const std::vector<F4> got = out.Read<F4>();
        ExpectNear(got, expected, "smooth");
        // Weight 1 stays where it was.
        ExpectNear({got[0]}, {points[0]}, "subpatch weight 1");
    }
}

// ---- normals ----------------------------------------------------------------------------------

// A fan of polygons around vertex 0 and one untouched vertex (the last).
struct NormalMesh {
    std::vector<F4> positions;
    std::vector<Fwd::ObjectLayer::UInt2> polygons;
    std::vector<uint32_t> corners;
};
NormalMesh MakeNormalMesh()
{
    NormalMesh m;
    m.positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0.2f, 1}, {0, 1, 0.5f, 1}, {-1, 0.5f, 1, 1}, {5, 5, 5, 1}};
    m.polygons = {{0, 4}, {4, 3}, {7, 2}};
    m.corners = {0, 1, 2, 3, 0, 3, 4, 4, 1}; // a quad, a triangle and a two-corner polygon
    return m;
}

TEST_F(ObjectDeformShaderTest, GenerateNormalsUintAddsToTheFirstThreeCornersAndNormaliseFallsBack)
{
    const NormalMesh m = MakeNormalMesh();
    const uint32_t v = static_cast<uint32_t>(m.positions.size());
    Buffer positions(m.positions), polygons(m.polygons), corners(m.corners);
    Buffer sums(std::vector<int32_t>(v * 4, 0), true), normals(std::vector<F4>(v), true);
    const std::vector<uint32_t> count = {3, 0, 0, 0};
    Buffer polygonCount(count);
    Bind("VERTEXBUFFER", positions);
    Bind("POLYGONLISTBUFFER", polygons);
    Bind("POLYGONINDEXBUFFER", corners);
    Bind("POLYGONCOUNTBUFFER", polygonCount);
    SetUInt("USEPOLYGONCOUNTBUFFER", 1);
    SetUInt("NUMPOLYGONS", 0);
    BindRW("RWNORMALUINTBUFFER", sums);
    Run("GenerateNormalsUint", 1);

    std::vector<int32_t> expectSums(v * 4, 0);
    for (uint32_t p = 0; p < m.polygons.size(); ++p) {
        if (m.polygons[p].m_second <= 2)
            continue;
        const uint32_t* c = &m.corners[m.polygons[p].m_first];
        const V3 a = XYZ(m.positions[c[0]]), b = XYZ(m.positions[c[1]]), d = XYZ(m.positions[c[2]]);
        const V3 n = Normalize(Cross(b - a, d - a));
        for (int k = 0; k < 3; ++k) {
            expectSums[c[k] * 4] += static_cast<int32_t>(4096.0f * n.x);
            expectSums[c[k] * 4 + 1] += static_cast<int32_t>(4096.0f * n.y);
            expectSums[c[k] * 4 + 2] += static_cast<int32_t>(4096.0f * n.z);
        }
    }
    const std::vector<int32_t> gotSums = sums.Read<int32_t>();
    for (uint32_t k = 0; k < gotSums.size(); ++k)
        EXPECT_NEAR(gotSums[k], expectSums[k], 1) << k;
    // Vertex 3 is the quad's fourth corner and the triangle's second: the triangle only.
    EXPECT_NE(gotSums[3 * 4 + 2], 0);

    Bind("NORMALUINTBUFFER", sums);
    BindRW("RWNORMALBUFFER", normals);
    SetUInt("POINTCOUNT", v);
    Run("NormaliseNormals", 1);
    std::vector<F4> expected(v);
    for (uint32_t i = 0; i < v; ++i) {
        const V3 s{float(gotSums[i * 4]), float(gotSums[i * 4 + 1]), float(gotSums[i * 4 + 2])};
        expected[i] = s.x == 0 && s.y == 0 && s.z == 0 ? F4{0, 0, 1, 0} : WithW(Normalize(s), 0);
    }
    ExpectNear(normals.Read<F4>(), expected, "normalise");
    EXPECT_EQ(expected[5].m_z, 1.0f);
}

TEST_F(ObjectDeformShaderTest, GenerateNormalsSumsWeightedPolygonNormals)
{
    using U2 = Fwd::ObjectLayer::UInt2;
    // Polygon normal records (xyz, weight); vertex lists; vertex 2 has none.
    const std::vector<F4> polygonNormals = {{0, 0, 1, 2.0f}, {1, 0, 0, 1.0f}, {0, 1, 0, 0.5f}};
    const std::vector<U2> lists = {{0, 2}, {2, 3}, {5, 0}, {5, 1}};
    const std::vector<uint32_t> entries = {0, 1, 0, 1, 2, 2};
    Buffer positions(RandomPoints(4, 20)), normalBuffer(polygonNormals), listBuffer(lists), entryBuffer(entries),
        out(std::vector<F4>(4, F4{9, 9, 9, 9}), true);
    const std::vector<uint32_t> vertexCount = {3, 0, 0, 0};
    Buffer countBuffer(vertexCount);
    Bind("VERTEXBUFFER", positions);
    Bind("NORMALBUFFER", normalBuffer);
    Bind("VERTEXPOLYGONLISTBUFFER", listBuffer);
    Bind("VERTEXPOLYGONINDEXBUFFER", entryBuffer);
    Bind("VERTEXCOUNTBUFFER", countBuffer);
    BindRW("RWVERTEXBUFFER", out);
    SetUInt("POINTCOUNT", 4u | 0x80000000u); // the count buffer's 3 vertices
    SetUInt("USEREMAPPEDVERTICES", 0);
    Run("GenerateNormals", 1);
    const std::vector<F4> expected = {WithW(Normalize({1, 0, 2}), 0), WithW(Normalize({1, 0.5f, 2}), 0), {0, 1, 0, 0},
                                      {9, 9, 9, 9}};
    ExpectNear(out.Read<F4>(), expected, "smooth normals");
}

TEST_F(ObjectDeformShaderTest, GenerateFlatNormalsWritesEveryCornerOfThePolygon)
{
    const NormalMesh m = MakeNormalMesh();
    // Destination: corner k of the polygon list writes element k (per-corner normals).
    std::vector<uint32_t> destination(m.corners.size());
    for (uint32_t k = 0; k < destination.size(); ++k)
        destination[k] = k;
    Buffer positions(m.positions), polygons(m.polygons), corners(m.corners), dest(destination),
        out(std::vector<F4>(m.corners.size(), F4{7, 7, 7, 7}), true);
    Bind("VERTEXBUFFER", positions);
    Bind("POLYGONLISTBUFFER", polygons);
    Bind("POLYGONINDEXBUFFER", corners);
    Bind("DESTPOLYGONINDEXBUFFER", dest);
    BindRW("RWVERTEXBUFFER", out);
    SetUInt("POINTCOUNT", 3);
    Run("GenerateFlatNormals", 1);
    std::vector<F4> expected(m.corners.size(), F4{7, 7, 7, 7});
    for (uint32_t p = 0; p < 2; ++p) {
        const uint32_t* c = &m.corners[m.polygons[p].m_first];
        const V3 a = XYZ(m.positions[c[0]]), b = XYZ(m.positions[c[1]]), d = XYZ(m.positions[c[2]]);
        const V3 n = Normalize(Cross(Normalize(b - a), Normalize(d - a)));
        for (uint32_t k = 0; k < m.polygons[p].m_second; ++k)
            expected[m.polygons[p].m_first + k] = WithW(n, 0);
    }
    ExpectNear(out.Read<F4>(), expected, "flat normals");
}

// Per-corner normals with smoothing by angle, on one vertex shared by polygons at chosen
// angles to the corner's triangle.
TEST_F(ObjectDeformShaderTest, GenerateIndexedNormalsWeighsPolygonsByAngle)
{
    using U2 = Fwd::ObjectLayer::UInt2;
    // One triangle (0, 1, 2) in the xy plane: normal +z.
    const std::vector<F4> positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    const std::vector<uint32_t> triangle = {0, 1, 2};
    const float threshold = 0.8f;
    // Polygons at cosines: 1 (key), above threshold + 0.001, below threshold - 0.001, in
    // between, and one in another smoothing group; one of weight 0 (skipped).
    const auto tilted = [](float cosine, float weight) {
        const float s = std::sqrt(1.0f - cosine * cosine);
        return F4{s, 0.0f, cosine, weight};
    };
    const std::vector<F4> polygonNormals = {tilted(1.0f, 1.0f),    tilted(0.85f, 0.3f),  tilted(0.7f, 2.0f),
                                            tilted(0.8005f, 1.0f), tilted(0.95f, 1.0f), tilted(0.99f, 0.0f)};
    const std::vector<uint32_t> groups = {4, 4, 4, 4, 9, 4};
    const std::vector<uint32_t> materials = {40, 0, 0, 0, 0, 0};
    std::vector<float> tangents;
    std::mt19937 random(21);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (uint32_t p = 0; p < polygonNormals.size(); ++p)
        for (int k = 0; k < 6; ++k)
            tangents.push_back(d(random) + (k == 0 ? 2.0f : (k == 4 ? 2.0f : 0.0f)));
    const std::vector<U2> lists = {{0, 6}, {0, 1}, {0, 1}};
    const std::vector<uint32_t> entries = {0, 1, 2, 3, 4, 5};
    Buffer vertexBuffer(positions), normalBuffer(polygonNormals), tangentBuffer(tangents), listBuffer(lists),
        entryBuffer(entries), groupBuffer(groups), materialBuffer(materials), remap(triangle),
        outNormals(std::vector<F4>(3), true), outTangents(std::vector<F4>(3), true);
    Bind("VERTEXBUFFER", vertexBuffer);
    Bind("NORMALBUFFER", normalBuffer);
    Bind("TANGENTBINORMALBUFFER", tangentBuffer);
    Bind("VERTEXPOLYGONLISTBUFFER", listBuffer);
    Bind("VERTEXPOLYGONINDEXBUFFER", entryBuffer);
    Bind("POLYGONSMOOTHGROUPBUFFER", groupBuffer);
    Bind("POLYGONMATERIALINDEXBUFFER", materialBuffer);
    Bind("REMAPINDEXBUFFER", remap);
    BindRW("RWVERTEXBUFFER", outNormals);
    BindRW("RWTANGENTBUFFER", outTangents);
    SetUInt("POINTCOUNT", 3);
    SetUInt("USEINDEXCOUNTBUFFER", 0);
    SetUInt("INDEXCOUNTINDEX", 0);
    // Material 40 reads entry 31 of the table.
    std::vector<float> table(32, 0.0f);
    table[31] = threshold;
    E().GetParameterBySemantic("SMOOTHINGANGLETABLE")->SetFloatArray(table.data(), 32);
    Run("GenerateIndexedNormals", 1);

    // The CPU reference for corner 0.
    const V3 tn{0, 0, 1};
    const float h = threshold - 0.001f;
    V3 N, T, B;
    std::vector<float> weights;
    for (uint32_t p = 0; p < 6; ++p) {
        if (!(polygonNormals[p].m_w > 1e-30f) || groups[p] != 4) {
            weights.push_back(0.0f);
            continue;
        }
        const V3 unit = Normalize(XYZ(polygonNormals[p]));
        const float x = std::clamp((Dot(unit, tn) - h) * 500.0f, 0.0f, 1.0f);
        const float s = std::max(x * x * (3.0f - 2.0f * x), 0.00001f);
        weights.push_back(s);
        N = N + s * unit;
        T = T + s * V3{tangents[p * 6], tangents[p * 6 + 1], tangents[p * 6 + 2]};
        B = B + s * V3{tangents[p * 6 + 3], tangents[p * 6 + 4], tangents[p * 6 + 5]};
    }
    EXPECT_EQ(weights[0], 1.0f);
    EXPECT_EQ(weights[1], 1.0f);
    EXPECT_EQ(weights[2], 0.00001f);
    EXPECT_GT(weights[3], 0.01f);
    EXPECT_LT(weights[3], 0.99f);
    N = Normalize(N);
    T = Normalize(T);
    B = Normalize(B);
    const V3 t = Normalize(T - N * Dot(N, T));
    const float w = Dot(Cross(N, T), B) < 0 ? -1.0f : 1.0f;
    const std::vector<F4> gotNormals = outNormals.Read<F4>();
    const std::vector<F4> gotTangents = outTangents.Read<F4>();
    ExpectNear({gotNormals[0]}, {WithW(N, 0)}, "indexed normal", 2e-4f);
    ExpectNear({gotTangents[0]}, {WithW(t, w)}, "indexed tangent", 2e-4f);
}

// ---- bounds -----------------------------------------------------------------------------------

TEST_F(ObjectDeformShaderTest, BoundsGatherClampsAndReduceAndCopyFindTheBox)
{
    const uint32_t n = 200;
    std::vector<F4> points = RandomPoints(n, 22, 50.0f);
    points[3] = {2000000.0f, 0, 0, 1};
    points[150] = {0, -3000000.0f, 0, 1};
    Buffer vertices(points);
    const uint32_t pairs = (n + 63) / 64; // 4
    Buffer pairBuffer(std::vector<float>(pairs * 6 + 6, 0.0f), true); // one spare pair
    Bind("VERTEXBUFFER", vertices);
    BindRW("RWMINMAXBUFFER", pairBuffer);
    SetUInt("POINTCOUNT", n);
    SetUInt("USEPOINTCOUNTBUFFER", 0);
    Run("GetBoundsGather", 1);
    const std::vector<float> got = pairBuffer.Read<float>();
    for (uint32_t t = 0; t <= pairs; ++t) {
        V3 low{1e6f, 1e6f, 1e6f}, high{-1e6f, -1e6f, -1e6f};
        for (uint32_t i = t * 64; i < std::min(n, t * 64 + 64); ++i) {
            const V3 p = Min(Max(XYZ(points[i]), {-1e6f, -1e6f, -1e6f}), {1e6f, 1e6f, 1e6f});
            low = Min(low, p);
            high = Max(high, p);
        }
        const float expect[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(got[t * 6 + k], expect[k]) << "pair " << t << " value " << k;
    }
    EXPECT_EQ(got[3], 1000000.0f);
    EXPECT_EQ(got[2 * 6 + 1], -1000000.0f);

    // Reduce the four pairs to one, then copy.
    Buffer reduced(std::vector<float>(6, 0.0f), true), box(std::vector<F4>(2), true);
    Bind("MINMAXBUFFER", pairBuffer);
    BindRW("RWMINMAXBUFFER", reduced);
    SetUInt("MAXNUMBOUNDS", pairs);
    Run("GetBoundsReduceLevel", 1);
    Bind("MINMAXBUFFER", reduced);
    BindRW("RWBOUNDSBUFFER", box);
    Run("CopyBounds", 1);
    V3 low{1e6f, 1e6f, 1e6f}, high{-1e6f, -1e6f, -1e6f};
    for (const F4& p : points) {
        const V3 q = Min(Max(XYZ(p), {-1e6f, -1e6f, -1e6f}), {1e6f, 1e6f, 1e6f});
        low = Min(low, q);
        high = Max(high, q);
    }
    ExpectNear(box.Read<F4>(), {WithW(low, 0), WithW(high, 0)}, "bounds", 0.0f);
}

} // namespace ObjectDeformShaderTests

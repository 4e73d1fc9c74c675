// The mesh distance-volume generator: the volume box, the pass plans of both spreading
// paths, the rasterised surface words and the distances of a cube against a CPU reference,
// signs and unreached voxels, the normal layout's technique, the refusals, and the volumes
// it borrows.
#include "FwdGpuTest.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/RenderContext.h"
#include "fwd/SDFMeshGenerator.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace SDFMeshGeneratorTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
using Buffer = D3D11::StructuredBuffer;
using Vec3 = std::array<float, 3>;

// Technique selections and dispatch group counts of one effect.
class Recorder : public Fwd::ShaderTestHook {
public:
    explicit Recorder(const Fwd::BaseShader* effect) : m_effect(effect) { Fwd::BaseShader::SetTestHook(this); }
    ~Recorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_shader != m_effect)
            return;
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_techniques.emplace_back(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatches.push_back({m_techniques.empty() ? "" : m_techniques.back(), event.m_values[0]});
    }
    uint32_t Count(const std::string& technique) const
    {
        return static_cast<uint32_t>(std::count(m_techniques.begin(), m_techniques.end(), technique));
    }
    // The x group counts of the dispatches of one technique.
    std::vector<uint32_t> Groups(const std::string& technique) const
    {
        std::vector<uint32_t> groups;
        for (const auto& d : m_dispatches)
            if (d.first == technique)
                groups.push_back(d.second);
        return groups;
    }

    const Fwd::BaseShader* m_effect;
    std::vector<std::string> m_techniques;
    std::vector<std::pair<std::string, uint32_t>> m_dispatches;
};

// The exact signed distance to the box -h .. h.
float BoxDistance(const Vec3& p, float h)
{
    float outside = 0.0f, inside = -1e30f;
    for (int i = 0; i < 3; ++i) {
        const float q = std::fabs(p[i]) - h;
        outside += std::max(q, 0.0f) * std::max(q, 0.0f);
        inside = std::max(inside, q);
    }
    return std::sqrt(outside) + std::min(inside, 0.0f);
}

// The distance from p to triangle abc (nearest point by region tests).
float TriangleDistance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    auto sub = [](const Vec3& x, const Vec3& y) { return Vec3{x[0] - y[0], x[1] - y[1], x[2] - y[2]}; };
    auto dot = [](const Vec3& x, const Vec3& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    auto at = [](const Vec3& o, const Vec3& d, float t) {
        return Vec3{o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t};
    };
    const Vec3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    Vec3 nearest;
    const Vec3 bp = sub(p, b);
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    const Vec3 cp = sub(p, c);
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    const float vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
    if (d1 <= 0 && d2 <= 0)
        nearest = a;
    else if (d3 >= 0 && d4 <= d3)
        nearest = b;
    else if (vc <= 0 && d1 >= 0 && d3 <= 0)
        nearest = at(a, ab, d1 / (d1 - d3));
    else if (d6 >= 0 && d5 <= d6)
        nearest = c;
    else if (vb <= 0 && d2 >= 0 && d6 <= 0)
        nearest = at(a, ac, d2 / (d2 - d6));
    else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        nearest = at(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    else {
        const float denom = 1.0f / (va + vb + vc);
        nearest = at(at(a, ab, vb * denom), ac, vc * denom);
    }
    const Vec3 d = sub(p, nearest);
    return std::sqrt(dot(d, d));
}

class SDFGeneratorTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        MakeCube();
    }
    void TearDown() override
    {
        for (Buffer* buffer : m_buffers)
            buffer->Release();
        m_buffers.clear();
        FwdGpuTest::TearDown();
    }

    Buffer* MakeBuffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new Buffer();
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        m_buffers.push_back(buffer);
        return buffer;
    }

    // The cube -0.5 .. 0.5: four vertices a face with the face's normal, two triangles a
    // face wound so that the face normal points out.
    void MakeCube()
    {
        std::vector<float> positions, normals, uvs;
        std::vector<uint32_t> packed;
        for (int face = 0; face < 6; ++face) {
            const int n = face / 2;
            const float sign = (face % 2) ? -1.0f : 1.0f;
            const int u = (n + 1) % 3, v = (n + 2) % 3;
            const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            const uint32_t base = static_cast<uint32_t>(m_cubePositions.size());
            for (const auto& c : corners) {
                Vec3 p{};
                p[n] = 0.5f * sign;
                p[u] = c[0];
                p[v] = c[1];
                m_cubePositions.push_back(p);
                positions.insert(positions.end(), {p[0], p[1], p[2], 1.0f});
                float nn[4] = {0, 0, 0, 0};
                nn[n] = sign;
                normals.insert(normals.end(), nn, nn + 4);
                uint32_t word = 0;
                for (int k = 0; k < 3; ++k)
                    word |= static_cast<uint32_t>(std::lround((nn[k] + 1.0f) * 127.5f)) << (8 * k);
                packed.push_back(word);
                uvs.insert(uvs.end(), {c[0] + 0.5f, c[1] + 0.5f});
            }
            // (u, v, n) is right-handed, so counter-clockwise in (u, v) faces +n.
            const uint32_t order[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& t : order)
                for (int k = 0; k < 3; ++k)
                    m_cubeIndices.push_back(base + (sign > 0 ? t[k] : t[2 - k]));
        }
        m_data.m_positionBuffer = MakeBuffer(24, 16, positions.data());
        m_data.m_vertexNormalBuffer = MakeBuffer(24, 16, normals.data());
        m_packedNormals = MakeBuffer(24, 4, packed.data());
        m_data.m_vertexUVBuffer = MakeBuffer(24, 8, uvs.data());
        m_data.m_indexBuffer = MakeBuffer(36, 4, m_cubeIndices.data());
        m_data.m_triangleCount = 12;
        const float bounds[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        std::memcpy(m_data.m_bounds, bounds, sizeof(bounds));
    }

    // Locked entries of the render-target cache, all kinds.
    int LockedEntries() const
    {
        int locked = 0;
        for (uint32_t kind = 0; kind < D3D11::RenderTargetCache::kKindCount; ++kind)
            for (const auto* entry : Cache()->GetEntries(static_cast<D3D11::RenderTargetCache::Kind>(kind)))
                locked += entry->IsLocked() ? 1 : 0;
        return locked;
    }

    // The world position of voxel (x, y, z) of a cube volume of size n and half size s
    // about the origin.
    static Vec3 VoxelPosition(uint32_t x, uint32_t y, uint32_t z, uint32_t n, float s)
    {
        const float inv = 1.0f / static_cast<float>(n);
        return {(x * inv * 2 - 1) * s, (y * inv * 2 - 1) * s, (z * inv * 2 - 1) * s};
    }

    std::vector<Buffer*> m_buffers;
    std::vector<Vec3> m_cubePositions;
    std::vector<uint32_t> m_cubeIndices;
    Buffer* m_packedNormals = nullptr;
    Fwd::ObjectRenderData m_data;
    Fwd::RenderContext m_context;
};

TEST(SDFMeshGeneratorPlan, VolumeBoxOfAUnitCube)
{
    const float bounds[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    const Core::Matrix4 box = Fwd::SDFMeshGenerator::VolumeBox(bounds, Core::Matrix4::Identity());
    EXPECT_FLOAT_EQ(box.m[0][0], 0.625f);
    EXPECT_FLOAT_EQ(box.m[1][1], 0.625f);
    EXPECT_FLOAT_EQ(box.m[2][2], 0.625f);
    EXPECT_FLOAT_EQ(box.m[3][0], 0.0f);
    // Uneven bounds: the largest half extent, about the centre, then the world matrix.
    const float uneven[6] = {1.0f, 0.0f, 0.0f, 3.0f, 4.0f, 1.0f};
    Core::Matrix4 world;
    world.SetTranslation(10.0f, 0.0f, 0.0f);
    const Core::Matrix4 moved = Fwd::SDFMeshGenerator::VolumeBox(uneven, world);
    EXPECT_FLOAT_EQ(moved.m[1][1], 2.0f * 1.05f + 0.1f);
    EXPECT_FLOAT_EQ(moved.m[3][0], 12.0f);
    EXPECT_FLOAT_EQ(moved.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(moved.m[3][2], 0.5f);
}

TEST(SDFMeshGeneratorPlan, JumpFloodPassesAndPyramidLevels)
{
    const std::pair<uint32_t, uint32_t> passes[] = {{64, 6}, {128, 7}, {256, 8}, {2, 1}, {1, 1}, {100, 7}};
    for (const auto& [width, count] : passes)
        EXPECT_EQ(Fwd::SDFMeshGenerator::JumpFloodPassCount(width), count) << width;

    using Plan = Fwd::SDFMeshGenerator::PyramidPlan;
    auto widths = [](const Plan& plan) {
        std::vector<uint32_t> down, up, stored;
        for (const auto& s : plan.m_down)
            down.push_back(s.m_width);
        for (const auto& s : plan.m_up) {
            up.push_back(s.m_size.m_width);
            stored.push_back(s.m_storedLevel);
        }
        return std::array<std::vector<uint32_t>, 3>{down, up, stored};
    };
    const auto p64 = widths(Fwd::SDFMeshGenerator::PlanPyramid(64, 64, 64));
    EXPECT_EQ(p64[0], (std::vector<uint32_t>{32, 16, 8, 4}));
    EXPECT_EQ(p64[1], (std::vector<uint32_t>{8, 16, 32, 64}));
    EXPECT_EQ(p64[2], (std::vector<uint32_t>{3, 2, 1, 0}));
    const auto p4 = widths(Fwd::SDFMeshGenerator::PlanPyramid(4, 4, 4));
    EXPECT_TRUE(p4[0].empty());
    EXPECT_TRUE(p4[1].empty());
    // 100: the step from 6 is the last; the 24-step reads the stored 25-level (level 2).
    const auto p100 = widths(Fwd::SDFMeshGenerator::PlanPyramid(100, 100, 100));
    EXPECT_EQ(p100[0], (std::vector<uint32_t>{50, 25, 12, 6, 3}));
    EXPECT_EQ(p100[1], (std::vector<uint32_t>{6, 12, 24, 48, 96}));
    EXPECT_EQ(p100[2], (std::vector<uint32_t>{4, 3, 2, 1, 0}));
}

// The rasterised surface words alone (an effect without the spreading techniques): every
// voxel within half a voxel of the surface names a triangle at the quantised distance the
// CPU finds, along all three dominant axes.
TEST_F(SDFGeneratorTest, RasterisedSurfaceWordsMatchTheCPU)
{
    const char* text = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(Fwd::FindBuiltInEffectSource("SDFMeshShader", &text, &size));
    std::string source(text, size);
    const std::string flood = "technique11 JumpFlood\r\n";
    const size_t at = source.find(flood);
    ASSERT_NE(at, std::string::npos);
    source.replace(at, flood.size(), "technique11 JumpFloodWithheld\r\n");
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateEffectFromSource("SDFMeshShaderNoFlood", source.data(), source.size(), *effect))
        << effect->GetErrorText();

    Fwd::SDFMeshGenerator generator;
    generator.SetEffect(effect);
    Fwd::SDFMeshOutput output;
    constexpr uint32_t n = 16;
    ASSERT_TRUE(generator.Generate(output, m_data, m_context, n, n, n, false, nullptr, false, false, true));
    ASSERT_NE(output.m_distanceVolume, nullptr);
    const std::vector<uint8_t> bytes = ReadBack(output.m_distanceVolume->GetTexture3D());
    ASSERT_EQ(bytes.size(), n * n * n * 4u);
    std::vector<uint32_t> words(n * n * n);
    std::memcpy(words.data(), bytes.data(), bytes.size());

    const float s = 0.625f;
    const float voxel = 2.0f * s / n;
    int near = 0, covered = 0;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const Vec3 p = VoxelPosition(x, y, z, n, s);
                const uint32_t word = words[(z * n + y) * n + x];
                if (std::fabs(BoxDistance(p, 0.5f)) >= 0.5f * voxel)
                    continue;
                ++near;
                if (word == 0xFFFFFFFFu)
                    continue;
                ++covered;
                const uint32_t t = word & 0xFFFFFu;
                ASSERT_LT(t, 12u);
                const float e = TriangleDistance(p, m_cubePositions[m_cubeIndices[3 * t]],
                                                 m_cubePositions[m_cubeIndices[3 * t + 1]],
                                                 m_cubePositions[m_cubeIndices[3 * t + 2]]);
                const uint32_t q = static_cast<uint32_t>(std::min(e / s * 2047.5f, 4095.0f));
                EXPECT_NEAR(static_cast<double>(word >> 20), static_cast<double>(q), 1.0) << x << " " << y << " " << z;
                // The nearest triangle at the voxel's distance from the surface.
                EXPECT_NEAR(e, std::fabs(BoxDistance(p, 0.5f)), 1e-4f);
            }
    EXPECT_GT(near, 0);
    EXPECT_EQ(covered, near);
    output.Release();
    generator.SetEffect(nullptr);
    effect->Release();
}

TEST_F(SDFGeneratorTest, JumpFloodedCubeMatchesTheExactDistancesWithinAVoxel)
{
    Fwd::SDFMeshGenerator generator;
    ASSERT_NE(generator.GetEffect(), nullptr);
    Recorder recorder(generator.GetEffect());
    Fwd::SDFMeshOutput output;
    constexpr uint32_t n = 64;
    ASSERT_EQ(LockedEntries(), 0);
    ASSERT_TRUE(generator.Generate(output, m_data, m_context, n, n, n, true, nullptr, true, true, true));
    // Only the three output volumes stay borrowed.
    EXPECT_EQ(LockedEntries(), 3);
    EXPECT_EQ(recorder.Groups("JumpFlood"), std::vector<uint32_t>(6, 16));
    EXPECT_EQ(recorder.Count("GenerateDistanceFieldFloatNormals"), 1u);
    EXPECT_EQ(recorder.Count("ValidateDistanceField"), 1u);
    EXPECT_EQ(recorder.Count("ValidateDistanceFieldReverse"), 1u);
    EXPECT_FLOAT_EQ(output.m_sdfToWorld.m[0][0], 0.625f);
    ASSERT_NE(output.m_uvVolume, nullptr);
    ASSERT_NE(output.m_colourVolume, nullptr);

    const std::vector<float> field = ReadFloats(output.m_distanceVolume->GetTexture3D());
    ASSERT_EQ(field.size(), n * n * n);
    const float s = 0.625f;
    const float voxel = 2.0f * s / n;
    auto at = [&](uint32_t x, uint32_t y, uint32_t z) { return field[(z * n + y) * n + x]; };
    // The centre: half a cube inside.
    EXPECT_NEAR(at(32, 32, 32), -0.5f, voxel);
    int wrongSign = 0;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const float exact = BoxDistance(VoxelPosition(x, y, z, n, s), 0.5f);
                if (exact > 0.0f) {
                    ASSERT_NEAR(at(x, y, z), exact, voxel) << x << " " << y << " " << z;
                }
                if (std::fabs(exact) > voxel && (at(x, y, z) < 0.0f) != (exact < 0.0f))
                    ++wrongSign;
            }
    EXPECT_EQ(wrongSign, 0);
    output.Release();
    EXPECT_EQ(LockedEntries(), 0);
}

TEST_F(SDFGeneratorTest, PyramidAtAHundredWritesEveryLevelAndTheFullVolume)
{
    Fwd::SDFMeshGenerator generator;
    Recorder recorder(generator.GetEffect());
    Fwd::SDFMeshOutput output;
    constexpr uint32_t n = 100;
    ASSERT_TRUE(generator.Generate(output, m_data, m_context, n, n, n, true, nullptr, false, false, false));
    EXPECT_EQ(LockedEntries(), 1);
    // Groups of four voxels: levels 50, 25, 12, 6, 3 down, 6 .. 96 up, then the full 100.
    EXPECT_EQ(recorder.Groups("DownsampleDistanceField"), (std::vector<uint32_t>{13, 7, 3, 2, 1}));
    EXPECT_EQ(recorder.Groups("GrowDistanceField"), (std::vector<uint32_t>{13, 7, 3, 2, 1}));
    EXPECT_EQ(recorder.Groups("UpsampleDistanceField"), (std::vector<uint32_t>{2, 3, 6, 12, 24}));
    EXPECT_EQ(recorder.Groups("GenerateDistanceFieldFloatNormals"), (std::vector<uint32_t>{25}));
    EXPECT_EQ(recorder.Count("JumpFlood"), 0u);
    const auto& desc = output.m_distanceVolume->GetDesc();
    EXPECT_EQ(desc.Width, n);
    EXPECT_EQ(desc.Depth, n);
    // Distances are in volume units here: the centre is 0.5 / 0.625 inside.
    const std::vector<float> field = ReadFloats(output.m_distanceVolume->GetTexture3D());
    EXPECT_NEAR(field[(50 * n + 50) * n + 50], -0.8f, 2.0f / n);
    output.Release();
}

// A volume box ten times the cube, four voxels wide, pyramid path: nothing goes down and the
// final pass reads the rasterised words, so voxels away from the cube stay unreached.
TEST_F(SDFGeneratorTest, UnreachedVoxelsReadAThousand)
{
    Fwd::SDFMeshGenerator generator;
    Recorder recorder(generator.GetEffect());
    Fwd::SDFMeshOutput output;
    const Core::Matrix4 box = Core::Matrix4::Scaling(10.0f, 10.0f, 10.0f);
    ASSERT_TRUE(generator.Generate(output, m_data, m_context, 4, 4, 4, true, &box, false, false, false));
    EXPECT_EQ(recorder.Count("DownsampleDistanceField"), 0u);
    EXPECT_EQ(recorder.Count("UpsampleDistanceField"), 0u);
    const std::vector<float> field = ReadFloats(output.m_distanceVolume->GetTexture3D());
    ASSERT_EQ(field.size(), 64u);
    // Every triangle's slices start at 1 on its axis, so only the corner voxel is missed.
    EXPECT_EQ(field[0], 1000.0f);
    EXPECT_EQ(std::count(field.begin(), field.end(), 1000.0f), 1);
    output.Release();
}

TEST_F(SDFGeneratorTest, PackedNormalsSelectThePackedTechnique)
{
    Fwd::SDFMeshGenerator generator;
    Recorder recorder(generator.GetEffect());
    m_data.m_vertexNormalBuffer = m_packedNormals;
    Fwd::SDFMeshOutput output;
    ASSERT_TRUE(generator.Generate(output, m_data, m_context, 16, 16, 16, true, nullptr, false, false, true));
    EXPECT_EQ(recorder.Count("GenerateDistanceFieldPackedNormals"), 1u);
    EXPECT_EQ(recorder.Count("GenerateDistanceFieldFloatNormals"), 0u);
    // The packed normals sign the field as the float ones do.
    const std::vector<float> field = ReadFloats(output.m_distanceVolume->GetTexture3D());
    EXPECT_NEAR(field[(8 * 16 + 8) * 16 + 8], -0.5f, 2.0f * 0.625f / 16);
    EXPECT_GT(field[0], 0.0f);
    output.Release();
}

TEST_F(SDFGeneratorTest, RefusalsLeaveTheOutputAlone)
{
    Fwd::SDFMeshGenerator generator;
    auto* uncreated = new Fwd::BaseShader();
    struct Case {
        const char* m_name;
        void (*m_apply)(Fwd::ObjectRenderData&);
        bool m_noEffect;
    };
    const Case cases[] = {
        {"no effect", [](Fwd::ObjectRenderData&) {}, true},
        {"no positions", [](Fwd::ObjectRenderData& d) { d.m_positionBuffer = nullptr; }, false},
        {"no indices", [](Fwd::ObjectRenderData& d) { d.m_indexBuffer = nullptr; }, false},
        {"no triangles", [](Fwd::ObjectRenderData& d) { d.m_triangleCount = 0; }, false},
        {"inverted bounds", [](Fwd::ObjectRenderData& d) { d.m_bounds[0] = 2.0f; }, false},
        {"too many triangles", [](Fwd::ObjectRenderData& d) { d.m_triangleCount = 1048576; }, false},
    };
    for (const Case& c : cases) {
        Fwd::ObjectRenderData data = m_data;
        c.m_apply(data);
        generator.SetEffect(c.m_noEffect ? uncreated : nullptr);
        Fwd::SDFMeshOutput output;
        output.m_sdfToWorld.m[0][0] = 7.0f;
        auto* marker = reinterpret_cast<D3D11::VolumeTexture*>(&output);
        output.m_distanceVolume = marker;
        EXPECT_FALSE(generator.Generate(output, data, m_context, 8, 8, 8, true, nullptr, true, true, true)) << c.m_name;
        EXPECT_EQ(output.m_distanceVolume, marker) << c.m_name;
        EXPECT_EQ(output.m_uvVolume, nullptr) << c.m_name;
        EXPECT_EQ(output.m_sdfToWorld.m[0][0], 7.0f) << c.m_name;
        EXPECT_EQ(LockedEntries(), 0) << c.m_name;
    }
    generator.SetEffect(nullptr);
    uncreated->Release();
}

} // namespace SDFMeshGeneratorTests

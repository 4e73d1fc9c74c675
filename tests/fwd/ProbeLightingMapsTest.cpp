// The probe maps: the octahedral layout and depth encoding on the CPU (round trips, border
// texels, the depth texel of a colour texel), and on the GPU the two ways the maps are
// filled: the cube path capturing an object node through pass -27 and folding the cube into
// the atlas through a mip-0 view, and the point path throwing a point cache's lit points into
// the depth and colour maps.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/PointCacheNode.h"
#include "fwd/ProbeGridNode.h"
#include "fwd/ProbeLightingMapping.h"
#include "fwd/ProbeLightingNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace ProbeLightingMapsTests {

using namespace Orvane;
using Fwd::ProbeLightingNode;
namespace PM = Fwd::ProbeMapping;

// ---- CPU mirror -----------------------------------------------------------------------------

TEST(ProbeMappingTest, InteriorTexelsRoundTripThroughTheirDirections)
{
    for (uint32_t size : {8u, 34u, 64u}) {
        for (uint32_t y = 1; y + 1 < size; ++y)
            for (uint32_t x = 1; x + 1 < size; ++x) {
                const PM::Direction d = PM::MapTexelDirection({x, y}, size);
                EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-5f);
                const PM::Texel back = PM::MapTexel(d, size);
                ASSERT_EQ(back, (PM::Texel{x, y})) << size << " " << x << "," << y;
                // Texture coordinates of the direction fall inside the same texel.
                const PM::Point uv = PM::MapUV(d, size);
                EXPECT_EQ(uint32_t(uv[0] * float(size)), x);
                EXPECT_EQ(uint32_t(uv[1] * float(size)), y);
            }
    }
    // The axes: +Z in the middle, -Z in the corners, +/-X and +/-Y at the edge midpoints.
    const uint32_t s = 34;
    EXPECT_EQ(PM::MapTexel({0, 0, 1}, s), (PM::Texel{17, 17}));
    EXPECT_EQ(PM::MapTexel({1, 0, 0}, s), (PM::Texel{s - 2, 17}));
    EXPECT_EQ(PM::MapTexel({-1, 0, 0}, s), (PM::Texel{1, 17}));
    EXPECT_EQ(PM::MapTexel({0, 1, 0}, s), (PM::Texel{17, s - 2}));
    EXPECT_EQ(PM::MapTexel({0, 0, -1}, s), (PM::Texel{s - 2, s - 2}));
}

// Every border texel repeats an interior texel that lies next to it across the fold, and
// the copies of each interior texel are exactly the border texels that name it.
TEST(ProbeMappingTest, BorderTexelsRepeatTheirNeighboursAcrossTheFold)
{
    for (uint32_t size : {6u, 16u}) {
        std::set<std::pair<uint32_t, uint32_t>> fromCopies, fromSources;
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                const PM::Texel t{x, y};
                const PM::Texel source = PM::BorderSource(t, size);
                EXPECT_FALSE(PM::IsBorderTexel(source, size)) << x << "," << y;
                if (!PM::IsBorderTexel(t, size)) {
                    EXPECT_EQ(source, t);
                    std::array<PM::Texel, 3> copies;
                    const uint32_t n = PM::BorderCopies(t, size, copies);
                    for (uint32_t i = 0; i < n; ++i) {
                        EXPECT_TRUE(PM::IsBorderTexel(copies[i], size));
                        EXPECT_EQ(PM::BorderSource(copies[i], size), t);
                        fromCopies.insert({copies[i][0], copies[i][1]});
                    }
                    continue;
                }
                fromSources.insert({x, y});
                // Across the fold the border texel and its source see nearly the same direction:
                // the source's direction is the nearest interior one to the border texel's point.
                const PM::Direction a = PM::MapTexelDirection(source, size);
                const PM::Direction b = PM::OctDecode(PM::MapTexelPoint(t, size));
                const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
                EXPECT_GT(dot, std::cos(3.0f * 3.14159265f / float(size - 2))) << size << " " << x << "," << y;
            }
        EXPECT_EQ(fromCopies, fromSources) << size;
        EXPECT_EQ(fromSources.size(), size_t(4 * size - 4));
    }
    // A corner repeats the opposite interior corner.
    EXPECT_EQ(PM::BorderSource({0, 0}, 10), (PM::Texel{8, 8}));
    EXPECT_EQ(PM::BorderSource({9, 0}, 10), (PM::Texel{1, 8}));
}

TEST(ProbeMappingTest, DepthTexelsAndDepthEncoding)
{
    // A colour texel (map 2D) lies in the depth texel (map D) that holds its direction, and
    // every depth texel covers two or three colour texels on each axis.
    const uint32_t d = 16, s = 32;
    std::vector<uint32_t> covered(size_t(d) * d, 0);
    for (uint32_t y = 0; y < s; ++y)
        for (uint32_t x = 0; x < s; ++x) {
            const PM::Texel depth = PM::DepthTexel({x, y}, s, d);
            EXPECT_FALSE(PM::IsBorderTexel(depth, d));
            if (!PM::IsBorderTexel({x, y}, s)) {
                EXPECT_EQ(depth, PM::MapTexel(PM::MapTexelDirection({x, y}, s), d)) << x << "," << y;
                ++covered[depth[1] * d + depth[0]];
            }
        }
    for (uint32_t y = 1; y + 1 < d; ++y)
        for (uint32_t x = 1; x + 1 < d; ++x) {
            EXPECT_GE(covered[y * d + x], 4u);
            EXPECT_LE(covered[y * d + x], 9u);
        }

    // Nearer surfaces encode larger; nothing seen (0) decodes far away.
    uint32_t previous = 0;
    for (float distance : {1000.0f, 100.0f, 2.0f, 0.5f, 0.0f}) {
        const uint32_t encoded = PM::EncodeDepth(distance);
        EXPECT_GT(encoded, previous) << distance;
        EXPECT_NEAR(PM::DecodeDepth(encoded), distance, distance * 1e-5f + 1e-6f);
        previous = encoded;
    }
    EXPECT_EQ(PM::EncodeDepth(-3.0f), PM::EncodeDepth(0.0f));
    EXPECT_GT(PM::DecodeDepth(0), 1e29f);
}

// ---- GPU --------------------------------------------------------------------------------------

// The bytes of one level of one slice of a texture array.
std::vector<uint8_t> ReadSlice(Gpu::Device* device, Gpu::Context* gpu, Gpu::Texture2D* texture, uint32_t mip,
                               uint32_t slice, uint32_t bytesPerTexel)
{
    Gpu::Texture2DDesc desc = texture->Desc();
    const uint32_t levels = desc.MipLevels;
    desc.Width = std::max(1u, desc.Width >> mip);
    desc.Height = std::max(1u, desc.Height >> mip);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.MiscFlags = 0;
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    std::vector<uint8_t> bytes;
    Gpu::Texture2D* staging = nullptr;
    if (device->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK)
        return bytes;
    gpu->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, mip + slice * levels, nullptr);
    Gpu::MappedSubresource mapped;
    if (gpu->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        const size_t row = size_t(desc.Width) * bytesPerTexel;
        bytes.resize(row * desc.Height);
        for (uint32_t y = 0; y < desc.Height; ++y)
            std::memcpy(&bytes[y * row], static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, row);
        gpu->Unmap(staging, 0);
    }
    staging->Release();
    return bytes;
}

// A slice of an RGBA8 or RGBA16 unorm map as floats, four a texel.
struct Map {
    uint32_t size = 0;
    std::vector<float> texels;
    std::array<float, 4> At(PM::Texel t) const
    {
        const size_t i = (size_t(t[1]) * size + t[0]) * 4;
        return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
    }
};

class ProbeLightingMapsGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    Map ReadMap(D3D11::TextureArray* atlas, uint32_t mip, uint32_t slice)
    {
        Map map;
        const uint32_t format = atlas->GetDesc().Format;
        const bool wide = format == Gpu::FORMAT_R16G16B16A16_UNORM;
        const std::vector<uint8_t> bytes = ReadSlice(m_device->GetDevice(), m_device->GetDeviceContext(),
                                                     atlas->GetTexture2D(), mip, slice, wide ? 8 : 4);
        map.size = std::max(1u, atlas->GetDesc().Width >> mip);
        map.texels.resize(bytes.size() / (wide ? 2 : 1));
        for (size_t i = 0; i < map.texels.size(); ++i) {
            if (wide) {
                uint16_t v;
                std::memcpy(&v, &bytes[i * 2], 2);
                map.texels[i] = float(v) / 65535.0f;
            } else {
                map.texels[i] = float(bytes[i]) / 255.0f;
            }
        }
        return map;
    }
    std::vector<uint32_t> ReadDepth(D3D11::TextureArray* atlas, uint32_t slice)
    {
        const std::vector<uint8_t> bytes =
            ReadSlice(m_device->GetDevice(), m_device->GetDeviceContext(), atlas->GetTexture2D(), 0, slice, 4);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        return words;
    }
};

// ---- cube path -------------------------------------------------------------------------------

// A wall 4 x 4 at x = 2 (a polygon of each winding), red, glowing at full strength.
std::vector<uint8_t> RedWallObject()
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Wall"});
    b.Layer(0, "wall").Points({2.0f, -2.0f, -2.0f, 2.0f, 2.0f, -2.0f, 2.0f, 2.0f, 2.0f, 2.0f, -2.0f, 2.0f});
    b.Faces({{0, 1, 2, 3}, {3, 2, 1, 0}});
    b.PolygonTags("SURF", {{0, 0}, {1, 0}});
    b.Begin("SURF").S0("Wall").S0("");
    b.Sub("COLR").F4s({1.0f, 0.0f, 0.0f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

class ProbeLightingCubeGpuTest : public ProbeLightingMapsGpuTest {
protected:
    void SetUp() override
    {
        ProbeLightingMapsGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_wall = std::make_unique<Fwd::ObjectNode>();
        m_wall->m_flags |= Core::BaseNode::kFlagActive;
        m_wall->SetEndTime(100.0);
        m_object = new OrvaneResource::Object();
        const std::vector<uint8_t> bytes = RedWallObject();
        const OrvaneResource::ObjectLoadOptions options;
        m_handler->m_importSettings = &options;
        ASSERT_TRUE(m_object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), m_handler));
        m_handler->m_importSettings = nullptr;
        for (OrvaneResource::Material& surface : m_object->GetSurfaces()) {
            surface.m_material.m_blendMode = 0;
            surface.m_material.m_emissiveness = 1.0f;
            surface.m_material.m_backfaceCullMode = 0;
            surface.m_effect = m_wall->GetUberShader();
        }
        m_wall->SetObject(m_object);
        m_wall->SetLayerIndex(1);
        m_manager->BeginFrame();
        m_parent.AddChild(m_wall.get());
        m_parent.BeginFrame(nullptr, &m_context, m_manager);
        m_parent.UpdateChildren(nullptr, &m_context, m_manager);
        m_parent.RemoveAllChildren();
        ASSERT_GT(m_manager->GetMeshDrawcallCount(), 0u);
        m_manager->PrepareDrawcalls(m_context);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_wall.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        if (m_object)
            m_object->Release();
        m_handler->Release();
        m_device->ClearRenderTargetCache();
        ProbeLightingMapsGpuTest::TearDown();
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Scenegraph::Node m_parent;
    std::unique_ptr<Fwd::ObjectNode> m_wall;
    OrvaneResource::Object* m_object = nullptr;
};

TEST(ProbeLightingCubeMatrices, EachFaceLooksAlongItsAxisFromTheProbe)
{
    const float position[3] = {1.0f, 2.0f, 3.0f};
    Core::Matrix4 faces[6];
    ProbeLightingNode::GetCubeCaptureMatrices(position, faces);
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        // A point 5 along the face's axis lands in the middle of the face, in front of it.
        const float p[4] = {position[0] + 5 * axes[f][0], position[1] + 5 * axes[f][1], position[2] + 5 * axes[f][2], 1};
        float clip[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                clip[c] += p[r] * faces[f].m[r][c];
        EXPECT_NEAR(clip[0] / clip[3], 0.0f, 1e-5f) << f;
        EXPECT_NEAR(clip[1] / clip[3], 0.0f, 1e-5f) << f;
        EXPECT_NEAR(clip[3], 5.0f, 1e-4f) << f;
        EXPECT_NEAR(clip[2] / clip[3], 210.0f / 209.998f * (1.0f - 0.002f / 5.0f), 1e-5f) << f;
    }
    // Direct3D's cube layout: on +X, up is +Y and right is -Z; on +Y, up is -Z and right +X.
    const auto project = [&](int f, float x, float y, float z) {
        const float p[4] = {position[0] + x, position[1] + y, position[2] + z, 1};
        float clip[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                clip[c] += p[r] * faces[f].m[r][c];
        return std::array<float, 2>{clip[0] / clip[3], clip[1] / clip[3]};
    };
    EXPECT_GT(project(0, 5, 1, 0)[1], 0.1f);
    EXPECT_GT(project(0, 5, 0, -1)[0], 0.1f);
    EXPECT_LT(project(2, 0, 5, 1)[1], -0.1f);
    EXPECT_GT(project(2, 1, 5, 0)[0], 0.1f);
}

TEST_F(ProbeLightingCubeGpuTest, AnEmissiveRedWallAtPlusXReadsRedTowardPlusXOnly)
{
    ProbeLightingNode node;
    Scenegraph::Node probe;
    probe.SetEndTime(100.0);
    node.AddChild(&probe);
    node.m_probeMapSize = 16;
    node.GetProbeMapJob()->Execute(m_context, *m_manager);
    node.RemoveAllChildren();

    D3D11::TextureArray* atlas = node.GetProbeMapAtlas();
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(node.GetPointCacheNode(), nullptr);
    const uint32_t s = 32;
    const Map map = ReadMap(atlas, 0, 0);
    ASSERT_EQ(map.size, s);
    const auto plusX = map.At(PM::MapTexel({1, 0, 0}, s));
    const auto minusX = map.At(PM::MapTexel({-1, 0, 0}, s));
    EXPECT_GT(plusX[0], 0.9f);
    EXPECT_LT(plusX[1], 0.1f);
    EXPECT_LT(plusX[2], 0.1f);
    EXPECT_LT(minusX[0], 0.1f);
    // Toward +Y (the wall ends at 45 degrees) nothing is seen either.
    EXPECT_LT(map.At(PM::MapTexel({0, 1, 0}, s))[0], 0.1f);
    // The +X border texels repeat the texels beside them.
    const PM::Texel inside = PM::MapTexel({1, 0, 0}, s);
    const PM::Texel border{s - 1, s - 1 - inside[1]};
    ASSERT_EQ(PM::BorderSource(border, s), inside);
    EXPECT_EQ(map.At(border), plusX);

    // The device made the mips from mip 0: the wall still shows toward +X one level down.
    const Map level1 = ReadMap(atlas, 1, 0);
    EXPECT_GT(level1.At(PM::MapTexel({1, 0, 0}, s / 2))[0], 0.5f);
    EXPECT_LT(level1.At(PM::MapTexel({-1, 0, 0}, s / 2))[0], 0.1f);

    // The diffuse map is the blurred probe map: red toward +X, fading away from it.
    ASSERT_NE(node.GetDiffuseMapAtlas(), nullptr);
    const Map diffuse = ReadMap(node.GetDiffuseMapAtlas(), 0, 0);
    const float towardWall = diffuse.At(PM::MapTexel({1, 0, 0}, s))[0];
    const float sideways = diffuse.At(PM::MapTexel({0, 0, 1}, s))[0];
    const float away = diffuse.At(PM::MapTexel({-1, 0, 0}, s))[0];
    EXPECT_GT(towardWall, 0.2f);
    EXPECT_GT(towardWall, sideways);
    EXPECT_GT(sideways, away);
    EXPECT_LT(away, 0.05f);
    EXPECT_LT(diffuse.At(PM::MapTexel({1, 0, 0}, s))[1], 0.02f);
}

// A probe whose capture draws nothing keeps its map; the context comes back as it was: the
// camera, view and projection, the multi-view count and the point-shadow settings.
TEST_F(ProbeLightingMapsGpuTest, EmptyCapturesKeepTheirMapsAndTheContextIsRestored)
{
    ProbeLightingNode node;
    Scenegraph::Node probe, camera;
    probe.SetEndTime(100.0);
    node.AddChild(&probe);
    node.m_probeMapSize = 8;
    Fwd::RenderContext context;
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    node.GatherProbes(&context);
    ASSERT_TRUE(node.MakeAtlases());
    // A map drawn earlier: every byte 0x40.
    ASSERT_TRUE(node.GetProbeMapAtlas()->ClearUAV(0x40404040u));

    const Core::Matrix4 view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    const Core::Matrix4 projection = Core::Matrix4::PerspectiveFov(1.0f, 1.5f, 0.1f, 50.0f);
    context.m_view = view;
    context.m_projection = projection;
    context.m_cameraNode = &camera;
    context.m_activeMultiViewSet.m_count = 2;
    const float attenuation[4] = {1, 2, 3, 4};
    std::copy(attenuation, attenuation + 4, context.m_pointShadowPositionAttenuation);
    node.GetProbeMapJob()->Execute(context, *manager);

    EXPECT_EQ(context.m_view, view);
    EXPECT_EQ(context.m_projection, projection);
    EXPECT_EQ(context.m_cameraNode, &camera);
    EXPECT_EQ(context.m_activeMultiViewSet.m_count, 2);
    EXPECT_EQ(context.m_pointShadowTransforms, nullptr);
    EXPECT_EQ(std::vector<float>(context.m_pointShadowPositionAttenuation, context.m_pointShadowPositionAttenuation + 4),
              std::vector<float>(attenuation, attenuation + 4));
    const Map map = ReadMap(node.GetProbeMapAtlas(), 0, 0);
    for (float v : map.texels)
        ASSERT_NEAR(v, float(0x40) / 255.0f, 1e-6f);
    node.RemoveAllChildren();
    manager->Release();
}

// The probe maps are written through a view of mip 0 over every slice, in the atlas's format.
TEST_F(ProbeLightingMapsGpuTest, TheMip0ViewCoversEverySliceOfTheFirstLevel)
{
    ProbeLightingNode node;
    EXPECT_EQ(node.CreateProbeMapMip0View(), nullptr);
    Scenegraph::Node a, b, c;
    for (Scenegraph::Node* child : {&a, &b, &c}) {
        child->SetEndTime(100.0);
        node.AddChild(child);
    }
    node.m_probeMapSize = 8;
    node.m_hdr = 1;
    Fwd::RenderContext context;
    node.GatherProbes(&context);
    ASSERT_TRUE(node.MakeAtlases());
    Gpu::UnorderedAccessView* view = node.CreateProbeMapMip0View();
    ASSERT_NE(view, nullptr);
    Gpu::UnorderedAccessViewDesc desc;
    view->GetDesc(&desc);
    EXPECT_EQ(desc.Format, uint32_t(Gpu::FORMAT_R16G16B16A16_FLOAT));
    EXPECT_EQ(desc.ViewDimension, uint32_t(Gpu::UAV_DIMENSION_TEXTURE2DARRAY));
    EXPECT_EQ(desc.Texture2DArray.MipSlice, 0u);
    EXPECT_EQ(desc.Texture2DArray.FirstArraySlice, 0u);
    EXPECT_EQ(desc.Texture2DArray.ArraySize, 3u);
    view->Release();
    node.RemoveAllChildren();
}

// ---- point path ------------------------------------------------------------------------------

uint16_t PackCoordinate(float v) { return uint16_t(std::lround((v * 0.5f + 0.5f) * 65535.0f)); }

// A point cache holding a wall of 21 x 21 red points at x = 2 (grid cube scaled by 4), each
// lit white.
class ProbeLightingPointsGpuTest : public ProbeLightingMapsGpuTest {
protected:
    void SetUp() override
    {
        ProbeLightingMapsGpuTest::SetUp();
        std::vector<uint32_t> records;
        std::vector<uint32_t> lights;
        for (int j = 0; j <= 20; ++j)
            for (int i = 0; i <= 20; ++i) {
                const float y = -1.0f + 0.1f * float(i), z = -1.0f + 0.1f * float(j);
                records.push_back(PackCoordinate(0.5f) | uint32_t(PackCoordinate(y / 4.0f)) << 16);
                records.push_back(PackCoordinate(z / 4.0f));
                records.push_back(1023u);                          // red albedo
                records.push_back(512u | 512u << 10 | 1023u << 20); // normal, unused here
                lights.push_back(0x3C00u | 0x3C00u << 16);         // red 1, blue 1
                lights.push_back(0x3C00u | 0x3C00u << 16);         // green 1, alpha 1
            }
        const uint32_t count = uint32_t(lights.size() / 2);
        m_points = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_points->Create(count, 16, false, false, records.data()));
        m_results = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_results->Create(count, 8, false, false, lights.data()));
        m_counts = new D3D11::StructuredBuffer();
        const uint32_t words[4] = {count, 0, 0, 0};
        ASSERT_TRUE(m_counts->Create(4, 4, false, false, words));
        m_cache.SetEndTime(100.0);
        m_cache.m_pointBuffer = m_points;
        m_cache.m_lightResultBuffer = m_results;
        m_cache.m_pointCountCopy = m_counts;
        m_cache.m_gridToWorld = Core::Matrix4(4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    }
    void TearDown() override
    {
        m_cache.m_pointBuffer = nullptr;
        m_cache.m_lightResultBuffer = nullptr;
        m_cache.m_pointCountCopy = nullptr;
        for (D3D11::StructuredBuffer* b : {m_points, m_results, m_counts})
            if (b)
                b->Release();
        m_device->GetDeviceContext()->ClearState();
        ProbeLightingMapsGpuTest::TearDown();
    }

    D3D11::StructuredBuffer* m_points = nullptr;
    D3D11::StructuredBuffer* m_results = nullptr;
    D3D11::StructuredBuffer* m_counts = nullptr;
    Fwd::PointCacheNode m_cache;
};

TEST_F(ProbeLightingPointsGpuTest, ASurfacesPointsLandInTheProbesDepthAndColourMapsTowardThem)
{
    // The probe at (0.5, 0, 0): a point probe, or the one probe of a 1 x 1 x 1 grid there.
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid probe" : "point probe");
        ProbeLightingNode node;
        Scenegraph::Node point;
        Fwd::ProbeGridNode lattice;
        lattice.m_width = lattice.m_height = lattice.m_depth = 1;
        Scenegraph::BaseNode& probe = grid ? static_cast<Scenegraph::BaseNode&>(lattice) : point;
        probe.SetEndTime(100.0);
        probe.m_world.m[3][0] = 0.5f;
        node.AddChild(&probe);
        node.GetPointCacheInput().Connect(&m_cache);
        node.m_probeMapSize = 16;
        Fwd::RenderContext context;
        Fwd::RenderManager* manager = new Fwd::RenderManager();
        node.GetProbeMapJob()->Execute(context, *manager);
        node.RemoveAllChildren();
        EXPECT_EQ(node.GetPointCacheNode(), &m_cache);
        EXPECT_EQ(node.m_numProbesTotal, 1u);
        EXPECT_EQ(node.m_numGrids, grid ? 1u : 0u);

        const uint32_t d = 16, s = 32;
        ASSERT_NE(node.GetDepthAtlas(), nullptr);
        const std::vector<uint32_t> depth = ReadDepth(node.GetDepthAtlas(), 0);
        ASSERT_EQ(depth.size(), size_t(d) * d);
        const PM::Texel plusX = PM::MapTexel({1, 0, 0}, d);
        EXPECT_NEAR(PM::DecodeDepth(depth[plusX[1] * d + plusX[0]]), 1.5f, 0.02f);
        const PM::Texel minusX = PM::MapTexel({-1, 0, 0}, d);
        EXPECT_EQ(depth[minusX[1] * d + minusX[0]], 0u);
        // Toward a corner of the wall the surface is farther away.
        const PM::Texel corner = PM::MapTexel({1.5f, 0.9f, 0.9f}, d);
        const float cornerDepth = PM::DecodeDepth(depth[corner[1] * d + corner[0]]);
        EXPECT_GT(cornerDepth, 1.6f);
        EXPECT_LT(cornerDepth, std::sqrt(2.25f + 2.0f));

        ASSERT_NE(node.GetProbeMapAtlas(), nullptr);
        const Map map = ReadMap(node.GetProbeMapAtlas(), 0, 0);
        const auto red = map.At(PM::MapTexel({1, 0, 0}, s));
        EXPECT_GT(red[0], 0.9f);
        EXPECT_LT(red[1], 0.1f);
        EXPECT_EQ(red[3], 1.0f);
        // Every colour texel of a depth texel that saw the wall is red, none stale.
        for (uint32_t y = 1; y + 1 < s; ++y)
            for (uint32_t x = 1; x + 1 < s; ++x) {
                const PM::Texel dt = PM::DepthTexel({x, y}, s, d);
                const bool seen = depth[dt[1] * d + dt[0]] != 0;
                EXPECT_EQ(map.At({x, y})[0] > 0.5f, seen) << x << "," << y;
            }
        // Away from the wall: nothing seen and no sky connected, so black.
        EXPECT_LT(map.At(PM::MapTexel({-1, 0, 0}, s))[0], 0.1f);
        EXPECT_EQ(map.At(PM::MapTexel({-1, 0, 0}, s))[3], 1.0f);

        const Map diffuse = ReadMap(node.GetDiffuseMapAtlas(), 0, 0);
        EXPECT_GT(diffuse.At(PM::MapTexel({1, 0, 0}, s))[0], diffuse.At(PM::MapTexel({-1, 0, 0}, s))[0]);
        manager->Release();
    }
}

// A few maps a frame: "ClearProbeMaps" clears only the depth maps drawn this frame and the
// rasterisation draws only those, in cyclic order.
TEST_F(ProbeLightingPointsGpuTest, PartialFramesClearAndDrawOnlyTheirMaps)
{
    ProbeLightingNode node;
    Scenegraph::Node probes[3];
    for (Scenegraph::Node& probe : probes) {
        probe.SetEndTime(100.0);
        node.AddChild(&probe);
    }
    node.GetPointCacheInput().Connect(&m_cache);
    node.m_probeMapSize = 8;
    node.m_numRendersPerFrame = 1;
    Fwd::RenderContext context;
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    const uint32_t d = 8;
    const PM::Texel plusX = PM::MapTexel({1, 0, 0}, d);
    const auto depthTowardWall = [&](uint32_t slice) {
        return ReadDepth(node.GetDepthAtlas(), slice)[plusX[1] * d + plusX[0]];
    };
    const uint32_t wall = PM::EncodeDepth(2.0f);

    node.GetProbeMapJob()->Execute(context, *manager);
    ASSERT_NE(node.GetDepthAtlas(), nullptr);
    EXPECT_NEAR(PM::DecodeDepth(depthTowardWall(0)), 2.0f, 0.02f);
    EXPECT_EQ(depthTowardWall(1), 0u);
    EXPECT_EQ(depthTowardWall(2), 0u);
    node.GetProbeMapJob()->Execute(context, *manager);
    EXPECT_NE(depthTowardWall(1), 0u);
    EXPECT_EQ(depthTowardWall(2), 0u);
    node.GetProbeMapJob()->Execute(context, *manager);
    EXPECT_NE(depthTowardWall(2), 0u);

    // Back at map 0: its depth is cleared before it is drawn again, the others are left.
    ASSERT_TRUE(node.GetDepthAtlas()->ClearUAV(0xFFFFFFFFu));
    node.GetProbeMapJob()->Execute(context, *manager);
    EXPECT_NEAR(float(depthTowardWall(0)), float(wall), float(wall) * 1e-3f);
    EXPECT_EQ(ReadDepth(node.GetDepthAtlas(), 0)[PM::MapTexel({-1, 0, 0}, d)[1] * d + PM::MapTexel({-1, 0, 0}, d)[0]],
              0u);
    EXPECT_EQ(depthTowardWall(1), 0xFFFFFFFFu);
    node.RemoveAllChildren();
    manager->Release();
}

} // namespace ProbeLightingMapsTests

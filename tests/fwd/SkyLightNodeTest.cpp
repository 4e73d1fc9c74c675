// The sky light node: its settings, what it submits each frame (light record, shadow-map job,
// sky dome), the shared default environment (read back), its environment sources and its
// object mask.
#include "fwd/SkyLightNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/SkyLightSampling.h"
#include "tests/LogCapture.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/SkyboxNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace SkyLightNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

std::vector<std::string> EnvelopeTail(Fwd::SkyLightNode& node, uint32_t count, std::vector<float>* defaults)
{
    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList list(buffer, 64);
    node.GetEnvelopes(list);
    std::vector<std::string> names;
    for (uint32_t i = list.GetCount() - count; i < list.GetCount(); ++i) {
        names.emplace_back(list.At(i)->m_name);
        defaults->push_back(list.At(i)->GetDefaultValue());
    }
    return names;
}

std::vector<std::string> InputNames(Fwd::SkyLightNode& node)
{
    Core::NodeInput* buffer[64];
    Scenegraph::InputList list(buffer, 64);
    node.GetInputs(list);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.At(i)->GetName());
    return names;
}

// Empties the manager's frame lists before the test's nodes, whose jobs they hold, go.
class FrameEnd {
public:
    explicit FrameEnd(Fwd::RenderManager* manager) : m_manager(manager) {}
    ~FrameEnd()
    {
        m_manager->BeginFrame();
        D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->ClearState();
    }

private:
    Fwd::RenderManager* m_manager;
};

class SkyLightGpuTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
    }
    void TearDown() override
    {
        m_manager->m_allElements.Clear();
        m_device->GetDeviceContext()->ClearState();
        for (D3D11::TextureArray* cube : m_cubes)
            cube->Release();
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    void BeginFrame(bool gbufferPass = true)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, 32, 32};
        m_context.m_time = m_context.m_globalTime = 1.0;
        if (gbufferPass)
            m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    }

    uint32_t SkyRecordCount(const Fwd::SkyLightNode& node)
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_context.m_lights.GetCount(); ++i) {
            const Scenegraph::LightRecord& record = m_context.m_lights.At(i)->m_record;
            if (record.m_type == 9 &&
                Fwd::SkyLightNode::FromRecordNode(record.m_node) == static_cast<const Core::BaseNode*>(&node))
                ++n;
        }
        return n;
    }

    uint32_t PreJobCount()
    {
        Fwd::RenderPass* pass = m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer);
        return pass ? pass->m_preJobs.GetCount() : 0;
    }

    const Fwd::EffectDrawcall* Dome(const Fwd::SkyLightNode& node) const
    {
        for (uint32_t i = 0; i < m_manager->GetEffectDrawcallCount(); ++i) {
            const Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(i);
            if (drawcall->m_ownerNode == &node && drawcall->m_tag == Fwd::SkyLightNode::kTagVisibleSky)
                return drawcall;
        }
        return nullptr;
    }

    static const Fwd::EffectDrawcallParameter* Parameter(const Fwd::EffectDrawcall& drawcall, const char* name)
    {
        for (uint32_t i = 0; i < drawcall.m_parameters.GetCount(); ++i)
            if (drawcall.m_parameters.At(i)->m_name == name)
                return drawcall.m_parameters.At(i);
        return nullptr;
    }

    // Every texel of level 0 of each face of a float RGBA cube.
    std::vector<float> CubeTexels(D3D11::TextureArray* cube)
    {
        std::vector<float> out;
        Gpu::Texture2DDesc desc = cube->GetDesc();
        const uint32_t slices = desc.ArraySize;
        desc.ArraySize = 1;
        desc.MipLevels = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Context* context = m_device->GetDeviceContext();
        for (uint32_t face = 0; face < slices; ++face) {
            Gpu::Texture2D* staging = nullptr;
            if (m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK || !staging)
                return {};
            context->CopySubresourceRegion(staging, 0, 0, 0, 0, cube->GetTexture2D(), face * cube->GetMipLevels(),
                                           nullptr);
            Gpu::MappedSubresource mapped;
            if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
                for (uint32_t y = 0; y < desc.Height; ++y) {
                    const auto* row = reinterpret_cast<const float*>(static_cast<const uint8_t*>(mapped.pData) +
                                                                     static_cast<size_t>(y) * mapped.RowPitch);
                    out.insert(out.end(), row, row + desc.Width * 4);
                }
                context->Unmap(staging, 0);
            }
            staging->Release();
        }
        return out;
    }

    // An RGBA32F cube of edge w x h whose face f is the grey faces[f].
    D3D11::TextureArray* GreyCube(uint32_t w, uint32_t h, const float faces[6])
    {
        std::vector<std::vector<float>> data(6);
        const void* slices[6];
        for (int f = 0; f < 6; ++f) {
            data[f].assign(static_cast<size_t>(w) * h * 4, faces[f]);
            slices[f] = data[f].data();
        }
        Gpu::Texture2DDesc desc;
        desc.Width = w;
        desc.Height = h;
        desc.MipLevels = 1;
        desc.ArraySize = 6;
        desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        desc.SampleDesc = {1, 0};
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        // Only a square array can be a cube; a non-square one stays a six-slice array.
        desc.MiscFlags = w == h ? Gpu::RESOURCE_MISC_TEXTURECUBE : 0;
        auto* cube = new D3D11::TextureArray();
        EXPECT_TRUE(cube->CreateFromDescPerSlice(desc, slices, w * 16, Gpu::FORMAT_R32G32B32A32_FLOAT));
        m_cubes.push_back(cube);
        return cube;
    }

    // The red channel of every face of one mip of an R32G32 array, as a pyramid level.
    std::vector<float> CDFLevel(D3D11::TextureArray* cdf, uint32_t mip)
    {
        std::vector<float> out;
        Gpu::Texture2DDesc desc = cdf->GetDesc();
        const uint32_t edge = std::max(desc.Width >> mip, 1u);
        const uint32_t mips = desc.MipLevels;
        desc.Width = desc.Height = edge;
        desc.ArraySize = 1;
        desc.MipLevels = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Context* context = m_device->GetDeviceContext();
        for (uint32_t face = 0; face < 6; ++face) {
            Gpu::Texture2D* staging = nullptr;
            if (m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK || !staging)
                return {};
            context->CopySubresourceRegion(staging, 0, 0, 0, 0, cdf->GetTexture2D(), face * mips + mip, nullptr);
            Gpu::MappedSubresource mapped;
            if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
                for (uint32_t y = 0; y < edge; ++y) {
                    const auto* row = reinterpret_cast<const float*>(static_cast<const uint8_t*>(mapped.pData) +
                                                                     static_cast<size_t>(y) * mapped.RowPitch);
                    for (uint32_t x = 0; x < edge; ++x)
                        out.push_back(row[x * 2]);
                }
                context->Unmap(staging, 0);
            }
            staging->Release();
        }
        return out;
    }

    float Total(const Fwd::SkyLightNode& node)
    {
        if (!node.GetCDFTotalBuffer())
            return -1.0f;
        const std::vector<uint8_t> bytes = ReadBuffer(*node.GetCDFTotalBuffer());
        float total = -1.0f;
        if (bytes.size() >= 4)
            std::memcpy(&total, bytes.data(), 4);
        return total;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::vector<D3D11::TextureArray*> m_cubes;
};

} // namespace

TEST(SkyLightNodeSettings, TypeEnvelopesInputsAndDefaults)
{
    Fwd::SkyLightNode node;
    EXPECT_EQ(node.GetTypeId(), Scenegraph::Node::kTypeId * 3329u);
    EXPECT_EQ(node.GetJob()->GetPriority(), 200);
    EXPECT_EQ(node.GetSampleCount(), 256u);
    EXPECT_EQ(node.m_rendersPerFrame, 256u);
    EXPECT_EQ(node.m_raytracedSamples, 4u);
    EXPECT_EQ(node.m_shadowMapSize, 512u);
    EXPECT_EQ(node.m_dynamic, 1);
    EXPECT_EQ(node.m_applyDiffuse, 1);
    EXPECT_EQ(node.m_applySpecular, 0);
    EXPECT_FLOAT_EQ(node.m_shadowBias, 0.0001f);

    std::vector<float> defaults;
    EXPECT_EQ(EnvelopeTail(node, 3, &defaults),
              (std::vector<std::string>{"Brightness", "Sky Dome Radius", "Dome Vertical Weight"}));
    EXPECT_EQ(defaults, (std::vector<float>{1, 100, 1}));
    std::vector<std::string> inputs = InputNames(node);
    ASSERT_GE(inputs.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(inputs.begin(), inputs.begin() + 3),
              (std::vector<std::string>{"Objects", "Environment Map", "Point Cache"}));

    // The ambient-occlusion tracer's form.
    node.m_ambientOcclusion = 1;
    defaults.clear();
    EXPECT_EQ(EnvelopeTail(node, 3, &defaults), (std::vector<std::string>{"Brightness", "Blend Amount", "Radius"}));
    EXPECT_EQ(defaults, (std::vector<float>{1, 1, 100}));
    inputs = InputNames(node);
    EXPECT_EQ(inputs.front(), "Objects");
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), std::string("Environment Map")), 0);
    EXPECT_EQ(std::count(inputs.begin(), inputs.end(), std::string("Point Cache")), 0);
}

TEST(SkyLightNodeSettings, SampleCountIsAtLeastSixteenAndOmnidirectionalIgnoresItsCurrentValue)
{
    Fwd::SkyLightNode node;
    node.SetSampleCount(8);
    EXPECT_EQ(node.GetSampleCount(), 16u);
    EXPECT_TRUE(node.AreSamplesDirty());
    node.SetSampleCount(300);
    EXPECT_EQ(node.GetSampleCount(), 300u);
    node.SetOmnidirectional(0);
    EXPECT_EQ(node.GetOmnidirectional(), 0);
    node.SetOmnidirectional(1);
    EXPECT_EQ(node.GetOmnidirectional(), 1);
}

TEST(SkyLightNodeSettings, AtlasGridProjectionAndTextureTransform)
{
    const struct {
        uint32_t samples, columns, rows;
    } grids[] = {{256, 16, 16}, {17, 5, 4}, {16, 4, 4}, {1, 1, 1}, {3, 2, 2}};
    for (const auto& g : grids) {
        uint32_t columns = 0;
        uint32_t rows = 0;
        Fwd::SkyLightNode::AtlasGrid(g.samples, columns, rows);
        EXPECT_EQ(columns, g.columns) << g.samples;
        EXPECT_EQ(rows, g.rows) << g.samples;
    }
    const Core::Matrix4 p = Fwd::SkyLightNode::ShadowProjection(100.0f);
    EXPECT_FLOAT_EQ(p.m[0][0], 0.04f);
    EXPECT_FLOAT_EQ(p.m[1][1], 0.04f);
    // Depth 0.1 maps to 0 and 200 to 1.
    EXPECT_NEAR(0.1f * p.m[2][2] + p.m[3][2], 0.0f, 1e-6f);
    EXPECT_NEAR(200.0f * p.m[2][2] + p.m[3][2], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.m[3][3], 1.0f);
    // Straight up and straight down: a finite view with the origin 100 ahead and the eye at
    // the view's origin.
    for (float y : {1.0f, -1.0f}) {
        Core::Matrix4 world;
        const Core::Matrix4 view = Fwd::SkyLightNode::SampleView(Core::Vector3(0.0f, y, 0.0f), 100.0f, world);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_TRUE(std::isfinite(view.m[r][c])) << y;
        EXPECT_NEAR(view.m[3][2], 100.0f, 1e-3f);
        // The eye (0, 100y, 0) maps to view depth 0.
        EXPECT_NEAR(100.0f * y * view.m[1][2] + view.m[3][2], 0.0f, 1e-3f);
    }
    const Core::Matrix4 t = Fwd::SkyLightNode::ShadowTextureTransform(512);
    EXPECT_FLOAT_EQ(t.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(t.m[1][1], -0.5f);
    EXPECT_FLOAT_EQ(t.m[3][0], 0.5f + 0.5f / 512.0f);
    EXPECT_FLOAT_EQ(t.m[3][1], 0.5f - 0.5f / 512.0f);
}

TEST_F(SkyLightGpuTest, SubmitRegistersASkyLightAndQueuesTheJobBeforeTheGBufferPass)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    ASSERT_NE(node.GetDefaultShader(), nullptr) << "the sky light effect compiles";
    Fwd::RenderLayer layer;
    node.m_applySpecular = 1;
    BeginFrame();
    m_context.m_currentRenderLayer = &layer;
    node.GetChangedObjectMask()[2] = 5u;
    node.m_bakedObjectMask[1] = 7u;
    node.Submit(m_context, *m_manager);
    ASSERT_EQ(SkyRecordCount(node), 1u);
    const Scenegraph::LightRecord& record = m_context.m_lights.At(0)->m_record;
    EXPECT_EQ(Fwd::SkyLightNode::FromRecordNode(record.m_owner), static_cast<Core::BaseNode*>(&node));
    EXPECT_EQ(record.m_applyDiffuse, 1);
    EXPECT_EQ(record.m_applySpecular, 1);
    ASSERT_EQ(PreJobCount(), 1u);
    EXPECT_EQ(*m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_preJobs.At(0), node.GetJob());
    EXPECT_EQ(node.GetCurrentRenderLayer(), &layer);
    EXPECT_EQ(node.GetChangedObjectMask()[2], 0u);
    EXPECT_EQ(node.GetBakedObjectMask()[1], 0u);
    EXPECT_EQ(Dome(node), nullptr) << "no dome unless asked";

    // Without a G-buffer pass: the record but no job.
    BeginFrame(false);
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(SkyRecordCount(node), 1u);

    // A disabled node clears its masks and submits nothing.
    BeginFrame();
    node.m_enabled = 0;
    node.GetChangedObjectMask()[0] = 1u;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(SkyRecordCount(node), 0u);
    EXPECT_EQ(PreJobCount(), 0u);
    EXPECT_EQ(node.GetChangedObjectMask()[0], 0u);
}

TEST_F(SkyLightGpuTest, TheAmbientOcclusionFormRegistersOnlyWhileTheRendererTracesRays)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    node.m_ambientOcclusion = 1;
    BeginFrame();
    Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->m_rayTracer = nullptr;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(SkyRecordCount(node), 0u);
    EXPECT_EQ(PreJobCount(), 0u);

    Fwd::DualLevelBrickmap tracer;
    renderer->m_rayTracer = &tracer;
    BeginFrame();
    node.Submit(m_context, *m_manager);
    renderer->m_rayTracer = nullptr;
    EXPECT_EQ(SkyRecordCount(node), 1u);
    EXPECT_EQ(PreJobCount(), 1u);
}

TEST_F(SkyLightGpuTest, TheDomeDrawsTheBoxAroundTheSkyWithTheDefaultEnvironment)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    node.m_visibleSkyDome = 1;
    BeginFrame();
    node.Submit(m_context, *m_manager);
    const Fwd::EffectDrawcall* dome = Dome(node);
    ASSERT_NE(dome, nullptr);
    EXPECT_FLOAT_EQ(dome->m_sortOffset, 10000.0f);
    EXPECT_EQ(dome->m_material.m_lit, 0);
    EXPECT_EQ(dome->m_material.m_castsShadows, 0);
    EXPECT_EQ(dome->m_material.m_backfaceCullMode, 1);
    EXPECT_EQ(dome->m_boundsTest, 0);
    ASSERT_EQ(dome->m_passTechniqueCount, 2u);
    ASSERT_NE(dome->m_passTechniques[0].m_technique, nullptr);
    EXPECT_STREQ(dome->m_passTechniques[0].m_technique->GetName(), "RenderSkybox");
    EXPECT_EQ(dome->m_passTechniques[1].m_passId, -5);
    ASSERT_NE(dome->m_passTechniques[1].m_technique, nullptr);
    EXPECT_STREQ(dome->m_passTechniques[1].m_technique->GetName(), "RenderSkyboxGBuffer");
    const Fwd::EffectDrawcallParameter* size = Parameter(*dome, "SKYBOXSIZE");
    ASSERT_NE(size, nullptr);
    EXPECT_FLOAT_EQ(size->m_values[0], 1000.0f);
    const Fwd::EffectDrawcallParameter* cube = Parameter(*dome, "CUBEENVMAP");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->m_object, Fwd::SkyLightNode::GetDefaultEnvironment());
}

TEST_F(SkyLightGpuTest, TheDefaultEnvironmentIsASixteenTexelGreyCubeSharedByEverySkyLight)
{
    D3D11::TextureArray* shared = nullptr;
    {
        Fwd::SkyLightNode first;
        Fwd::SkyLightNode second;
        shared = Fwd::SkyLightNode::GetDefaultEnvironment();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(first.GetEnvironmentCubeMapOrDefault(m_context), shared);
        EXPECT_EQ(second.GetEnvironmentCubeMapOrDefault(m_context), shared);
        EXPECT_FALSE(first.HasEnvironmentMap(m_context));
        const Gpu::Texture2DDesc desc = shared->GetDesc();
        EXPECT_EQ(desc.Width, 16u);
        EXPECT_EQ(desc.Height, 16u);
        EXPECT_EQ(desc.ArraySize, 6u);
        EXPECT_EQ(desc.Format, static_cast<uint32_t>(Gpu::FORMAT_R32G32B32A32_FLOAT));
        const std::vector<float> texels = CubeTexels(shared);
        ASSERT_EQ(texels.size(), 6u * 16 * 16 * 4);
        for (float v : texels)
            ASSERT_EQ(v, 0.5f);
    }
    EXPECT_EQ(Fwd::SkyLightNode::GetDefaultEnvironment(), nullptr) << "released with its last user";
}

TEST_F(SkyLightGpuTest, ASkyboxOnEnvironmentMapSuppliesTheCubeItRenderedThisFrame)
{
    Fwd::SkyboxNode sky;
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    sky.SetEndTime(1000.0);
    sky.m_resolution = 16;
    node.m_environmentMapInput.Connect(&sky);
    BeginFrame();
    sky.EvaluateEnvelopes(m_context, 1.0, 0);
    sky.Update(nullptr, &m_context, m_manager);
    m_manager->PrepareDrawcalls(m_context);
    m_manager->RunPreRenderJobs(m_context);
    ASSERT_NE(sky.GetCubeMap(), nullptr);
    EXPECT_EQ(node.GetEnvironmentCubeMap(m_context), sky.GetCubeMap());
    EXPECT_EQ(node.GetEnvironmentCubeMapOrDefault(m_context), sky.GetCubeMap());
    // A disabled source yields nothing: the default stands in.
    sky.m_enabled = 0;
    EXPECT_EQ(node.GetEnvironmentCubeMap(m_context), nullptr);
    EXPECT_EQ(node.GetEnvironmentCubeMapOrDefault(m_context), Fwd::SkyLightNode::GetDefaultEnvironment());
    node.m_environmentMapInput.DisconnectAll();
}

TEST_F(SkyLightGpuTest, TheObjectMaskHoldsTheIndicesBelow128OfConnectedNodes)
{
    Fwd::SkyLightNode node;
    Scenegraph::Node owner;
    Scenegraph::Node other;
    const int32_t indices[] = {0, 3, 40, 127, 128, 200, 255};
    Fwd::EffectRenderElement elements[7];
    Fwd::EffectRenderElement foreign;
    for (int i = 0; i < 7; ++i) {
        elements[i].m_ownerNode = &owner;
        elements[i].m_objectState.m_objectIndex = indices[i];
        m_manager->m_allElements.PushBack(&elements[i]);
    }
    foreign.m_ownerNode = &other;
    foreign.m_objectState.m_objectIndex = 5;
    m_manager->m_allElements.PushBack(&foreign);

    uint32_t mask[4] = {1, 1, 1, 1};
    node.GetAffectingObjectMask(nullptr, mask);
    EXPECT_EQ((std::vector<uint32_t>(mask, mask + 4)), (std::vector<uint32_t>{0, 0, 0, 0}));
    node.GetAffectingObjectMask(m_manager, mask);
    EXPECT_EQ((std::vector<uint32_t>(mask, mask + 4)), (std::vector<uint32_t>{~0u, ~0u, ~0u, ~0u}));
    node.m_objectsInput.Connect(&owner);
    node.GetAffectingObjectMask(m_manager, mask);
    EXPECT_EQ((std::vector<uint32_t>(mask, mask + 4)),
              (std::vector<uint32_t>{(1u << 0) | (1u << 3), 1u << 8, 0u, 1u << 31}));
    node.m_objectsInput.DisconnectAll();
    m_manager->m_allElements.Clear();
}

TEST_F(SkyLightGpuTest, TheSamplesFollowTheBrightFaceAndMatchTheCpuReference)
{
    namespace Sampling = Fwd::SkyLightSampling;
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    const float faces[6] = {1, 1, 100, 1, 1, 1};
    node.m_connectedEnvironmentMap = GreyCube(16, 16, faces);
    BeginFrame();
    node.UpdateShadowMaps(m_context, *m_manager);

    // The CDF against the reference built from the same environment.
    D3D11::TextureArray* cdf = node.GetCDFCubeMap();
    ASSERT_NE(cdf, nullptr);
    EXPECT_EQ(cdf->GetMipLevels(), 5u);
    const Sampling::Pyramid reference = Sampling::BuildPyramid(16, false, [](const Sampling::Direction& d) {
        const bool plusY = d[1] >= std::fabs(d[0]) && d[1] >= std::fabs(d[2]);
        return plusY ? 100.0f : 1.0f;
    });
    Sampling::Pyramid gpu;
    gpu.edge = 16;
    for (uint32_t mip = 0; mip < 5; ++mip) {
        gpu.levels.push_back(CDFLevel(cdf, mip));
        ASSERT_EQ(gpu.levels[mip].size(), reference.levels[mip].size()) << mip;
        for (size_t i = 0; i < gpu.levels[mip].size(); ++i)
            ASSERT_NEAR(gpu.levels[mip][i], reference.levels[mip][i], 1e-3f * (1.0f + reference.levels[mip][i]))
                << "mip " << mip << " texel " << i;
    }
    EXPECT_NEAR(Total(node), reference.Total(), 1e-3f * reference.Total());

    // The directions against the reference drawn from the GPU's own CDF.
    const std::vector<float>& directions = node.GetSampleDirections();
    ASSERT_EQ(directions.size(), 256u * 3);
    EXPECT_FALSE(node.AreSamplesDirty());
    uint32_t matching = 0;
    uint32_t up = 0;
    for (uint32_t i = 0; i < 256; ++i) {
        const Sampling::Direction expected = Sampling::SampleDirection(gpu, i);
        bool same = true;
        for (int c = 0; c < 3; ++c)
            same = same && std::fabs(directions[i * 3 + c] - expected[c]) < 1e-3f;
        matching += same ? 1 : 0;
        up += directions[i * 3 + 1] > 0.5f ? 1 : 0;
    }
    EXPECT_GE(matching, 250u);
    EXPECT_GE(up, 205u) << "at least 80% of the samples towards the bright +Y face";

    // A uniform grey sky: the samples cover the upper half, each weighted by 2 pi / 4 pi.
    const float grey[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    node.m_connectedEnvironmentMap = GreyCube(16, 16, grey);
    node.SetSampleCount(8);
    EXPECT_TRUE(node.AreSamplesDirty());
    node.UpdateShadowMaps(m_context, *m_manager);
    EXPECT_FALSE(node.AreSamplesDirty());
    EXPECT_EQ(node.GetSampleDirections().size(), 16u * 3);
    const std::vector<uint8_t> bytes = ReadBuffer(*node.GetSampleColourBuffer());
    ASSERT_EQ(bytes.size(), 16u * 16);
    std::vector<float> colours(16 * 4);
    std::memcpy(colours.data(), bytes.data(), bytes.size());
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(colours[i * 4], 0.25f, 1e-3f) << i;
    // Every sample's view puts the origin "Sky Dome Radius" ahead.
    node.m_world = Core::Matrix4();
    node.EvaluateEnvelopes(m_context, 1.0, 0);
    for (uint32_t i = 0; i < 16; ++i) {
        const Core::Matrix4 view = node.GetSampleView(i);
        EXPECT_NEAR(view.m[3][2], 100.0f, 1e-2f) << i;
    }
    // 8 differs from the stored 16: dirty again.
    node.SetSampleCount(8);
    EXPECT_TRUE(node.AreSamplesDirty());
}

TEST_F(SkyLightGpuTest, ANonSquareEnvironmentIsReportedAndStillBuildsACDF)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    const float faces[6] = {1, 1, 1, 1, 1, 1};
    node.m_connectedEnvironmentMap = GreyCube(16, 8, faces);
    BeginFrame();
    Orvane::Test::LogCapture capture;
    node.UpdateShadowMaps(m_context, *m_manager);
    bool asserted = false;
    for (const auto& record : capture.Records())
        asserted = asserted || (record.level == 2 && record.expression == "w == h");
    EXPECT_TRUE(asserted);
    ASSERT_NE(node.GetCDFCubeMap(), nullptr);
    EXPECT_EQ(node.GetCDFCubeMap()->GetWidth(), 16u);
    EXPECT_GT(Total(node), 0.0f);
}

TEST_F(SkyLightGpuTest, AnEffectWithoutTheTotalTechniqueKeepsThePreviousTotal)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    BeginFrame();
    node.UpdateShadowMaps(m_context, *m_manager);
    D3D11::StructuredBuffer* total = node.GetCDFTotalBuffer();
    ASSERT_NE(total, nullptr);
    const float before = Total(node);
    // The default environment above the horizon: grey 0.5 over half the sphere.
    EXPECT_NEAR(before, 0.5f * 2.0f * 3.14159265f, 0.01f);

    const char* const source = "RWStructuredBuffer<float> Out : RWOUT;\n"
                               "[numthreads(1, 1, 1)] void NothingCS() { Out[0] = 0; }\n"
                               "technique11 Nothing { pass P0 { SetComputeShader(CompileShader(cs_5_0, NothingCS())); } }\n";
    auto* custom = new Fwd::BaseShader();
    ASSERT_TRUE(custom->CreateFromSource("nothing.fx", source, std::strlen(source), nullptr, nullptr, 0))
        << custom->GetErrorText();
    node.m_customShader = custom;
    node.UpdateShadowMaps(m_context, *m_manager);
    EXPECT_EQ(node.GetCDFTotalBuffer(), total);
    EXPECT_FLOAT_EQ(Total(node), before);
    node.m_customShader = nullptr;
    custom->Release();
}

TEST_F(SkyLightGpuTest, WithRayTracingOnlyTheCDFIsBuilt)
{
    Fwd::SkyLightNode node;
    FrameEnd frameEnd(m_manager);
    node.m_rayTraced = 1;
    BeginFrame();
    Fwd::DualLevelBrickmap tracer;
    m_manager->GetDeferredRenderer()->m_rayTracer = &tracer;
    node.UpdateShadowMaps(m_context, *m_manager);
    m_manager->GetDeferredRenderer()->m_rayTracer = nullptr;
    EXPECT_NE(node.GetCDFCubeMap(), nullptr);
    EXPECT_TRUE(node.GetSampleDirections().empty());
    EXPECT_TRUE(node.AreSamplesDirty());
    EXPECT_EQ(node.GetShadowAtlasColumns(), 0u);
}

} // namespace SkyLightNodeTests

// The traced sky: the sky node's job builds only the CDF cube for a ray-traced sky and hands
// it to the renderer, whose environment rays draw their directions from that cube the way
// the node draws its sample points (checked ray by ray against the CPU mirror, read back from
// the ray buffer), and whose lit result is the sky's irradiance; and the layout of the
// ray-hit sample record the ray generators read.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/SkyLightNode.h"
#include "fwd/SkyLightSampling.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace SkyLightTracedTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;
namespace Sampling = Orvane::Fwd::SkyLightSampling;

// The bytes of a GPU buffer bound as a shader resource, copied through a staging buffer.
std::vector<uint8_t> ReadBoundBuffer(const Fwd::BaseShader& effect, const char* semantic, uint32_t stride)
{
    D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic);
    Gpu::ShaderResourceView* view =
        param && param->GetVariable() ? param->GetVariable()->AsShaderResource()->GetResource() : nullptr;
    Gpu::Resource* resource = view ? view->GetResourceNoRef() : nullptr;
    if (!resource || resource->GetType() != Gpu::RESOURCE_DIMENSION_BUFFER)
        return {};
    const uint32_t count = static_cast<Gpu::Buffer*>(resource)->Desc().ByteWidth / stride;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * stride);
    auto* staging = new D3D11::StructuredBuffer();
    if (staging->CreateStaging(count, stride)) {
        D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->CopyResource(staging->GetBuffer(), resource);
        if (const void* data = staging->LockRead(true)) {
            std::memcpy(bytes.data(), data, bytes.size());
            staging->Unlock();
        }
    }
    staging->Release();
    return bytes;
}

// One traced pass as the lighting effect is about to evaluate it.
struct TracedPass {
    uint32_t frame = 0;
    std::vector<Fwd::ShadowRay> rays;
};

// Records the techniques run and, at each evaluation of shadow-ray results, the frame index
// and the rays that were traced.
class TraceLog : public Fwd::ShaderTestHook {
public:
    TraceLog() { Fwd::BaseShader::SetTestHook(this); }
    ~TraceLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    void OnShaderEvent(const Fwd::ShaderEvent& e) override
    {
        if (e.m_kind == Fwd::ShaderEvent::kSetBySemantic && e.m_found && e.m_key == "FRAMEINDEX")
            m_frame = e.m_values[0];
        if (e.m_kind == Fwd::ShaderEvent::kSelectTechnique && e.m_found)
            m_selected.emplace_back(e.m_key);
        if (e.m_kind != Fwd::ShaderEvent::kDispatchIndirect || m_selected.empty() ||
            m_selected.back() != "EvaluateShadowRayResults")
            return;
        const std::vector<uint8_t> count = ReadBoundBuffer(*e.m_shader, "RAYCOUNTBUFFER", 4);
        const std::vector<uint8_t> rays = ReadBoundBuffer(*e.m_shader, "RAYBUFFER", sizeof(Fwd::ShadowRay));
        TracedPass pass;
        pass.frame = m_frame;
        uint32_t n = 0;
        if (count.size() >= 4)
            std::memcpy(&n, count.data(), 4);
        n = std::min<uint32_t>(n, uint32_t(rays.size() / sizeof(Fwd::ShadowRay)));
        pass.rays.resize(n);
        if (n)
            std::memcpy(pass.rays.data(), rays.data(), size_t(n) * sizeof(Fwd::ShadowRay));
        m_passes.push_back(std::move(pass));
    }
    bool Selected(const std::string& technique) const
    {
        for (const std::string& s : m_selected)
            if (s == technique)
                return true;
        return false;
    }

    uint32_t m_frame = 0;
    std::vector<std::string> m_selected;
    std::vector<TracedPass> m_passes;
};

// An environment of +Y at 100 and 1 elsewhere, by face.
const float kBrightUp[6] = {1, 1, 100, 1, 1, 1};

float BrightUpLuminance(const Sampling::Direction& d)
{
    const bool plusY = d[1] >= std::fabs(d[0]) && d[1] >= std::fabs(d[2]);
    return plusY ? 100.0f : 1.0f;
}

class SkyLightTracedTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 32;
    static constexpr uint32_t kEdge = 16;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_sky = new Fwd::SkyLightNode();
        m_sky->m_brightness.m_value = 0.75f;
        m_environment = GreyCube(kBrightUp);
        ASSERT_NE(m_environment, nullptr);
        m_sky->m_connectedEnvironmentMap = m_environment;
    }

    void TearDown() override
    {
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = false;
        if (m_renderer) {
            m_renderer->m_rayTracer = nullptr;
            for (Fwd::BaseShader* effect : {Ray(), m_renderer->m_deferredLightingShader.m_active})
                for (const char* semantic : {"CUBEENVMAP", "CUBEENVMAPCDF"})
                    if (D3D11::ShaderParam* p = effect ? effect->GetParameterBySemantic(semantic) : nullptr)
                        p->SetShaderResourceView(nullptr);
        }
        if (m_results)
            Cache()->UnlockStructuredBuffer(m_results);
        m_manager->m_usedLayers.Clear();
        if (m_layer) {
            m_layer->ReleaseTargets();
            m_layer->ReleaseGBuffer();
            delete m_layer;
        }
        delete m_renderer;
        delete m_sky;
        m_environment->Release();
        m_manager->BeginFrame();
        m_manager->Release();
        m_device->GetDeviceContext()->ClearState();
        Cache()->ReleaseUnlocked();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // An RGBA32F cube of edge kEdge whose face f is the grey faces[f].
    D3D11::TextureArray* GreyCube(const float faces[6])
    {
        std::vector<std::vector<float>> data(6);
        const void* slices[6];
        for (int f = 0; f < 6; ++f) {
            data[f].assign(size_t(kEdge) * kEdge * 4, faces[f]);
            slices[f] = data[f].data();
        }
        Gpu::Texture2DDesc desc;
        desc.Width = desc.Height = kEdge;
        desc.MipLevels = 1;
        desc.ArraySize = 6;
        desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        desc.SampleDesc = {1, 0};
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = Gpu::RESOURCE_MISC_TEXTURECUBE;
        auto* cube = new D3D11::TextureArray();
        if (!cube->CreateFromDescPerSlice(desc, slices, kEdge * 16, Gpu::FORMAT_R32G32B32A32_FLOAT)) {
            cube->Release();
            return nullptr;
        }
        return cube;
    }

    // The red channel of every face of one mip of the node's CDF cube.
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
                                                                     size_t(y) * mapped.RowPitch);
                    for (uint32_t x = 0; x < edge; ++x)
                        out.push_back(row[x * 2]);
                }
                context->Unmap(staging, 0);
            }
            staging->Release();
        }
        return out;
    }

    // The pyramid of the node's CDF cube as the GPU built it.
    Sampling::Pyramid ReadPyramid()
    {
        Sampling::Pyramid p;
        D3D11::TextureArray* cdf = m_sky->GetCDFCubeMap();
        if (!cdf)
            return p;
        p.edge = cdf->GetWidth();
        for (uint32_t mip = 0; mip < cdf->GetMipLevels(); ++mip)
            p.levels.push_back(CDFLevel(cdf, mip));
        return p;
    }

    const Sampling::Pyramid& ReadPyramidOnce()
    {
        if (m_pyramid.levels.empty())
            m_pyramid = ReadPyramid();
        return m_pyramid;
    }

    // A layer of kSize^2 lit grey pixels facing `normal`, and a renderer with its effects.
    void MakeLayer(const float normal[3])
    {
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_manager->m_usedLayers.PushBack(m_layer);
        m_renderer = new Fwd::DeferredRenderer();
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize, Orvane::Test::MakeGBufferValue(0.5f, 0.5f, 0.5f, true));
        for (auto& v : values) {
            for (int c = 0; c < 3; ++c)
                v.m_normal[c] = normal[c];
            v.m_depth = 0.5f;
            v.m_specular[0] = 0.0f;
        }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kSize, 1, values, float(kSize), float(kSize), background);
        m_renderer->GenerateTileLists(m_context);
        for (uint32_t i = 0; i < Fwd::DeferredRenderer::kSharedEffectCount; ++i)
            if (i != Fwd::DeferredRenderer::kCompositing)
                m_renderer->Slot(i).Use();
        m_entry.m_light.Init();
        m_entry.m_light.m_type = 9;
        m_entry.m_light.m_node = m_sky->AsRecordNode();
        m_entry.m_light.m_applyDiffuse = 1;
        m_entry.m_light.m_applySpecular = 0;
        m_renderer->m_rayTracer = &m_tracer;
        m_renderer->m_pixelsPerRay = 1;
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = true;
    }

    void RunSky()
    {
        m_layer->m_msaaLightingBuffer->ClearUAV(0);
        for (Fwd::BaseShader* effect : {Ray(), m_renderer->m_deferredLightingShader.m_active}) {
            m_layer->BindBuffers(m_context, *effect);
            effect->SetBySemantic("RWLIGHTINGMSAABUFFER", m_layer->m_msaaLightingBuffer->GetUAV());
        }
        m_renderer->RenderSkyLight(m_results, m_context, *m_manager, *m_layer, m_entry, kSize * kSize);
    }

    // The red light of every pixel of the shadow-ray result buffer.
    std::vector<float> LitRed()
    {
        std::vector<float> out;
        if (!m_results)
            return out;
        const std::vector<uint8_t> bytes = ReadBuffer(*m_results);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint32_t element = Fwd::GetTilePixelIndex(x, y, kSize / 8);
                uint32_t w[2];
                std::memcpy(w, bytes.data() + size_t(element) * 8, 8);
                out.push_back(Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)));
            }
        return out;
    }

    Fwd::BaseShader* Ray() const { return m_renderer ? m_renderer->m_shadowRayGeneratorsShader.m_active : nullptr; }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::SkyLightNode* m_sky = nullptr;
    D3D11::TextureArray* m_environment = nullptr;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    Fwd::DeferredLightEntry m_entry;
    Fwd::DualLevelBrickmap m_tracer;
    D3D11::StructuredBuffer* m_results = nullptr;
    Sampling::Pyramid m_pyramid;
};

TEST_F(SkyLightTracedTest, TheJobOfATracedSkyBuildsOnlyTheCDFAndHandsItToTheRenderer)
{
    m_sky->m_rayTraced = 1;
    m_manager->BeginFrame();
    Fwd::DualLevelBrickmap tracer;
    m_manager->GetDeferredRenderer()->m_rayTracer = &tracer;
    TraceLog log;
    m_sky->GetJob()->Execute(m_context, *m_manager);
    m_manager->GetDeferredRenderer()->m_rayTracer = nullptr;

    D3D11::TextureArray* cdf = m_sky->GetCDFCubeMap();
    ASSERT_NE(cdf, nullptr);
    EXPECT_EQ(m_sky->m_cubeMapCDF, cdf);
    EXPECT_EQ(cdf->GetDesc().ArraySize, 6u);
    EXPECT_EQ(cdf->GetDesc().Format, uint32_t(Gpu::FORMAT_R32G32_FLOAT));
    EXPECT_EQ(m_sky->m_cubeMapCDFLevels, 5u);
    EXPECT_EQ(cdf->GetMipLevels(), 5u);
    EXPECT_NE(m_sky->m_cdfTotalBuffer, nullptr);
    // No sample points, no shadow maps.
    EXPECT_TRUE(log.Selected("CalculateCDFLevel0"));
    EXPECT_FALSE(log.Selected("GenerateSamplePoints"));
    EXPECT_TRUE(m_sky->GetSampleDirections().empty());
    EXPECT_TRUE(m_sky->AreSamplesDirty());
    EXPECT_EQ(m_sky->GetShadowAtlasColumns(), 0u);
    EXPECT_EQ(m_sky->m_shadowMapAtlas, nullptr);

    // Going inactive gives the cube back and the renderer no longer sees it.
    m_sky->OnInactive();
    EXPECT_EQ(m_sky->GetCDFCubeMap(), nullptr);
    EXPECT_EQ(m_sky->m_cubeMapCDF, nullptr);
}

TEST_F(SkyLightTracedTest, EnvironmentRaysFollowTheBrightSkyAsTheCpuMirrorDrawsThem)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    MakeLayer(up);
    m_sky->m_rayTraced = 1;
    m_sky->m_samplesPerPixel = 2;
    m_sky->GenerateCDF(m_context);
    ASSERT_EQ(m_sky->m_cubeMapCDF, m_sky->GetCDFCubeMap());
    const Sampling::Pyramid gpu = ReadPyramid();
    ASSERT_EQ(gpu.levels.size(), 5u);
    // The GPU's CDF is the mirror's.
    const Sampling::Pyramid reference = Sampling::BuildPyramid(kEdge, false, BrightUpLuminance);
    EXPECT_NEAR(gpu.Total(), reference.Total(), 1e-3f * reference.Total());

    TraceLog log;
    RunSky();
    EXPECT_TRUE(log.Selected("GenerateImportanceSampledEnvRays"));
    ASSERT_EQ(log.m_passes.size(), 2u);
    uint32_t rays = 0;
    uint32_t up05 = 0;
    uint32_t matching = 0;
    uint32_t mirrorUp = 0;
    uint32_t balanced = 0;
    // A grey sky drawn by its luminance: every ray carries brightness x weight x total x N.L
    // / pi, the same for a ray of the bright face and one of a dim texel beside it.
    const float total = gpu.Total();
    for (const TracedPass& pass : log.m_passes) {
        EXPECT_EQ(pass.rays.size(), size_t(kSize) * kSize) << "every lit pixel sends one ray a pass";
        for (const Fwd::ShadowRay& ray : pass.rays) {
            ++rays;
            const float carried = 1.5f * 0.5f * total * ray.m_direction[1] / 3.14159265f;
            balanced += std::fabs(ray.m_colour[0] - carried) <= 1e-3f * carried ? 1 : 0;
            up05 += ray.m_direction[1] > 0.5f ? 1 : 0;
            const Sampling::Sample expected =
                Sampling::DrawSample(gpu, Sampling::RaySampleIndex(ray.m_element, pass.frame));
            mirrorUp += expected.direction[1] > 0.5f ? 1 : 0;
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::fabs(ray.m_direction[c] - expected.direction[c]) < 1e-3f;
            matching += same ? 1 : 0;
        }
    }
    ASSERT_GT(rays, 0u);
    // The bright face holds about 98% of the distribution; a cosine-weighted draw would send
    // only three rays in four above y = 0.5.
    EXPECT_GE(up05, rays * 9 / 10);
    EXPECT_GE(matching, rays * 97 / 100);
    EXPECT_NEAR(double(up05) / rays, double(mirrorUp) / rays, 0.01);
    EXPECT_GE(balanced, rays * 99 / 100);
    // Two passes take different draws.
    EXPECT_NE(log.m_passes[0].frame, log.m_passes[1].frame);
}

TEST_F(SkyLightTracedTest, TheLitResultIsTheSkyIrradianceForFacingAndSidewaysSurfaces)
{
    // The expected light: 2 x brightness x the sky's irradiance over pi through the sky
    // above the horizon, summed over the texels of the cube.
    const struct {
        const char* name;
        float normal[3];
    } cases[] = {{"floor", {0.0f, 1.0f, 0.0f}}, {"wall", {1.0f, 0.0f, 0.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double irradiance = 0.0;
        for (uint32_t f = 0; f < 6; ++f)
            for (uint32_t y = 0; y < kEdge; ++y)
                for (uint32_t x = 0; x < kEdge; ++x) {
                    const Sampling::Direction d =
                        Sampling::CubeFaceDirection(f, (x + 0.5f) / kEdge, (y + 0.5f) / kEdge);
                    const float cosine = d[0] * c.normal[0] + d[1] * c.normal[1] + d[2] * c.normal[2];
                    if (d[1] >= 0.0f && cosine > 0.0f)
                        irradiance += BrightUpLuminance(d) * cosine * Sampling::TexelSolidAngle(x, y, kEdge);
                }
        const double want = 2.0 * 0.75 * irradiance / 3.14159265358979;

        MakeLayer(c.normal);
        m_sky->m_rayTraced = 1;
        m_sky->m_samplesPerPixel = 16;
        m_sky->GenerateCDF(m_context);
        RunSky();
        const std::vector<float> lit = LitRed();
        ASSERT_EQ(lit.size(), size_t(kSize) * kSize);
        double sum = 0.0;
        for (float v : lit)
            sum += v;
        EXPECT_NEAR(sum / lit.size(), want, 0.03 * want);

        // An occluded sky brings nothing.
        Fwd::DualLevelBrickmap::s_placeholderAllMiss = false;
        m_results->ClearUAV(0);
        RunSky();
        double occluded = 0.0;
        for (float v : LitRed())
            occluded += v;
        EXPECT_EQ(occluded, 0.0);

        if (m_results)
            Cache()->UnlockStructuredBuffer(m_results);
        m_results = nullptr;
        m_renderer->m_rayTracer = nullptr;
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        m_layer->ReleaseGBuffer();
        delete m_layer;
        m_layer = nullptr;
        delete m_renderer;
        m_renderer = nullptr;
    }
}

TEST_F(SkyLightTracedTest, TheRayHitVariantLightsItsSamplesFromTheSameSky)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    MakeLayer(up);
    m_sky->m_rayTraced = 1;
    m_sky->m_samplesPerPixel = 16;
    m_sky->GenerateCDF(m_context);
    m_renderer->m_skyLights.PushBack(m_entry);
    // Upward samples of albedo 0.5 on an object the mask does not cover.
    Fwd::DeferredGBufferSample sample;
    std::memset(&sample, 0, sizeof(sample));
    sample.m_worldNormal[1] = 1.0f;
    sample.m_viewDirection[1] = 1.0f;
    sample.m_faceNormal = Fwd::Pack10BitUnorm3(0.5f, 1.0f, 0.5f);
    sample.m_objectId = 200;
    sample.m_diffuseColour[0] = uint32_t(Core::FloatToHalf(0.5f)) | uint32_t(Core::FloatToHalf(0.5f)) << 16;
    sample.m_diffuseColour[1] = uint32_t(Core::FloatToHalf(0.5f)) | uint32_t(Core::FloatToHalf(1.0f)) << 16;
    constexpr uint32_t kSamples = 300;
    const std::vector<Fwd::DeferredGBufferSample> samples(kSamples, sample);
    const uint32_t count[4] = {kSamples, 0, 0, 0};
    auto* sampleBuffer = new D3D11::StructuredBuffer();
    auto* countBuffer = new D3D11::StructuredBuffer();
    auto* output = new D3D11::StructuredBuffer();
    std::vector<uint8_t> bytes;
    TraceLog log;
    if (sampleBuffer->Create(kSamples, sizeof(sample), false, false, samples.data()) &&
        countBuffer->Create(4, 4, false, false, count) && output->Create(kSamples, 8, false, true, nullptr)) {
        m_renderer->LightRayResults(output, m_context, *m_manager, sampleBuffer, countBuffer, *m_layer, 0);
        bytes = ReadBuffer(*output);
    }
    m_renderer->m_skyLights.Clear();
    ASSERT_EQ(bytes.size(), size_t(kSamples) * 8);
    EXPECT_TRUE(log.Selected("GenerateImportanceSampledEnvRaysCSBuffers"));
    ASSERT_EQ(log.m_passes.size(), 16u);
    uint32_t rays = 0;
    uint32_t matching = 0;
    for (const TracedPass& pass : log.m_passes)
        for (const Fwd::ShadowRay& ray : pass.rays) {
            ++rays;
            const Sampling::Direction d =
                Sampling::SampleDirection(ReadPyramidOnce(), Sampling::RaySampleIndex(ray.m_element, pass.frame));
            matching += std::fabs(ray.m_direction[1] - d[1]) < 1e-3f ? 1 : 0;
        }
    EXPECT_EQ(rays, 16u * kSamples);
    EXPECT_GE(matching, rays * 97 / 100);
    // Each sample: albedo x 2 x brightness x the floor's irradiance over pi (83.78 for this
    // sky, as the tile case finds), the brightness divided over the passes.
    double sum = 0.0;
    for (uint32_t i = 0; i < kSamples; ++i) {
        uint32_t w[2];
        std::memcpy(w, bytes.data() + size_t(i) * 8, 8);
        sum += Core::HalfToFloat(uint16_t(w[0] & 0xFFFF));
    }
    EXPECT_NEAR(sum / kSamples, 0.5 * 83.78, 0.03 * 0.5 * 83.78);
    output->Release();
    countBuffer->Release();
    sampleBuffer->Release();
}

TEST_F(SkyLightTracedTest, AFailedResultBorrowEndsTheTracedStepAndGivesTheRayBuffersBack)
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    MakeLayer(up);
    m_sky->m_rayTraced = 1;
    m_sky->GenerateCDF(m_context);
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    TraceLog log;
    m_layer->m_msaaLightingBuffer->ClearUAV(0);
    // An empty result buffer cannot be borrowed.
    m_renderer->RenderSkyLight(m_results, m_context, *m_manager, *m_layer, m_entry, 0);
    EXPECT_EQ(m_results, nullptr);
    EXPECT_FALSE(log.Selected("GenerateImportanceSampledEnvRays"));
    EXPECT_TRUE(log.m_passes.empty());
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
}

// The ray-hit sample as the effects read it: a compute pass copies members of each record
// into words, so a record laid out differently on either side reads other values.
const char* const kSampleLayoutProbe = R"(
#include "ShaderSharedStructures.h"
StructuredBuffer<DeferredGBufferSample> Samples : SAMPLES;
RWStructuredBuffer<uint> Out : OUT;
[numthreads(1, 1, 1)] void ProbeCS()
{
    DeferredGBufferSample s = Samples[1];
    Out[0] = asuint(s.m_worldPosition.z);
    Out[1] = s.m_materialIndex;
    Out[2] = asuint(s.m_worldNormal.y);
    Out[3] = s.m_objectId;
    Out[4] = s.m_diffuseColour.y;
    Out[5] = s.m_specularColour.x;
    Out[6] = asuint(s.m_roughness);
    Out[7] = asuint(s.m_metallicness);
    Out[8] = asuint(s.m_emissiveness);
    Out[9] = asuint(s.m_viewDirection.x);
    Out[10] = s.m_faceNormal;
    Out[11] = s.m_bakedLightingColour.y;
    Out[12] = s.m_originalIndex;
}
technique11 Probe { pass P0 { SetComputeShader(CompileShader(cs_5_0, ProbeCS())); } }
)";

TEST_F(SkyLightTracedTest, TheRayHitSampleIsThe96ByteRecordOfThirteenMembers)
{
    static_assert(sizeof(Fwd::DeferredGBufferSample) == 96);
    Fwd::DeferredGBufferSample s[2];
    std::memset(s, 0, sizeof(s));
    s[1].m_worldPosition[2] = 3.5f;
    s[1].m_materialIndex = 7;
    s[1].m_worldNormal[1] = -0.25f;
    s[1].m_objectId = 130;
    s[1].m_diffuseColour[1] = 0xA1B2C3D4u;
    s[1].m_specularColour[0] = 0x01020304u;
    s[1].m_roughness = 0.125f;
    s[1].m_metallicness = 0.75f;
    s[1].m_emissiveness = 2.5f;
    s[1].m_viewDirection[0] = -1.0f;
    s[1].m_faceNormal = 0x3FF003FFu;
    s[1].m_bakedLightingColour[1] = 0x55667788u;
    s[1].m_originalIndex = 4242;
    const uint32_t want[13] = {0x40600000u, 7u,         0xBE800000u, 130u,        0xA1B2C3D4u,
                               0x01020304u, 0x3E000000u, 0x3F400000u, 0x40200000u, 0xBF800000u,
                               0x3FF003FFu, 0x55667788u, 4242u};

    auto* effect = new Fwd::BaseShader();
    auto* samples = new D3D11::StructuredBuffer();
    auto* out = new D3D11::StructuredBuffer();
    std::vector<uint32_t> got;
    const bool made = Fwd::CreateEffectFromSource("probe.fx", kSampleLayoutProbe, std::strlen(kSampleLayoutProbe),
                                                  *effect);
    EXPECT_TRUE(made) << effect->GetErrorText();
    if (made && samples->Create(2, sizeof(Fwd::DeferredGBufferSample), false, false, s) &&
        out->Create(13, 4, false, true, nullptr)) {
        effect->SetBySemantic("SAMPLES", samples);
        effect->SetBySemantic("OUT", out->GetUAV());
        if (effect->SelectTechnique(effect->GetTechniqueByName("Probe")))
            effect->DispatchCompute(m_context, 1, 1, 1);
        effect->SetBySemantic("SAMPLES", static_cast<D3D11::StructuredBuffer*>(nullptr));
        effect->SetBySemantic("OUT", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        const std::vector<uint8_t> bytes = ReadBuffer(*out);
        got.resize(bytes.size() / 4);
        std::memcpy(got.data(), bytes.data(), got.size() * 4);
    }
    EXPECT_EQ(got, std::vector<uint32_t>(want, want + 13));
    out->Release();
    samples->Release();
    effect->Release();
}

} // namespace SkyLightTracedTests

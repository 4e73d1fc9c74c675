// Tile lists of the deferred renderer: the sizes and technique choice of a layer's tile data,
// and the classification pass run on a small G-buffer and read back.
#include "fwd/DeferredRenderer.h"
#include "fwd/DeferredTileLayout.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace DeferredRendererTilesTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

TEST(TileListLayout, SizesAndTechniqueFollowTheLayerAndItsSamples)
{
    struct Case {
        uint32_t w, h, n;
        bool world;
        uint32_t tx, ty;
        const char* technique;
    };
    const Case cases[] = {
        {1920, 1080, 4, false, 240, 135, "GenerateTileMSAAList4Samples"},
        {1000, 10, 1, false, 125, 2, "GenerateTileMSAAList1Sample"},
        {64, 64, 1, false, 8, 8, "GenerateTileMSAAList1Sample"},
        {64, 64, 2, false, 8, 8, "GenerateTileMSAAList4Samples"},
        {64, 64, 8, false, 8, 8, "GenerateTileMSAAList8Samples"},
        {64, 64, 16, false, 8, 8, "GenerateTileMSAAList16Samples"},
        {64, 64, 4, true, 8, 8, "GenerateTileMSAAListWorldPositions1Sample"},
        {9, 1, 1, false, 2, 1, "GenerateTileMSAAList1Sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " n " << c.n);
        const Fwd::TileListLayout l = Fwd::ComputeTileListLayout(c.w, c.h, c.n, c.world);
        EXPECT_EQ(l.m_tilesX, c.tx);
        EXPECT_EQ(l.m_tilesY, c.ty);
        EXPECT_EQ(l.m_pixelCount, c.tx * c.ty * 64);
        EXPECT_EQ(l.m_tileInfoElements, c.tx * c.ty);
        EXPECT_EQ(l.m_sampleElements, c.n * c.tx * c.ty * 64);
        EXPECT_STREQ(l.m_technique, c.technique);
    }
    const Fwd::TileListLayout hd = Fwd::ComputeTileListLayout(1920, 1080, 4, false);
    EXPECT_EQ(hd.m_pixelCount, 2073600u);
    EXPECT_EQ(hd.m_tileInfoElements, 32400u);
    EXPECT_EQ(hd.m_sampleElements, 8294400u);
    EXPECT_EQ(sizeof(Fwd::DeferredTileInfo) * hd.m_tileInfoElements, 32400u * 56u);

    // Tile-major pixel order and per-sample lighting elements.
    EXPECT_EQ(Fwd::GetTilePixelIndex(0, 0, 8), 0u);
    EXPECT_EQ(Fwd::GetTilePixelIndex(7, 7, 8), 63u);
    EXPECT_EQ(Fwd::GetTilePixelIndex(8, 0, 8), 64u);
    EXPECT_EQ(Fwd::GetTilePixelIndex(9, 17, 8), (2u * 8 + 1) * 64 + 1 * 8 + 1);
    EXPECT_EQ(Fwd::GetLightingElement(3, 5, 4096), 3u * 4096 + 5);
}

// ---------------------------------------------------------------------------------------
// GPU: the classification pass over a 64 x 64 G-buffer. The test writer covers the pixels
// left of x = 19.5 and above y = 12 (a half-pixel edge in column 19, so with 4 samples the
// pixels of that column have covered and uncovered samples); the rest stays cleared.
// ---------------------------------------------------------------------------------------

class TileListGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_manager->m_usedLayers.PushBack(m_layer);
    }

    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseGBuffer();
        m_layer->m_materialParametersBuffer = nullptr;
        delete m_layer;
        if (m_materials)
            m_materials->Release();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // G-buffer of n samples; pixels of the covered rectangle get material (x / 8) % 2 on
    // normal (0, 0, 1) at device depth 0.25, or 0.75 for x >= 8.
    void WriteGBuffer(uint32_t samples)
    {
        D3D11::RenderTargetCache* cache = Cache();
        D3D11::RenderTarget** slots[Fwd::kGBufferTargetCount] = {
            &m_layer->m_colourBuffer,        &m_layer->m_normalBuffer,     &m_layer->m_specularBuffer,
            &m_layer->m_bakedLightingBuffer, &m_layer->m_faceNormalBuffer, &m_layer->m_motionBuffer};
        D3D11::RenderTarget* targets[Fwd::kGBufferTargetCount] = {};
        const float zero[4] = {0, 0, 0, 0};
        Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
        for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
            *slots[t] = cache->LockRenderTarget(kSize, kSize, Fwd::kGBufferFormats[t], samples);
            ASSERT_NE(*slots[t], nullptr);
            targets[t] = *slots[t];
            gpu->ClearRenderTargetView(targets[t]->GetView(), zero);
        }
        m_layer->m_depthStencil = cache->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D24_UNORM_S8_UINT, samples);
        ASSERT_NE(m_layer->m_depthStencil, nullptr);
        gpu->ClearDepthStencilView(m_layer->m_depthStencil->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);

        std::vector<Fwd::GBufferTestValue> values(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                Fwd::GBufferTestValue& v = values[y * kSize + x];
                std::memset(&v, 0, sizeof(v));
                v.m_albedoCoverage[0] = v.m_albedoCoverage[3] = 1.0f;
                v.m_normal[2] = 1.0f;
                v.m_faceNormal[2] = 1.0f;
                v.m_materialIndex = (x / 8) % 2;
                v.m_depth = x >= 8 ? 0.75f : 0.25f;
            }
        auto* input = new D3D11::StructuredBuffer();
        ASSERT_TRUE(input->Create(kSize * kSize, sizeof(Fwd::GBufferTestValue), false, false, values.data()));
        auto* writerEffect = new Fwd::BaseShader();
        Fwd::BaseShader& writer = *writerEffect;
        ASSERT_TRUE(Fwd::CreateBuiltInEffect("GBufferTestWriter", writer)) << writer.GetErrorText();
        writer.GetParameterBySemantic("GBUFFERTESTVALUES")->SetStructuredBuffer(input);
        writer.GetParameterBySemantic("GBUFFERTESTWIDTH")->SetUInt(kSize);
        ASSERT_TRUE(m_device->SetRenderTargets(targets, Fwd::kGBufferTargetCount, m_layer->m_depthStencil, false));
        Gpu::Viewport viewport;
        viewport.TopLeftX = 0.0f;
        viewport.TopLeftY = 0.0f;
        viewport.Width = 19.5f;
        viewport.Height = 12.0f;
        viewport.MinDepth = 0.0f;
        viewport.MaxDepth = 1.0f;
        gpu->RSSetViewports(1, &viewport);
        ASSERT_TRUE(writer.SelectTechnique(writer.GetTechniqueByName("WriteGBuffer")));
        ASSERT_TRUE(writer.ApplyPass(0));
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        gpu->Draw(3, 0);
        writer.EndPass();
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        input->Release();
        writerEffect->Release();

    }

    // Two materials: flag 0x1 and 0x4.
    void BindMaterials()
    {
        Fwd::MaterialProperties materials[2];
        std::memset(materials, 0, sizeof(materials));
        materials[0].m_flag = 0x1;
        materials[1].m_flag = 0x4;
        m_materials = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_materials->Create(2, sizeof(Fwd::MaterialProperties), false, false, materials));
        m_layer->m_materialParametersBuffer = m_materials; // bound with the layer's buffers
    }

    // The first word of a raw buffer, copied through a staging buffer of the same size.
    static uint32_t ReadRawWord(const D3D11::RawBuffer& raw)
    {
        uint32_t word = 0xDEADBEEFu;
        auto* staging = new D3D11::StructuredBuffer();
        if (staging->CreateStaging(4, 4)) {
            D3D11::RenderDevice::CurrentContext()->CopyResource(staging->GetBuffer(), raw.GetBuffer());
            if (const void* data = staging->LockRead(true)) {
                std::memcpy(&word, data, 4);
                staging->Unlock();
            }
        }
        staging->Release();
        return word;
    }

    template <typename T>
    static std::vector<T> As(const std::vector<uint8_t>& bytes)
    {
        std::vector<T> out(bytes.size() / sizeof(T));
        if (!out.empty())
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    D3D11::StructuredBuffer* m_materials = nullptr;
};

TEST_F(TileListGpuTest, CoveredTilesAreListedWithTheirBoundsFlagsAndIndices)
{
    for (uint32_t samples : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << samples << " samples");
        m_renderer = new Fwd::DeferredRenderer();
        WriteGBuffer(samples);
        BindMaterials();
        m_renderer->GenerateTileLists(m_context);

        ASSERT_NE(m_layer->m_tileInfoBuffer, nullptr);
        ASSERT_NE(m_layer->m_tileInfoCountBuffer, nullptr);
        ASSERT_NE(m_layer->m_tileIndexTexture, nullptr);
        ASSERT_NE(m_layer->m_tileMinMaxDepthTexture, nullptr);
        ASSERT_NE(m_layer->m_tileMSAACountsBuffer, nullptr);
        ASSERT_NE(m_layer->m_pixelSampleInfoBuffer, nullptr);
        ASSERT_NE(m_layer->m_msaaLightingBuffer, nullptr);
        EXPECT_EQ(m_layer->m_tileMSAACountsBuffer->GetElementCount(), samples * 4096u);
        EXPECT_EQ(m_layer->m_msaaLightingBuffer->GetElementCount(), samples * 4096u);
        EXPECT_EQ(m_layer->m_pixelSampleInfoBuffer->GetElementCount(), 4096u);

        // Tiles x 0..2, y 0..1 hold geometry; the index texture maps them to list entries.
        const std::vector<uint32_t> index = As<uint32_t>(ReadBack(m_layer->m_tileIndexTexture->GetTexture2D()));
        const std::vector<float> minMax = ReadFloats(m_layer->m_tileMinMaxDepthTexture->GetTexture2D());
        ASSERT_EQ(index.size(), 64u);
        ASSERT_EQ(minMax.size(), 128u);
        const std::vector<Fwd::DeferredTileInfo> infos =
            As<Fwd::DeferredTileInfo>(ReadBuffer(*m_layer->m_tileInfoBuffer));
        std::vector<bool> seen(6, false);
        for (uint32_t ty = 0; ty < 8; ++ty)
            for (uint32_t tx = 0; tx < 8; ++tx) {
                SCOPED_TRACE(testing::Message() << "tile " << tx << ", " << ty);
                const uint32_t i = index[ty * 8 + tx];
                if (tx > 2 || ty > 1) {
                    EXPECT_EQ(i, 0xFFFFFFFFu);
                    EXPECT_EQ(minMax[(ty * 8 + tx) * 2], Fwd::kInitialTileZMax);
                    continue;
                }
                ASSERT_LT(i, 6u);
                EXPECT_FALSE(seen[i]);
                seen[i] = true;
                const Fwd::DeferredTileInfo& info = infos[i];
                EXPECT_EQ(info.m_tilePixelPosition[0], tx * 8);
                EXPECT_EQ(info.m_tilePixelPosition[1], ty * 8);
                // Identity projection: view depth is the device depth.
                const float depth = tx == 0 ? 0.25f : 0.75f;
                EXPECT_NEAR(info.m_minDepth, depth, 1e-3f);
                EXPECT_NEAR(info.m_maxDepth, depth, 1e-3f);
                EXPECT_NEAR(minMax[(ty * 8 + tx) * 2], depth, 1e-3f);
                EXPECT_NEAR(minMax[(ty * 8 + tx) * 2 + 1], depth, 1e-3f);
                const uint32_t material = tx % 2 == 0 ? 0x1u : 0x4u;
                const bool edge = samples > 1 && tx == 2;
                EXPECT_EQ(info.m_materialFlags, material | (edge ? Fwd::kTileFlagsHasMSAA : 0u));
                EXPECT_LE(info.m_worldMinPos[0], info.m_worldMaxPos[0]);
            }

        // The counter reaches the count buffer and the dispatch arguments (one group per
        // 64 tiles).
        EXPECT_NE(m_layer->GetTileDispatchArgs(), nullptr);
        EXPECT_EQ(ReadRawWord(*m_layer->m_tileInfoCountBuffer), 6u);

        // Pixel sample info: interior covered pixels light one sample, the edge column lights
        // its covered samples, uncovered pixels none.
        const std::vector<uint32_t> pixels = As<uint32_t>(ReadBuffer(*m_layer->m_pixelSampleInfoBuffer));
        ASSERT_EQ(pixels.size(), 2u * 4096u);
        const uint32_t interior = Fwd::GetTilePixelIndex(3, 3, 8);
        EXPECT_EQ(pixels[interior * 2], 1u);
        EXPECT_EQ(pixels[interior * 2 + 1], 1u);
        const uint32_t outside = Fwd::GetTilePixelIndex(30, 30, 8);
        EXPECT_EQ(pixels[outside * 2], 0u);
        const uint32_t edgePixel = Fwd::GetTilePixelIndex(19, 3, 8);
        if (samples > 1) {
            EXPECT_GT(pixels[edgePixel * 2], 0u);
            EXPECT_LT(pixels[edgePixel * 2], samples);
        }

        m_layer->ReleaseGBuffer();
        m_layer->m_materialParametersBuffer = nullptr;
        m_materials->Release();
        m_materials = nullptr;
        delete m_renderer;
        m_renderer = nullptr;
    }
}

TEST_F(TileListGpuTest, LayersThatAreNotLitDeferredOrWhoseTechniqueIsMissingKeepNoNewData)
{
    m_renderer = new Fwd::DeferredRenderer();
    WriteGBuffer(1);
    BindMaterials();

    // Not deferred, or not lit: the layer is left alone.
    m_layer->m_deferred = 0;
    m_renderer->GenerateTileLists(m_context);
    EXPECT_EQ(m_layer->m_tileInfoBuffer, nullptr);
    m_layer->m_deferred = 1;
    m_layer->m_useLighting = 0;
    m_renderer->GenerateTileLists(m_context);
    EXPECT_EQ(m_layer->m_tileInfoBuffer, nullptr);
    m_layer->m_useLighting = 1;

    // An effect without the technique: the old tile data is given back and none replaces it.
    m_renderer->GenerateTileLists(m_context);
    ASSERT_NE(m_layer->m_tileInfoBuffer, nullptr);
    auto* empty = new Fwd::BaseShader();
    const char* source = "float Unused : UNUSEDVALUE = 0;\n";
    ASSERT_TRUE(Fwd::CreateEffectFromSource("empty.fx", source, std::strlen(source), *empty, nullptr))
        << empty->GetErrorText();
    Fwd::BaseShader* previous = m_renderer->m_compositingShader.m_active;
    m_renderer->m_compositingShader.m_active = empty;
    m_renderer->GenerateTileLists(m_context);
    m_renderer->m_compositingShader.m_active = previous;
    empty->Release();
    EXPECT_EQ(m_layer->m_tileInfoBuffer, nullptr);
    EXPECT_EQ(m_layer->m_tileIndexTexture, nullptr);
    EXPECT_EQ(m_layer->m_msaaLightingBuffer, nullptr);

    // A disabled layer keeps the slots it has.
    m_renderer->GenerateTileLists(m_context);
    D3D11::StructuredBuffer* held = m_layer->m_tileInfoBuffer;
    ASSERT_NE(held, nullptr);
    m_layer->m_enabled = 0;
    m_renderer->GenerateTileLists(m_context);
    EXPECT_EQ(m_layer->m_tileInfoBuffer, held);
}

} // namespace DeferredRendererTilesTests

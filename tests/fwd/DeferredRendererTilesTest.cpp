// Tile lists of the deferred renderer: the sizes and technique choice of a layer's tile data,
// and the classification pass run on a small G-buffer and read back.
#include "fwd/DeferredRenderer.h"
#include "fwd/DeferredTileLayout.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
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
#include "GBufferTestWriter.h"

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
    void WriteGBuffer(uint32_t samples, float coverWidth = 19.5f, float coverHeight = 12.0f)
    {
        std::vector<Fwd::GBufferTestValue> values(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                Fwd::GBufferTestValue& v = values[y * kSize + x];
                v = Orvane::Test::MakeGBufferValue(1.0f, 0.0f, 0.0f, true);
                v.m_materialIndex = (x / 8) % 2;
                v.m_depth = x >= 8 ? 0.75f : 0.25f;
            }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kSize, samples, values, coverWidth, coverHeight,
                                       background);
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

    // The first `count` words of a GPU buffer of `bytes` bytes, copied through a staging
    // buffer of the same size.
    static std::vector<uint32_t> ReadWords(Gpu::Buffer* buffer, uint32_t bytes, uint32_t count)
    {
        std::vector<uint32_t> words(count, 0xDEADBEEFu);
        auto* staging = new D3D11::StructuredBuffer();
        if (count * 4 <= bytes && staging->CreateStaging(bytes / 4, 4)) {
            D3D11::RenderDevice::CurrentContext()->CopyResource(staging->GetBuffer(), buffer);
            if (const void* data = staging->LockRead(true)) {
                std::memcpy(words.data(), data, count * 4);
                staging->Unlock();
            }
        }
        staging->Release();
        return words;
    }
    static uint32_t ReadRawWord(const D3D11::RawBuffer& raw) { return ReadWords(raw.GetBuffer(), raw.GetSize(), 1)[0]; }
    static std::vector<uint32_t> ReadDispatchArgs(const D3D11::DrawIndirectArgumentBuffer& args)
    {
        return ReadWords(args.GetBuffer(), args.GetDesc().ByteWidth, 3);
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
        ASSERT_NE(m_layer->GetTileDispatchArgs(), nullptr);
        EXPECT_EQ(ReadRawWord(*m_layer->m_tileInfoCountBuffer), 6u);
        EXPECT_EQ(ReadDispatchArgs(*m_layer->GetTileDispatchArgs()), (std::vector<uint32_t>{1, 1, 1}));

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

    // A disabled, unlit or non-deferred layer keeps the slots it has.
    m_renderer->GenerateTileLists(m_context);
    D3D11::StructuredBuffer* held = m_layer->m_tileInfoBuffer;
    D3D11::Texture* heldIndex = m_layer->m_tileIndexTexture;
    ASSERT_NE(held, nullptr);
    m_layer->m_enabled = 0;
    m_renderer->GenerateTileLists(m_context);
    EXPECT_EQ(m_layer->m_tileInfoBuffer, held);
    m_layer->m_enabled = 1;
    m_layer->m_useLighting = 0;
    m_renderer->GenerateTileLists(m_context);
    EXPECT_EQ(m_layer->m_tileInfoBuffer, held);
    EXPECT_EQ(m_layer->m_tileIndexTexture, heldIndex);
    m_layer->m_useLighting = 1;
    m_layer->m_deferred = 0;
    m_renderer->GenerateTileLists(m_context);
    EXPECT_EQ(m_layer->m_tileInfoBuffer, held);
    EXPECT_EQ(m_layer->m_tileIndexTexture, heldIndex);
}

TEST_F(TileListGpuTest, DispatchArgumentsTakeOneGroupPer64ListedTiles)
{
    // Counts written straight into the layer's count buffer; an uncovered G-buffer lists
    // none.
    for (uint32_t tiles : {0u, 1u, 64u, 65u, 128u, 129u, 4096u}) {
        SCOPED_TRACE(testing::Message() << tiles << " tiles");
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, false, true));
        const uint32_t words[4] = {tiles, 0, 0, 0};
        void* data = count->Lock();
        ASSERT_NE(data, nullptr);
        std::memcpy(data, words, sizeof(words));
        count->Unlock();
        m_layer->m_tileInfoCountBuffer = count;
        m_layer->GenerateTileDispatchArgs();
        m_layer->m_tileInfoCountBuffer = nullptr;
        count->Release();
        ASSERT_NE(m_layer->GetTileDispatchArgs(), nullptr);
        EXPECT_EQ(ReadDispatchArgs(*m_layer->GetTileDispatchArgs()), (std::vector<uint32_t>{(tiles + 63) / 64, 1, 1}));
    }

    m_renderer = new Fwd::DeferredRenderer();
    WriteGBuffer(1, 0.0f, 0.0f);
    BindMaterials();
    m_renderer->GenerateTileLists(m_context);
    ASSERT_NE(m_layer->m_tileInfoCountBuffer, nullptr);
    EXPECT_EQ(ReadRawWord(*m_layer->m_tileInfoCountBuffer), 0u);
    EXPECT_EQ(ReadDispatchArgs(*m_layer->GetTileDispatchArgs()), (std::vector<uint32_t>{0, 1, 1}));
}

// A renderer that records the layers whose transparency depths it is asked to reduce.
class OITProbeRenderer : public Fwd::DeferredRenderer {
public:
    void DownsampleOITDepths(Fwd::RenderContext&, Fwd::RenderLayer& layer) override { m_layers.push_back(&layer); }
    std::vector<Fwd::RenderLayer*> m_layers;
};

TEST_F(TileListGpuTest, AHeldTransparencyCountBufferReachesTheDepthReduction)
{
    auto* probe = new OITProbeRenderer();
    m_renderer = probe;
    WriteGBuffer(1);
    BindMaterials();

    // Without a count buffer the reduction does not run.
    m_renderer->GenerateTileLists(m_context);
    EXPECT_TRUE(probe->m_layers.empty());

    m_layer->m_oitCountBuffer = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R16_FLOAT, 1);
    ASSERT_NE(m_layer->m_oitCountBuffer, nullptr);
    m_renderer->GenerateTileLists(m_context);
    EXPECT_EQ(probe->m_layers, std::vector<Fwd::RenderLayer*>{m_layer});

    // It still runs when the classification technique is missing.
    auto* empty = new Fwd::BaseShader();
    const char* source = "float Unused : UNUSEDVALUE = 0;\n";
    ASSERT_TRUE(Fwd::CreateEffectFromSource("empty.fx", source, std::strlen(source), *empty, nullptr))
        << empty->GetErrorText();
    Fwd::BaseShader* previous = m_renderer->m_compositingShader.m_active;
    m_renderer->m_compositingShader.m_active = empty;
    m_renderer->GenerateTileLists(m_context);
    m_renderer->m_compositingShader.m_active = previous;
    empty->Release();
    EXPECT_EQ(probe->m_layers.size(), 2u);
    EXPECT_EQ(m_layer->m_tileInfoBuffer, nullptr);
}

} // namespace DeferredRendererTilesTests

// The lighting test node: it queues its job after the G-buffer pass only with an effect; the
// job fills a 128 x 128 x 32 half-float lookup and adds each connected light that registered
// this frame, in connection order, to the first used layer's lighting buffer (read back).
#include "FwdGpuTest.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseShader.h"
#include "fwd/LightNode.h"
#include "fwd/LightingTestNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "platform/gpu/Format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace LightingTestNodeTests {

using namespace Orvane;

// Each light doubles what the pixel holds and adds its red channel, so the result tells the
// order; the lookup is filled with 0.25 and read back by the first pixel.
const char* const kTestEffect = R"(
struct TestLight { float4 rows[20]; float4 colour; float4 rest[11]; };
TestLight CurrentLight : CURRENTDEFERREDLIGHT;
RWTexture3D<float> LookupOut : RWLIGHTLOOKUPTEXTURE;
Texture3D<float> Lookup : LIGHTLOOKUPTEXTURE;
RWStructuredBuffer<float2> Lighting : RWLIGHTINGMSAABUFFER;
[numthreads(8, 8, 1)] void FillCS(uint3 id : SV_DispatchThreadID) { LookupOut[id] = 0.25; }
[numthreads(8, 8, 1)] void ApplyCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= 4 || id.y >= 4)
        return;
    uint i = id.y * 4 + id.x;
    float2 v = Lighting[i];
    Lighting[i] = float2(v.x * 2.0 + CurrentLight.colour.r, Lookup.Load(int4(0, 0, 0, 0)));
}
technique11 GenerateLookup { pass P0 { SetComputeShader(CompileShader(cs_5_0, FillCS())); } }
technique11 ApplyLight { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyCS())); } }
)";

class DispatchLog : public Fwd::ShaderTestHook {
public:
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_selected.emplace_back(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatches.push_back({event.m_values[0], event.m_values[1], event.m_values[2]});
    }
    std::vector<std::string> m_selected;
    std::vector<std::vector<uint32_t>> m_dispatches;
};

TEST(LightingTestNodeTest, QueuesAfterTheGBufferPassOnlyWithAnEffect)
{
    auto* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    context.m_renderManager = manager;
    Fwd::RenderPass* main = manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    {
        Fwd::LightingTestNode node;
        EXPECT_EQ(node.GetDefaultShader(), nullptr);
        node.Submit(context, *manager);
        EXPECT_EQ(main->m_postJobs.GetCount(), 0u);

        Fwd::BaseShader effect; // never compiled: the node only needs a pointer
        effect.AddRef();
        node.m_shader = &effect;
        node.m_enabled = 0;
        node.Submit(context, *manager);
        EXPECT_EQ(main->m_postJobs.GetCount(), 0u);
        node.m_enabled = 1;
        node.Submit(context, *manager);
        ASSERT_EQ(main->m_postJobs.GetCount(), 1u);
        EXPECT_EQ(*main->m_postJobs.At(0), node.GetRenderJob());
        EXPECT_EQ(node.GetRenderJob()->GetPriority(), 25000);
        EXPECT_EQ(node.GetRenderJob()->m_node, &node);
        Fwd::ReleaseRenderJobs(main->m_postJobs);
        node.m_shader = nullptr;
    }
    manager->Release();
}

TEST(LightingTestNodeTest, TheSharedDefaultEffectIsTakenAtConstructionAndClearedByTheLastNode)
{
    auto* effect = new Fwd::BaseShader();
    Fwd::LightingTestNode::SetSharedDefaultShader(effect);
    {
        Fwd::LightingTestNode a;
        Fwd::LightingTestNode b;
        EXPECT_EQ(a.GetDefaultShader(), effect);
        EXPECT_EQ(b.GetDefaultShader(), effect);
    }
    EXPECT_EQ(Fwd::LightingTestNode::GetSharedDefaultShader(), nullptr);
    Fwd::LightingTestNode late;
    EXPECT_EQ(late.GetDefaultShader(), nullptr);
}

class LightingTestNodeGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(m_effect->CreateFromSource("lightingtest.fx", kTestEffect, std::strlen(kTestEffect), nullptr,
                                               nullptr, 0))
            << m_effect->GetErrorText();
        m_node.m_shader = m_effect;
        for (Fwd::RenderLayer* layer : {&m_first, &m_second}) {
            layer->m_colourBuffer = Cache()->LockRenderTarget(20, 9, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
            layer->m_msaaLightingBuffer = new D3D11::StructuredBuffer();
            const std::vector<float> zeros(32, 0.0f);
            ASSERT_TRUE(layer->m_msaaLightingBuffer->Create(16, 8, false, true, zeros.data()));
        }
        m_manager->m_usedLayers.PushBack(&m_first);
        m_manager->m_usedLayers.PushBack(&m_second);
        Fwd::BaseShader::SetTestHook(&m_log);
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_manager->m_usedLayers.Clear();
        for (Fwd::RenderLayer* layer : {&m_first, &m_second}) {
            Cache()->UnlockRenderTarget(layer->m_colourBuffer);
            layer->m_colourBuffer = nullptr;
            layer->m_msaaLightingBuffer->Release();
            layer->m_msaaLightingBuffer = nullptr;
        }
        m_node.m_shader = nullptr;
        m_effect->Release();
        m_manager->Release();
        Cache()->ReleaseUnlocked();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // Registers a light with a red channel for this frame.
    void Register(Fwd::LightNode& light, float red)
    {
        Fwd::LightListEntry entry;
        entry.m_record.m_node = &light;
        entry.m_record.m_type = 1;
        entry.m_record.m_colour[0] = red;
        m_context.m_lights.PushBack(entry);
    }

    std::vector<float> Lighting(Fwd::RenderLayer& layer)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(*layer.m_msaaLightingBuffer);
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::BaseShader* m_effect = nullptr;
    Fwd::RenderLayer m_first;
    Fwd::RenderLayer m_second;
    Fwd::LightingTestNode m_node;
    DispatchLog m_log;
};

TEST_F(LightingTestNodeGpuTest, TheLookupIsAHalfFloatVolumeFilledBySixteenBySixteenByThirtyTwoGroups)
{
    D3D11::VolumeTexture* lookup = m_node.GenerateLookup(m_context);
    ASSERT_NE(lookup, nullptr);
    const Gpu::Texture3DDesc& desc = lookup->GetDesc();
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Height, 128u);
    EXPECT_EQ(desc.Depth, 32u);
    EXPECT_EQ(desc.Format, Gpu::FORMAT_R16_FLOAT);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(m_log.m_selected, (std::vector<std::string>{"GenerateLookup"}));
    EXPECT_EQ(m_log.m_dispatches, (std::vector<std::vector<uint32_t>>{{16, 16, 32}}));
    Cache()->UnlockVolumeTexture(lookup);
}

TEST_F(LightingTestNodeGpuTest, RegisteredLightsAccumulateInConnectionOrderIntoTheFirstUsedLayerOnly)
{
    Fwd::LightNode first, unregistered, second;
    m_node.GetLightNodesInput().Connect(&first);
    m_node.GetLightNodesInput().Connect(&unregistered);
    m_node.GetLightNodesInput().Connect(&second);
    // Registered in the opposite order: the connections decide.
    Register(second, 3.0f);
    Register(first, 1.0f);

    m_node.GetRenderJob()->Execute(m_context, *m_manager);

    // (0 x 2 + 1) x 2 + 3 = 5 in every pixel; the second value is the lookup's.
    const std::vector<float> lit = Lighting(m_first);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(lit[i * 2], 5.0f) << i;
        EXPECT_FLOAT_EQ(lit[i * 2 + 1], 0.25f) << i;
    }
    for (float v : Lighting(m_second))
        EXPECT_EQ(v, 0.0f);
    // One lookup, then one apply per registered light over ceil(20 / 8) x ceil(9 / 8) groups.
    EXPECT_EQ(m_log.m_dispatches, (std::vector<std::vector<uint32_t>>{{16, 16, 32}, {3, 2, 1}, {3, 2, 1}}));
    // The lookup went back to the cache.
    for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kVolumeTextures))
        EXPECT_FALSE(entry->IsLocked());
}

TEST_F(LightingTestNodeGpuTest, NothingRunsWithoutConnectionsUsedLayersOrALightingBuffer)
{
    m_node.GetRenderJob()->Execute(m_context, *m_manager); // no connection
    Fwd::LightNode light;
    m_node.GetLightNodesInput().Connect(&light);
    Register(light, 1.0f);
    m_manager->m_usedLayers.Clear();
    m_node.GetRenderJob()->Execute(m_context, *m_manager);
    EXPECT_TRUE(m_log.m_dispatches.empty());

    // A first layer without a lighting buffer: the lookup only.
    D3D11::StructuredBuffer* buffer = m_second.m_msaaLightingBuffer;
    m_second.m_msaaLightingBuffer = nullptr;
    m_manager->m_usedLayers.PushBack(&m_second);
    m_node.GetRenderJob()->Execute(m_context, *m_manager);
    m_second.m_msaaLightingBuffer = buffer;
    EXPECT_EQ(m_log.m_dispatches, (std::vector<std::vector<uint32_t>>{{16, 16, 32}}));
}

} // namespace LightingTestNodeTests

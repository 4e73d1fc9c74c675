// Indirect argument buffers and the draw-call generator: default words, refusals, hidden
// counters copied into the arguments, indirect dispatch at an offset, the generator's
// arithmetic read back from the GPU, and the lifetime of the shared effect.
#include "D3D11Fixture.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/PipelineTypes.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Orvane::Test {

namespace {

class DrawIndirectTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
    }

    void TearDown() override
    {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        m_objects.clear();
        m_device->DestroyRenderTargetCache();
        D3D11Test::TearDown();
    }

    // Keeps one reference of a device-layer object until the end of the test.
    template <typename T>
    T* Keep(T* object)
    {
        m_objects.push_back(object);
        return object;
    }

    std::vector<uint32_t> Words(Gpu::Resource* resource)
    {
        const std::vector<uint8_t> bytes = ReadSubresource(resource, 0);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    D3D11::StructuredBuffer* Counts(std::vector<uint32_t> values)
    {
        auto* buffer = Keep(new D3D11::StructuredBuffer());
        EXPECT_TRUE(buffer->Create(static_cast<uint32_t>(values.size()), 4, false, true, values.data()));
        return buffer;
    }

    D3D11::DrawIndirectArgumentBuffer* Arguments(uint32_t kind)
    {
        auto* buffer = Keep(new D3D11::DrawIndirectArgumentBuffer());
        EXPECT_TRUE(buffer->Create(kind, nullptr));
        return buffer;
    }

    std::vector<Core::RefCounter*> m_objects;
};

} // namespace

TEST_F(DrawIndirectTest, DefaultsAndRefusals)
{
    using D3D11::DrawIndirectArgumentBuffer;
    auto* indexed = Arguments(DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
    EXPECT_EQ(Words(indexed->GetBuffer()), (std::vector<uint32_t>{0, 1, 0, 0, 0, 0, 0, 0}));
    auto* dispatch = Arguments(DrawIndirectArgumentBuffer::kDispatch);
    EXPECT_EQ(Words(dispatch->GetBuffer()), (std::vector<uint32_t>{0, 1, 1, 0}));

    {
        LogCapture cap;
        EXPECT_FALSE(indexed->Create(DrawIndirectArgumentBuffer::kDispatch, nullptr));
        EXPECT_TRUE(cap.Contains("DrawIndirectArgumentBuffer.Create: already created"));
        EXPECT_EQ(indexed->GetKind(), DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
    }
    {
        // An unknown kind has no size: refused, nothing made.
        LogCapture cap;
        auto* unknown = Keep(new DrawIndirectArgumentBuffer());
        EXPECT_FALSE(unknown->Create(3, nullptr));
        EXPECT_EQ(unknown->GetBuffer(), nullptr);
        EXPECT_FALSE(cap.Records().empty());
        EXPECT_EQ(cap.Records().back().level, 2);
    }
    {
        LogCapture cap;
        auto* fresh = Keep(new DrawIndirectArgumentBuffer());
        EXPECT_FALSE(fresh->DrawInstances());
        EXPECT_FALSE(fresh->DrawIndexedInstances());
        EXPECT_FALSE(fresh->Dispatch());
        EXPECT_TRUE(cap.Contains(
            "Warning: using DrawInstances() with DrawIndirectArgumentBuffer not initialised for DrawInstanced."));
        EXPECT_TRUE(cap.Contains("Warning: using DrawIndexedInstances() with DrawIndirectArgumentBuffer not "
                                 "initialised for DrawIndexedInstanced."));
        EXPECT_TRUE(
            cap.Contains("Warning: using Dispatch() with DrawIndirectArgumentBuffer not initialised for Dispatch."));
    }
    {
        LogCapture cap;
        auto* forDispatch = Keep(new DrawIndirectArgumentBuffer());
        EXPECT_TRUE(forDispatch->CreateForDispatch());
        EXPECT_EQ(forDispatch->GetDesc().ByteWidth, 16384u);
        EXPECT_FALSE(forDispatch->UpdateCountBuffer(nullptr));
        EXPECT_TRUE(cap.Contains("DrawIndirectArgumentBuffer.UpdateCountBuffer: not created"));
    }
}

TEST_F(DrawIndirectTest, HiddenCounterBecomesTheFirstWord)
{
    const uint32_t args[4] = {7, 5, 3, 2};
    auto* buffer = Keep(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(buffer->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, args));
    auto* append = Keep(new D3D11::StructuredBuffer());
    ASSERT_TRUE(append->CreateAppendCounterBuffer(512, 4, false));
    // Set the hidden counter to 300 as an appending pass would leave it.
    const uint32_t initial = 300;
    Gpu::UnorderedAccessView* view = append->GetUAV();
    Ctx()->CSSetUnorderedAccessViews(0, 1, &view, &initial);
    Gpu::UnorderedAccessView* none = nullptr;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
    EXPECT_TRUE(buffer->UpdateCountBuffer(append));
    EXPECT_EQ(Words(buffer->GetBuffer()), (std::vector<uint32_t>{300, 5, 3, 2}));
    EXPECT_TRUE(buffer->DrawInstances());
}

TEST_F(DrawIndirectTest, CountedElementsAreDrawn)
{
    // One point per vertex, vertex i lighting pixel i of a 320 x 1 target.
    static const char* const kPoints = R"(
float4 PointVS(uint id : SV_VertexID) : SV_Position
{
    return float4((float(id) + 0.5) / 160.0 - 1.0, 0.0, 0.0, 1.0);
}
float4 PointPS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 Points {
    pass P0 { SetVertexShader(CompileShader(vs_5_0, PointVS())); SetPixelShader(CompileShader(ps_5_0, PointPS())); }
}
)";
    auto* shader = Keep(new D3D11::Shader());
    ASSERT_TRUE(shader->CreateFromSource("points.fx", kPoints, std::strlen(kPoints), nullptr, nullptr, 0))
        << shader->GetErrorText();
    auto* target = Keep(new D3D11::RenderTarget());
    ASSERT_TRUE(target->Create(320, 1, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0);

    auto* buffer = Arguments(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    auto* append = Keep(new D3D11::StructuredBuffer());
    ASSERT_TRUE(append->CreateAppendCounterBuffer(512, 4, false));
    const uint32_t initial = 300;
    Gpu::UnorderedAccessView* view = append->GetUAV();
    Ctx()->CSSetUnorderedAccessViews(0, 1, &view, &initial);
    Gpu::UnorderedAccessView* none = nullptr;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
    ASSERT_TRUE(buffer->UpdateCountBuffer(append));

    D3D11::RenderTarget* targets[1] = {target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_device->SetViewport(0, 320, 1);
    Ctx()->IASetInputLayout(nullptr);
    Ctx()->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_POINTLIST);
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Points")));
    ASSERT_TRUE(shader->ApplyPass(0));
    EXPECT_TRUE(buffer->DrawInstances());
    shader->EndPass();
    shader->End();
    m_device->PopRenderTargets();

    const std::vector<uint8_t> pixels = ReadSubresource(target->GetTexture()->GetTexture2D(), 0);
    ASSERT_EQ(pixels.size(), 320u * 4u);
    uint32_t lit = 0;
    for (uint32_t x = 0; x < 320; ++x)
        lit += pixels[x * 4] == 255 ? 1u : 0u;
    EXPECT_EQ(lit, 300u);
    EXPECT_EQ(pixels[299 * 4], 255);
    EXPECT_EQ(pixels[300 * 4], 0);
}

TEST_F(DrawIndirectTest, GeneratorArithmetic)
{
    using D3D11::DrawIndirectArgumentBuffer;
    auto* dispatch = Arguments(DrawIndirectArgumentBuffer::kDispatch);
    D3D11::GenerateDrawCall* gen = dispatch->GetGenerator();
    ASSERT_NE(D3D11::GenerateDrawCall::GetSharedShader(), nullptr);
    ASSERT_NE(D3D11::GenerateDrawCall::GetSharedShader()->GetEffect(), nullptr)
        << D3D11::GenerateDrawCall::GetSharedShader()->GetErrorText();

    struct Case {
        uint32_t count, perGroup, max;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {1000, 256, 4096, {4, 1, 1, 0}},   {1024, 256, 4096, {4, 1, 1, 0}},
        {0, 256, 4096, {0, 1, 1, 0}},      {5000, 64, 4096, {64, 1, 1, 0}},
        {1000, 0, 4096, {0, 1, 1, 0}}, // no elements per group: no groups
    };
    for (const Case& c : cases) {
        gen->GenerateDispatch(dispatch, Counts({c.count}), 0, c.perGroup, c.max);
        EXPECT_EQ(Words(dispatch->GetBuffer()), c.expected) << c.count << " / " << c.perGroup;
    }

    auto* draw = Arguments(DrawIndirectArgumentBuffer::kDrawInstanced);
    gen->GenerateDrawFromStructuredBuffer(draw, nullptr);
    auto* append = Keep(new D3D11::StructuredBuffer());
    ASSERT_TRUE(append->CreateAppendCounterBuffer(64, 4, false));
    const uint32_t ten = 10;
    Gpu::UnorderedAccessView* view = append->GetUAV();
    Ctx()->CSSetUnorderedAccessViews(0, 1, &view, &ten);
    Gpu::UnorderedAccessView* none = nullptr;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
    gen->GenerateDrawFromStructuredBuffer(draw, append);
    EXPECT_EQ(Words(draw->GetBuffer()), (std::vector<uint32_t>{60, 1, 0, 0}));

    auto* indexed = Arguments(DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
    gen->GenerateDrawIndexedInstanced(indexed, Counts({7}), 36);
    EXPECT_EQ(Words(indexed->GetBuffer()), (std::vector<uint32_t>{36, 7, 0, 0, 0, 0, 0, 0}));

    auto* product = Counts({0});
    gen->MultiplyCount(product, Counts({300}), Counts({4000}));
    EXPECT_EQ(Words(product->GetBuffer())[0], 1048576u);
    gen->MultiplyCountLiteral(product, Counts({3}), 5, 0, 100);
    EXPECT_EQ(Words(product->GetBuffer())[0], 15u);
}

TEST_F(DrawIndirectTest, DispatchReadsTheGroupsAtTheArgumentOffset)
{
    static const char* const kCounter = R"(
RWStructuredBuffer<uint> Groups : register(u0);
[numthreads(1, 1, 1)]
void CountCS() { InterlockedAdd(Groups[0], 1); }
technique11 Count { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountCS())); } }
)";
    auto* shader = Keep(new D3D11::Shader());
    ASSERT_TRUE(shader->CreateFromSource("count.fx", kCounter, std::strlen(kCounter), nullptr, nullptr, 0))
        << shader->GetErrorText();
    auto* counter = Counts({0});
    shader->GetParameterByName("Groups")->SetUnorderedAccessView(counter->GetUAV());

    auto* buffer = Keep(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(buffer->CreateForDispatch());
    std::vector<uint32_t> words(4096, 0);
    words[8] = 3;
    words[9] = 2;
    words[10] = 2;
    words[0] = 50;
    Ctx()->UpdateSubresource(buffer->GetBuffer(), 0, nullptr, words.data(), 0, 0);
    buffer->m_argumentOffset = 32;
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Count")));
    ASSERT_TRUE(shader->ApplyPass(0));
    EXPECT_TRUE(buffer->Dispatch());
    shader->EndPass();
    shader->End();
    shader->OnEndFrame();
    EXPECT_EQ(Words(counter->GetBuffer())[0], 12u);
}

TEST_F(DrawIndirectTest, SharedEffectLivesWithTheLastBuffer)
{
    auto* first = new D3D11::DrawIndirectArgumentBuffer();
    auto* second = new D3D11::DrawIndirectArgumentBuffer();
    D3D11::Shader* shared = D3D11::GenerateDrawCall::GetSharedShader();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(second->GetGenerator()->GetShader(), shared);
    first->Release();
    EXPECT_EQ(D3D11::GenerateDrawCall::GetSharedShader(), shared);
    second->Release();
    EXPECT_EQ(D3D11::GenerateDrawCall::GetSharedShader(), nullptr);
    auto* third = new D3D11::DrawIndirectArgumentBuffer();
    EXPECT_NE(D3D11::GenerateDrawCall::GetSharedShader(), nullptr);
    EXPECT_NE(D3D11::GenerateDrawCall::GetSharedShader()->GetEffect(), nullptr);
    third->Release();
}

TEST_F(DrawIndirectTest, DeviceKeepsItsListOfShaders)
{
    LogCapture cap;
    EXPECT_FALSE(m_device->RegisterShader(nullptr));
    EXPECT_TRUE(cap.Contains("invalid shader ptr"));
    auto* shader = new D3D11::Shader();
    ASSERT_EQ(m_device->GetShaders().size(), 1u);
    EXPECT_EQ(m_device->GetShaders()[0], shader);
    shader->Release();
    EXPECT_TRUE(m_device->GetShaders().empty());
    EXPECT_FALSE(m_device->UnregisterShader(shader));
}

} // namespace Orvane::Test

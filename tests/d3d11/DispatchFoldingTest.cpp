// Generated dispatches past the per-dimension group limit fold into rows of L groups; a
// kernel that takes y * L + x as its group index and returns past the real count sees
// every group exactly once.
#include "D3D11Fixture.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Orvane::Test {

namespace DispatchFoldingTests {

const char* const kLiveGroupCounter = R"(
RWStructuredBuffer<uint> Live : register(u0);
StructuredBuffer<uint> RealCount : REALCOUNT;
uint MaxGroupsPerDimension : MAXGROUPSPERDIMENSION;
[numthreads(1, 1, 1)]
void CountCS(uint3 group : SV_GroupID)
{
    uint index = group.y * MaxGroupsPerDimension + group.x;
    if (index >= RealCount[0])
        return;
    InterlockedAdd(Live[0], 1);
}
technique11 Count { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountCS())); } }
)";

class DispatchFoldingTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
    }

    void TearDown() override
    {
        D3D11::GenerateDrawCall::SetMaxGroupsPerDimension(0);
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        m_objects.clear();
        m_device->DestroyRenderTargetCache();
        D3D11Test::TearDown();
    }

    template <typename T>
    T* Keep(T* object)
    {
        m_objects.push_back(object);
        return object;
    }

    std::vector<uint32_t> Words(Gpu::Resource* resource, size_t count)
    {
        const std::vector<uint8_t> bytes = ReadSubresource(resource, 0);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        words.resize(count);
        return words;
    }

    D3D11::StructuredBuffer* Counts(std::vector<uint32_t> values)
    {
        auto* buffer = Keep(new D3D11::StructuredBuffer());
        EXPECT_TRUE(buffer->Create(static_cast<uint32_t>(values.size()), 4, false, true, values.data()));
        return buffer;
    }

    std::vector<Core::RefCounter*> m_objects;
};

TEST_F(DispatchFoldingTest, GeneratorFoldsPastTheLimit)
{
    auto* dispatch = Keep(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(dispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr));
    D3D11::GenerateDrawCall* gen = dispatch->GetGenerator();
    EXPECT_EQ(D3D11::GenerateDrawCall::GetMaxGroupsPerDimension(), 65535u);

    struct Case {
        uint32_t limit, groups;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {0, 65535, {65535, 1, 1}}, {0, 65536, {65535, 2, 1}},  {0, 129600, {65535, 2, 1}},
        {0, 4194304, {65535, 65, 1}}, {8, 8, {8, 1, 1}},       {8, 64, {8, 8, 1}},
        {8, 65, {8, 9, 1}},           {8, 0, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        D3D11::GenerateDrawCall::SetMaxGroupsPerDimension(c.limit);
        gen->GenerateDispatch(dispatch, Counts({c.groups}), 0, 1, 0x4000000);
        EXPECT_EQ(Words(dispatch->GetBuffer(), 3), c.expected) << c.limit << " / " << c.groups;
        uint32_t folded[3];
        D3D11::GenerateDrawCall::FoldGroups(c.groups, folded);
        EXPECT_EQ(std::vector<uint32_t>(folded, folded + 3), c.expected);
    }
}

TEST_F(DispatchFoldingTest, KernelCountsEveryLiveGroupOnce)
{
    auto* shader = Keep(new D3D11::Shader());
    ASSERT_TRUE(shader->CreateFromSource("live.fx", kLiveGroupCounter, std::strlen(kLiveGroupCounter), nullptr,
                                         nullptr, 0))
        << shader->GetErrorText();
    auto* dispatch = Keep(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(dispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr));

    for (const uint32_t groups : {129600u, 100u}) {
        auto* real = Counts({groups});
        auto* live = Counts({0});
        dispatch->GetGenerator()->GenerateDispatch(dispatch, real, 0, 1, 0x4000000);
        shader->GetParameterByName("Live")->SetUnorderedAccessView(live->GetUAV());
        shader->GetParameterBySemantic("REALCOUNT")->SetStructuredBuffer(real);
        shader->GetParameterBySemantic("MAXGROUPSPERDIMENSION")
            ->SetUInt(D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
        ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Count")));
        ASSERT_TRUE(shader->ApplyPass(0));
        EXPECT_TRUE(dispatch->Dispatch());
        shader->EndPass();
        shader->End();
        shader->OnEndFrame();
        EXPECT_EQ(Words(live->GetBuffer(), 1)[0], groups);
    }
}

} // namespace DispatchFoldingTests

} // namespace Orvane::Test

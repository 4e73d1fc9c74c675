// Compute passes with append buffers and hidden counters, counters feeding indirect draws,
// indirect dispatches at an offset, and indirect arguments past the buffer's end.
#include "RenderFixture.h"

#include "LogCapture.h"

#include <cstring>

namespace Orvane::Test {

using namespace Gpu;

namespace {

uint32_t Word(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t w = 0;
    std::memcpy(&w, &bytes[index * 4], 4);
    return w;
}

class ComputeTest : public RenderTest {
protected:
    UnorderedAccessView* Uav(Buffer* buffer, uint32_t flags, uint32_t count)
    {
        UnorderedAccessViewDesc desc;
        desc.ViewDimension = UAV_DIMENSION_BUFFER;
        desc.Buffer.FirstElement = 0;
        desc.Buffer.NumElements = count;
        desc.Buffer.Flags = flags;
        UnorderedAccessView* view = nullptr;
        EXPECT_EQ(Dev()->CreateUnorderedAccessView(buffer, &desc, &view), S_OK);
        return Own(view);
    }

    Buffer* Arguments(const std::vector<uint32_t>& words)
    {
        BufferDesc desc;
        desc.ByteWidth = static_cast<uint32_t>(words.size() * 4);
        desc.BindFlags = BIND_UNORDERED_ACCESS;
        desc.MiscFlags = RESOURCE_MISC_DRAWINDIRECT_ARGS;
        return MakeBuffer(desc, words.data());
    }

    // Appends the thread index of threads 0..299 to u0.
    Shader* AppendShader()
    {
        Fx::ShaderPayload cs = Payload(Fx::ShaderStage::Compute, R"(
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer cs_u0_Items { uint cs_u0_Items_data[]; } cs_u0;
layout(std430, binding = 1) buffer cs_u0_Items_count { uint value; } cs_u0_count;
void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i < 300u)
        cs_u0.cs_u0_Items_data[atomicAdd(cs_u0_count.value, 1u)] = i;
}
)");
        cs.buffers.push_back({Fx::SlotClass::UnorderedAccess, 0, 0, 1, 4, false, "cs_u0_Items", "cs_u0_Items_count"});
        cs.threadGroupSize[0] = 64;
        cs.threadGroupSize[1] = cs.threadGroupSize[2] = 1;
        return MakeShader(cs);
    }

    // Adds one to u0[0] per thread group.
    Shader* CountGroupsShader()
    {
        Fx::ShaderPayload cs = Payload(Fx::ShaderStage::Compute, R"(
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer cs_u0_Groups { uint cs_u0_Groups_data[]; } cs_u0;
void main() { atomicAdd(cs_u0.cs_u0_Groups_data[0], 1u); }
)");
        cs.buffers.push_back({Fx::SlotClass::UnorderedAccess, 0, 0, -1, 4, false, "cs_u0_Groups", ""});
        return MakeShader(cs);
    }
};

} // namespace

TEST_F(ComputeTest, AppendedCountFeedsAnIndirectInstancedDraw)
{
    Buffer* items = StructuredBuffer(512, 4, BIND_UNORDERED_ACCESS | BIND_SHADER_RESOURCE);
    UnorderedAccessView* append = Uav(items, BUFFER_UAV_FLAG_APPEND, 512);
    const uint32_t zero = 0;
    Ctx()->CSSetShader(AppendShader());
    Ctx()->CSSetUnorderedAccessViews(0, 1, &append, &zero);
    Ctx()->Dispatch(5, 1, 1);
    UnorderedAccessView* none = nullptr;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);

    // Every index below 300 was appended exactly once.
    const std::vector<uint8_t> appended = ReadSubresource(items, 0);
    std::vector<int> seen(300, 0);
    for (size_t i = 0; i < 300; ++i) {
        const uint32_t value = Word(appended, i);
        ASSERT_LT(value, 300u);
        ++seen[value];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 300);

    // The count becomes the instance count: one point per instance, counted by the pixel stage.
    Buffer* arguments = Arguments({1, 0, 0, 0});
    Ctx()->CopyStructureCount(arguments, 4, append);
    EXPECT_EQ(Word(ReadSubresource(arguments, 0), 1), 300u);

    Fx::ShaderPayload vs = Payload(Fx::ShaderStage::Vertex, R"(
void main()
{
    int i = gl_InstanceID;
    gl_Position = vec4((float(i % 20) + 0.5) / 10.0 - 1.0, 1.0 - (float(i / 20) + 0.5) / 8.0, 0.5, 1.0);
}
)");
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(std430, binding = 0) buffer ps_u1_Count { uint ps_u1_Count_data[]; } ps_u1;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { atomicAdd(ps_u1.ps_u1_Count_data[0], 1u); ps_SV_Target0 = vec4(1.0, 0.0, 0.0, 1.0); }
)");
    ps.buffers.push_back({Fx::SlotClass::UnorderedAccess, 1, 0, -1, 4, false, "ps_u1_Count", ""});
    Buffer* count = StructuredBuffer(4, 4, BIND_UNORDERED_ACCESS);
    UnorderedAccessView* countView = Uav(count, 0, 4);
    const Target target = MakeTarget(20, 16);
    Clear(target, 0, 0, 0, 1);
    Ctx()->OMSetRenderTargetsAndUnorderedAccessViews(1, &target.rtv, nullptr, 1, 1, &countView, nullptr);
    SetViewport(0, 0, 20, 16);
    InputLayout* empty = nullptr;
    ASSERT_EQ(Dev()->CreateInputLayout(nullptr, 0, nullptr, 0, &empty), S_OK);
    Own(empty);
    Ctx()->IASetInputLayout(empty);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_POINTLIST);
    Ctx()->VSSetShader(MakeShader(vs));
    Ctx()->PSSetShader(MakeShader(ps));
    Ctx()->DrawInstancedIndirect(arguments, 0);
    EXPECT_EQ(Word(ReadSubresource(count, 0), 0), 300u);
    EXPECT_EQ(Read(target.texture).CountRed(), 300u);

    // An initial count of -1 keeps the counter; another count restarts it.
    Ctx()->CSSetUnorderedAccessViews(0, 1, &append, &KEEP_UAV_COUNTER);
    Ctx()->CopyStructureCount(arguments, 4, append);
    EXPECT_EQ(Word(ReadSubresource(arguments, 0), 1), 300u);
    const uint32_t seven = 7;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &append, &seven);
    Ctx()->CopyStructureCount(arguments, 4, append);
    EXPECT_EQ(Word(ReadSubresource(arguments, 0), 1), 7u);
}

TEST_F(ComputeTest, IndirectDispatchAtAnOffsetAndArgumentsPastTheEnd)
{
    Buffer* groups = StructuredBuffer(4, 4, BIND_UNORDERED_ACCESS);
    UnorderedAccessView* view = Uav(groups, 0, 4);
    Ctx()->CSSetShader(CountGroupsShader());
    Ctx()->CSSetUnorderedAccessViews(0, 1, &view, nullptr);
    Buffer* arguments = Arguments({7, 7, 7, 0, 0, 0, 0, 0, 2, 3, 1, 0});
    Ctx()->DispatchIndirect(arguments, 32);
    EXPECT_EQ(Word(ReadSubresource(groups, 0), 0), 6u);

    LogCapture capture;
    Ctx()->DispatchIndirect(arguments, 40);
    EXPECT_TRUE(capture.Contains("outside the 48-byte buffer"));
    EXPECT_EQ(Word(ReadSubresource(groups, 0), 0), 6u) << "the call was dropped";

    capture.Clear();
    Buffer* drawArguments = Arguments({3, 1, 0, 0});
    const Target target = MakeTarget(4, 4);
    SetTarget(target);
    Ctx()->VSSetShader(PositionShader());
    Ctx()->PSSetShader(ColourShader());
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Ctx()->DrawInstancedIndirect(drawArguments, 4);
    EXPECT_TRUE(capture.Contains("DrawInstancedIndirect"));
    capture.Clear();
    Ctx()->DrawInstancedIndirect(groups, 0);
    EXPECT_TRUE(capture.Contains("RESOURCE_MISC_DRAWINDIRECT_ARGS"));
}

TEST_F(ComputeTest, UnboundSlotsReadZerosAndDropWrites)
{
    // One pass writes into u1 and reads t0, neither bound; the next pass reads u1.
    Fx::ShaderPayload write = Payload(Fx::ShaderStage::Compute, R"(
layout(local_size_x = 1) in;
layout(std430, binding = 0) readonly buffer cs_t0_Source { uint cs_t0_Source_data[]; } cs_t0;
layout(std430, binding = 1) buffer cs_u0_Out { uint cs_u0_Out_data[]; } cs_u0;
layout(std430, binding = 2) buffer cs_u1_Lost { uint cs_u1_Lost_data[]; } cs_u1;
void main()
{
    cs_u1.cs_u1_Lost_data[0] = 99u;
    cs_u0.cs_u0_Out_data[1] = cs_t0.cs_t0_Source_data[0] + 5u;
}
)");
    write.buffers.push_back({Fx::SlotClass::ShaderResource, 0, 0, -1, 4, false, "cs_t0_Source", ""});
    write.buffers.push_back({Fx::SlotClass::UnorderedAccess, 0, 1, -1, 4, false, "cs_u0_Out", ""});
    write.buffers.push_back({Fx::SlotClass::UnorderedAccess, 1, 2, -1, 4, false, "cs_u1_Lost", ""});
    Fx::ShaderPayload read = Payload(Fx::ShaderStage::Compute, R"(
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer cs_u0_Out { uint cs_u0_Out_data[]; } cs_u0;
layout(std430, binding = 1) buffer cs_u1_Lost { uint cs_u1_Lost_data[]; } cs_u1;
void main() { cs_u0.cs_u0_Out_data[0] = cs_u1.cs_u1_Lost_data[0] + 1u; }
)");
    read.buffers.push_back({Fx::SlotClass::UnorderedAccess, 0, 0, -1, 4, false, "cs_u0_Out", ""});
    read.buffers.push_back({Fx::SlotClass::UnorderedAccess, 1, 1, -1, 4, false, "cs_u1_Lost", ""});
    Buffer* out = StructuredBuffer(4, 4, BIND_UNORDERED_ACCESS);
    UnorderedAccessView* view = Uav(out, 0, 4);
    Ctx()->CSSetUnorderedAccessViews(0, 1, &view, nullptr);
    Ctx()->CSSetShader(MakeShader(write));
    Ctx()->Dispatch(1, 1, 1);
    Ctx()->CSSetShader(MakeShader(read));
    Ctx()->Dispatch(1, 1, 1);
    const std::vector<uint8_t> words = ReadSubresource(out, 0);
    EXPECT_EQ(Word(words, 0), 1u) << "the write into the empty slot was dropped";
    EXPECT_EQ(Word(words, 1), 5u) << "the empty shader-resource slot read zero";
}

} // namespace Orvane::Test

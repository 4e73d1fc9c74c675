#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "platform/gpu/View.h"

#include <cstring>
#include <vector>

namespace Orvane::Test {

using namespace D3D11;

using BufferTest = D3D11Test;

TEST_F(BufferTest, StructuredCreationRefusals)
{
    const struct {
        uint32_t count;
        uint32_t stride;
        const char* message;
    } cases[] = {
        {0, 16, "StructuredBuffer.Create: 0-element buffer."},
        {1000, 0, "StructuredBuffer.Create: 0-element buffer."},
        // 2^30 x 4 and 2^31 x 8 wrap to 0 in 32 bits: far too large, not empty.
        {0x40000000u, 4, "StructuredBuffer.Create: unable to create StructuredBuffer"},
        {0x80000000u, 8, "StructuredBuffer.Create: unable to create StructuredBuffer"},
        {0x10000001u, 32, "StructuredBuffer.Create: unable to create StructuredBuffer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto* buffer = new StructuredBuffer();
        LogCapture cap;
        EXPECT_FALSE(buffer->Create(c.count, c.stride, false, true, nullptr));
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].level, 2);
        EXPECT_EQ(cap.Records()[0].text, c.message);
        EXPECT_EQ(buffer->GetBuffer(), nullptr);
        buffer->Release();
    }
    auto* append = new StructuredBuffer();
    LogCapture cap;
    EXPECT_FALSE(append->CreateAppendCounterBuffer(0x40000000u, 4, true));
    EXPECT_TRUE(cap.Contains("StructuredBuffer.CreateAppendCounterBuffer: unable to create StructuredBuffer"));
    append->Release();
}

TEST_F(BufferTest, StructuredKindsAndSecondCreate)
{
    auto* plain = new StructuredBuffer();
    ASSERT_TRUE(plain->Create(1000, 48, false, true, nullptr));
    EXPECT_EQ(plain->GetMemorySize(), 48000u);
    EXPECT_NE(plain->GetUAV(), nullptr);
    EXPECT_NE(plain->GetShaderView(), nullptr);
    Gpu::Buffer* first = plain->GetBuffer();
    {
        LogCapture cap;
        EXPECT_FALSE(plain->Create(10, 16, false, false, nullptr));
        EXPECT_TRUE(cap.Contains("StructuredBuffer.Create: already created"));
    }
    EXPECT_EQ(plain->GetBuffer(), first);
    plain->Release();

    for (bool counter : {true, false}) {
        SCOPED_TRACE(counter);
        auto* buffer = new StructuredBuffer();
        ASSERT_TRUE(buffer->CreateAppendCounterBuffer(64, 16, counter));
        EXPECT_EQ(buffer->IsCounter(), counter);
        EXPECT_EQ(buffer->IsAppend(), !counter);
        EXPECT_EQ(buffer->GetUAV()->Desc().Buffer.Flags,
                  counter ? uint32_t(Gpu::BUFFER_UAV_FLAG_COUNTER) : uint32_t(Gpu::BUFFER_UAV_FLAG_APPEND));
        buffer->Release();
    }

    auto* noViews = new StructuredBuffer();
    ASSERT_TRUE(noViews->Create(4, 16, false, false, nullptr));
    noViews->ResetCounter(); // nothing without an unordered-access view
    EXPECT_EQ(noViews->GetUAV(), nullptr);
    noViews->Release();
}

TEST_F(BufferTest, DynamicStructuredBufferKeepsItsDataAndDebugCopyIsMadeOnce)
{
    const std::vector<uint32_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
    auto* buffer = new StructuredBuffer();
    ASSERT_TRUE(buffer->Create(2, 16, true, false, data.data()));
    EXPECT_EQ(buffer->GetDesc().Usage, uint32_t(Gpu::USAGE_DYNAMIC));
    LogCapture cap;
    const auto* first = static_cast<const uint32_t*>(buffer->LockDebugBuffer());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(first, first + 8), data);
    StructuredBuffer* copy = buffer->GetDebugBuffer();
    copy->Unlock();
    ASSERT_NE(buffer->LockDebugBuffer(), nullptr);
    EXPECT_EQ(buffer->GetDebugBuffer(), copy);
    buffer->GetDebugBuffer()->Unlock();
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[1].level, 1);
    EXPECT_EQ(cap.Records()[1].text, "StructuredBuffer: LockDebugBuffer");
    buffer->Release();
}

TEST_F(BufferTest, CounterCopiesLandInTheTarget)
{
    auto* source = new StructuredBuffer();
    ASSERT_TRUE(source->CreateAppendCounterBuffer(16, 4, false));
    Gpu::UnorderedAccessView* uav = source->GetUAV();
    const uint32_t initial = 5;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &uav, &initial);
    Gpu::UnorderedAccessView* none = nullptr;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);

    auto* target = new StructuredBuffer();
    ASSERT_TRUE(target->Create(4, 4, false, true, nullptr));
    source->CopyCounterTo(target);
    ASSERT_NE(target->GetCounterCopy(), nullptr);
    EXPECT_EQ(target->GetCounterCopy()->GetSize(), 16u);
    const auto* words = static_cast<const uint32_t*>(target->LockDebugBuffer());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], 5u);
    target->GetDebugBuffer()->Unlock();

    auto* raw = new RawBuffer();
    ASSERT_TRUE(raw->Create(16, true, false));
    source->ResetCounter();
    source->CopyCounterToRawBuffer(raw);
    const uint32_t* rawWords = raw->LockDebugBuffer();
    ASSERT_NE(rawWords, nullptr);
    EXPECT_EQ(rawWords[0], 0u) << "the counter was reset";
    raw->GetDebugBuffer()->Unlock();
    raw->Release();
    target->Release();
    source->Release();
}

TEST_F(BufferTest, RawBufferSizes)
{
    auto* raw = new RawBuffer();
    {
        LogCapture cap;
        ASSERT_TRUE(raw->Create(10, true, false));
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].level, 1);
        EXPECT_EQ(cap.Records()[0].text, "RawBuffer.Create: Size not multiple of 4.");
    }
    EXPECT_EQ(raw->GetMemorySize(), 12u);
    EXPECT_EQ(raw->GetUAV()->Desc().Buffer.NumElements, 3u);
    EXPECT_EQ(raw->GetShaderView()->Desc().BufferEx.NumElements, 3u);
    LogCapture cap;
    EXPECT_FALSE(raw->Create(16, true, false));
    EXPECT_TRUE(cap.Contains("RawBuffer.Create: already created"));
    EXPECT_EQ(raw->GetSize(), 12u);
    raw->Release();

    auto* readOnly = new RawBuffer();
    ASSERT_TRUE(readOnly->Create(16, false, true));
    EXPECT_EQ(readOnly->GetUAV(), nullptr);
    EXPECT_EQ(readOnly->GetShaderView()->Desc().BufferEx.NumElements, 4u);
    void* mapped = readOnly->Lock(); // dynamic: write-discard
    EXPECT_NE(mapped, nullptr);
    readOnly->Unlock();
    readOnly->Release();
}

TEST_F(BufferTest, IndexBufferKinds)
{
    auto* misaligned = new IndexBuffer();
    {
        LogCapture cap;
        EXPECT_FALSE(misaligned->Create(10, false, nullptr, true));
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].expression, "0");
        EXPECT_EQ(cap.Records()[0].text, "Error: can't create index buffers with UAVs that are not 4 byte aligned");
    }
    misaligned->Release();

    auto* writable = new IndexBuffer();
    ASSERT_TRUE(writable->Create(12, false, nullptr, true));
    EXPECT_EQ(writable->GetUAV()->Desc().Buffer.NumElements, 3u);
    EXPECT_EQ(writable->GetShaderView()->Desc().BufferEx.NumElements, 3u);
    EXPECT_EQ(writable->GetIndexFormat(), uint32_t(Gpu::FORMAT_R32_UINT));
    EXPECT_EQ(writable->GetMemorySize(), 12u);
    writable->Release();

    const uint32_t indices[3] = {0, 1, 2};
    auto* immutable = new IndexBuffer();
    ASSERT_TRUE(immutable->Create(12, false, indices, false));
    EXPECT_EQ(immutable->GetDesc().Usage, uint32_t(Gpu::USAGE_IMMUTABLE));
    {
        LogCapture cap;
        EXPECT_EQ(immutable->Lock(), nullptr);
        EXPECT_TRUE(cap.Contains("IndexBuffer.Lock: unable to lock index buffer"));
    }
    EXPECT_TRUE(immutable->Bind());
    immutable->Release();

    auto* plain = new IndexBuffer();
    {
        LogCapture cap;
        EXPECT_FALSE(plain->Bind());
        EXPECT_TRUE(cap.Contains("IndexBuffer.Bind: invalid index buffer"));
    }
    ASSERT_TRUE(plain->Create(16, false, nullptr, false));
    EXPECT_EQ(plain->GetDesc().Usage, uint32_t(Gpu::USAGE_DEFAULT));
    EXPECT_EQ(ReadSubresource(plain->GetBuffer(), 0), std::vector<uint8_t>(16, 0)) << "starts zero-filled";
    {
        LogCapture cap;
        EXPECT_FALSE(plain->UploadData());
        EXPECT_TRUE(cap.Contains("no data to set"));
    }
    plain->Release();
}

TEST_F(BufferTest, VertexBufferUploads)
{
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic);
        auto* vertices = new VertexBuffer();
        const std::vector<uint8_t> initial(32, 1);
        ASSERT_TRUE(vertices->Create(32, dynamic, dynamic ? nullptr : initial.data()));
        EXPECT_EQ(vertices->GetMemorySize(), 32u);
        auto* data = new uint8_t[32];
        for (int i = 0; i < 32; ++i)
            data[i] = static_cast<uint8_t>(i);
        vertices->SetData(data, true);
        EXPECT_TRUE(vertices->UploadData());
        EXPECT_EQ(ReadSubresource(vertices->GetBuffer(), 0), std::vector<uint8_t>(data, data + 32));
        vertices->Release();
    }
}

TEST_F(BufferTest, ConstantBufferSizes)
{
    const struct {
        int32_t size;
        int32_t bytes;
        bool warns;
    } cases[] = {{100, 112, true}, {64, 80, false}, {65, 80, true}, {0, 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto* constants = new ConstantBuffer();
        LogCapture cap;
        ASSERT_TRUE(constants->Create(c.size));
        EXPECT_EQ(constants->GetSize(), c.bytes);
        EXPECT_EQ(constants->GetDesc().ByteWidth, uint32_t(c.bytes));
        EXPECT_EQ(cap.Contains("Warning : constant buffer size not 16 byte aligned"), c.warns);
        EXPECT_EQ(cap.Records().size(), c.warns ? 1u : 0u);
        EXPECT_EQ(constants->GetMemorySize(), 0u);
        void* mapped = constants->Lock();
        EXPECT_NE(mapped, nullptr);
        constants->Unlock();
        constants->Release();
    }
    auto* empty = new ConstantBuffer();
    LogCapture cap;
    EXPECT_EQ(empty->Lock(), nullptr);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].expression, "m_buffer != 0");
    EXPECT_EQ(cap.Records()[0].text, "ConstantBuffer.Lock: invalid ConstantBuffer");
    empty->Release();
}

} // namespace Orvane::Test

#include "FwdGpuTest.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/CloneInstanceData.h"

#include <gtest/gtest.h>

using namespace Orvane;
using Fwd::CloneInstanceData;

class CloneInstanceDataTest : public Test::FwdGpuTest {};

TEST_F(CloneInstanceDataTest, AllocateBorrowsTheBuffersForTheCount)
{
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    CloneInstanceData data;
    data.AllocateBuffers(100, true, true);
    struct Expected {
        CloneInstanceData::Slot slot;
        uint32_t count;
        uint32_t stride;
    };
    const Expected expected[] = {
        {CloneInstanceData::kTransforms, 100, 64},
        {CloneInstanceData::kInverseTransposeTransforms, 100, 64},
        {CloneInstanceData::kColours, 100, 16},
        {CloneInstanceData::kUVs, 100, 16},
        {CloneInstanceData::kCounts, 4, 4},
        {CloneInstanceData::kPreviousTransforms, 100, 64},
        {CloneInstanceData::kInstanceWords0, 100, 4},
        {CloneInstanceData::kInstanceWords1, 100, 4},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.slot);
        D3D11::StructuredBuffer* buffer = data.GetBuffer(e.slot);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetElementCount(), e.count);
        EXPECT_EQ(buffer->GetStride(), e.stride);
        EXPECT_EQ(buffer->IsCounter(), e.slot == CloneInstanceData::kTransforms);
    }
    EXPECT_GT(Cache()->GetLockedMemorySizeKB(), lockedBefore);

    data.m_count = 100;
    data.m_cloneTransform.SetTranslation(1.0f, 0.0f, 0.0f);
    data.ReleaseBuffers();
    for (uint32_t slot = 0; slot < CloneInstanceData::kSlotCount; ++slot)
        EXPECT_EQ(data.m_buffers[slot], nullptr) << slot;
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
    EXPECT_EQ(data.m_count, 100u);
    EXPECT_EQ(data.m_cloneTransform, Core::Matrix4());
}

TEST_F(CloneInstanceDataTest, OptionalBuffersStayEmptyWhenNotAsked)
{
    CloneInstanceData data;
    data.AllocateBuffers(16, false, false);
    EXPECT_EQ(data.GetBuffer(CloneInstanceData::kColours), nullptr);
    EXPECT_EQ(data.GetBuffer(CloneInstanceData::kPreviousTransforms), nullptr);
    EXPECT_NE(data.GetBuffer(CloneInstanceData::kUVs), nullptr);
    EXPECT_NE(data.GetBuffer(CloneInstanceData::kCounts), nullptr);
    data.ReleaseBuffers();
}

// A record that already holds its transform buffer keeps every slot as it is, even for
// another count.
TEST_F(CloneInstanceDataTest, AllocateOnAFilledRecordChangesNothing)
{
    CloneInstanceData data;
    data.AllocateBuffers(8, false, false);
    D3D11::StructuredBuffer* before[CloneInstanceData::kSlotCount];
    std::copy(std::begin(data.m_buffers), std::end(data.m_buffers), before);
    const uint64_t locked = Cache()->GetLockedMemorySizeKB();
    data.AllocateBuffers(500, true, true);
    for (uint32_t slot = 0; slot < CloneInstanceData::kSlotCount; ++slot)
        EXPECT_EQ(data.m_buffers[slot], before[slot]) << slot;
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), locked);
    EXPECT_EQ(data.GetBuffer(CloneInstanceData::kTransforms)->GetElementCount(), 8u);
    data.ReleaseBuffers();
}

// Without a device there is nothing to borrow from: the slots stay empty.
TEST(CloneInstanceDataNoDeviceTest, AllocateWithoutADeviceLeavesTheSlotsEmpty)
{
    CloneInstanceData data;
    data.AllocateBuffers(10, true, true);
    for (uint32_t slot = 0; slot < CloneInstanceData::kSlotCount; ++slot)
        EXPECT_EQ(data.m_buffers[slot], nullptr) << slot;
    data.ReleaseBuffers();
}

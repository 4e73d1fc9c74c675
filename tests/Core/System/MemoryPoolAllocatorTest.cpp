#include "Core/System/MemoryPoolAllocator.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Orvane;

namespace {

constexpr uint32_t kSlotSize = 24;

class MemoryPoolAllocatorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(m_pool->Release(), 0u);
    }

    // Slot index of an address within the chunk starting at base.
    static std::ptrdiff_t SlotOf(void* p, void* base)
    {
        return (static_cast<uint8_t*>(p) - static_cast<uint8_t*>(base)) / static_cast<std::ptrdiff_t>(kSlotSize);
    }

    Core::MemoryPoolAllocator* m_pool = new Core::MemoryPoolAllocator(kSlotSize, 4);
};

} // namespace

TEST_F(MemoryPoolAllocatorTest, HandsOutSlotsInStackOrderThenAddsAChunk)
{
    Orvane::Test::LogCapture cap;
    void* first = m_pool->Allocate();
    std::vector<std::ptrdiff_t> slots{0};
    for (int i = 0; i < 3; ++i)
        slots.push_back(SlotOf(m_pool->Allocate(), first));
    EXPECT_EQ(slots, (std::vector<std::ptrdiff_t>{0, 3, 2, 1}));

    void* fifth = m_pool->Allocate();
    ASSERT_NE(fifth, nullptr);
    const std::ptrdiff_t offset = static_cast<uint8_t*>(fifth) - static_cast<uint8_t*>(first);
    EXPECT_TRUE(offset < 0 || offset >= static_cast<std::ptrdiff_t>(4 * kSlotSize)); // another chunk
    EXPECT_TRUE(cap.Records().empty());
}

TEST_F(MemoryPoolAllocatorTest, FreshSlotsReadBA)
{
    uint8_t* slot = static_cast<uint8_t*>(m_pool->Allocate());
    for (uint32_t i = 0; i < kSlotSize; ++i)
        EXPECT_EQ(slot[i], 0xBA) << i;
}

TEST_F(MemoryPoolAllocatorTest, FreedSlotComesBackNext)
{
    Orvane::Test::LogCapture cap;
    void* slots[4];
    for (void*& s : slots)
        s = m_pool->Allocate(); // slots 0, 3, 2, 1: the chunk is full
    void* slot2 = slots[2];
    ASSERT_EQ(SlotOf(slot2, slots[0]), 2);

    static_cast<uint8_t*>(slot2)[0] = 7;
    m_pool->Free(slot2);
    EXPECT_EQ(m_pool->Allocate(), slot2);
    EXPECT_EQ(static_cast<uint8_t*>(slot2)[0], 7); // freed slots are not refilled

    // Two freed slots come back from the first chunk in its stack order: entry 0
    // first, then the last entry moved to the front.
    m_pool->Free(slots[1]);
    m_pool->Free(slots[3]);
    EXPECT_EQ(m_pool->Allocate(), slots[1]);
    EXPECT_EQ(m_pool->Allocate(), slots[3]);
    EXPECT_TRUE(cap.Records().empty());
}

TEST_F(MemoryPoolAllocatorTest, ForeignAddressIsReportedAndChangesNothing)
{
    void* first = m_pool->Allocate();
    Orvane::Test::LogCapture cap;
    int outside = 0;
    m_pool->Free(&outside);
    m_pool->Free(nullptr);

    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.level, 2);
        EXPECT_EQ(r.file, "System\\MemoryPoolAllocator");
        EXPECT_EQ(r.line, 155);
        EXPECT_EQ(r.expression, "found");
        EXPECT_EQ(r.text, "");
    }
    // The chunk still hands out its slots in the usual order.
    EXPECT_EQ(SlotOf(m_pool->Allocate(), first), 3);
    EXPECT_EQ(SlotOf(m_pool->Allocate(), first), 2);
    EXPECT_EQ(SlotOf(m_pool->Allocate(), first), 1);
}

TEST_F(MemoryPoolAllocatorTest, SurplusFreeIsReportedAndChangesNothing)
{
    void* a = m_pool->Allocate(); // slot 0
    m_pool->Free(a);               // all four slots free again
    Orvane::Test::LogCapture cap;
    m_pool->Free(a);               // one free too many: no room in the index stack

    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "System\\MemoryPoolAllocator");
    EXPECT_EQ(records[0].line, 135);
    EXPECT_EQ(records[0].expression, "block->m_numFree < m_numAllocsPerBlock");

    // Four distinct slots of the one chunk (slot 0 went back on top of 1, 2 and 3),
    // then a new chunk: the surplus free added no fifth entry.
    std::vector<std::ptrdiff_t> slots;
    for (int i = 0; i < 4; ++i)
        slots.push_back(SlotOf(m_pool->Allocate(), a));
    EXPECT_EQ(slots, (std::vector<std::ptrdiff_t>{3, 0, 2, 1}));
    void* fifth = m_pool->Allocate();
    const std::ptrdiff_t offset = static_cast<uint8_t*>(fifth) - static_cast<uint8_t*>(a);
    EXPECT_TRUE(offset < 0 || offset >= static_cast<std::ptrdiff_t>(4 * kSlotSize));
    EXPECT_EQ(cap.Records().size(), 1u);
}

TEST_F(MemoryPoolAllocatorTest, SharedByReferenceCount)
{
    EXPECT_EQ(m_pool->AddRef(), 1u);
    m_pool->Allocate();
    EXPECT_EQ(m_pool->Release(), 1u); // the fixture releases the last reference
}

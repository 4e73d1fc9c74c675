// Element readers of the LightWave stream and the reader's arena.

#include "resource/lightwave/LWLibAllocator.h"
#include "resource/lightwave/LwoStream.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

// The stream reads an exactly sized heap copy, so a read outside it is caught.
struct StreamOver {
    explicit StreamOver(std::vector<uint8_t> data) : m_bytes(std::move(data)), m_stream(m_bytes.data(), Size()) {}
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
    std::vector<uint8_t> m_bytes;
    LwoStream m_stream;
};

TEST(LwoStreamTest, ElementReadersAreBigEndian)
{
    LWLibAllocator arena;
    StreamOver in({0xFF, 0x01, 0x02, 0x03, 0x12, 0x34, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF,
                   0xAB});
    LwoStream& s = in.m_stream;
    EXPECT_EQ(s.ReadVX(), 0x010203u);
    EXPECT_EQ(s.GetPosition(), 4u);
    EXPECT_EQ(s.ReadVX(), 0x1234u);
    EXPECT_EQ(s.GetPosition(), 6u);
    EXPECT_EQ(s.ReadI2(), -2);
    EXPECT_EQ(s.ReadF4(), 1.0f);
    EXPECT_EQ(s.ReadID4(), 0xDEADBEEFu);
    EXPECT_EQ(s.ReadU1(), 0xABu);
}

TEST(LwoStreamTest, StringsTakeAnEvenNumberOfBytes)
{
    LWLibAllocator arena;
    StreamOver in({'A', 'B', 0, 0, 'A', 'B', 'C', 0, 0, 0, 'x', 0});
    LwoStream& s = in.m_stream;
    EXPECT_STREQ(s.ReadS0(), "AB");
    EXPECT_EQ(s.GetPosition(), 4u);
    EXPECT_STREQ(s.ReadS0(), "ABC");
    EXPECT_EQ(s.GetPosition(), 8u);
    EXPECT_STREQ(s.ReadS0(), "");
    EXPECT_EQ(s.GetPosition(), 10u);
    EXPECT_STREQ(s.ReadS0(), "x");
    EXPECT_EQ(s.GetPosition(), 12u);
}

TEST(LwoStreamTest, LongStringsAreCutButPassedOverWhole)
{
    LWLibAllocator arena;
    std::vector<uint8_t> bytes(3000, 'q');
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(0x12);
    bytes.push_back(0x34);
    StreamOver in(bytes);
    uint32_t length = 0;
    const char* text = in.m_stream.ReadS0(&length);
    EXPECT_EQ(length, 1023u);
    EXPECT_EQ(std::string(text), std::string(1023, 'q'));
    EXPECT_EQ(in.m_stream.ReadU2(), 0x1234u);
}

TEST(LwoStreamTest, ReadsPastTheEndGiveZeroAndStopAtTheEnd)
{
    LWLibAllocator arena;
    StreamOver in({0x12, 0x34, 0x56});
    LwoStream& s = in.m_stream;
    EXPECT_EQ(s.ReadU4(), 0x12345600u);
    EXPECT_EQ(s.GetPosition(), 3u);
    EXPECT_EQ(s.ReadU2(), 0u);
    EXPECT_EQ(s.ReadVX(), 0u);
    EXPECT_STREQ(s.ReadS0(), "");
    EXPECT_EQ(s.GetPosition(), 3u);

    // A four-byte index cut by the end, and an unterminated string.
    StreamOver cut({0xFF, 0x01});
    EXPECT_EQ(cut.m_stream.ReadVX(), 0x010000u);
    StreamOver open({'a', 'b', 'c'});
    EXPECT_STREQ(open.m_stream.ReadS0(), "abc");
    EXPECT_EQ(open.m_stream.GetPosition(), 3u);

    s.SetPosition(0xFFFFFFFFull + 10);
    EXPECT_EQ(s.GetPosition(), 3u);
    EXPECT_EQ(s.EndOf(1, 0xFFFFFFFFull), 3u);

    int32_t length = -1;
    s.SetPosition(1);
    const uint8_t* data = s.ReadBytes(100, length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(data[1], 0x56);
}

TEST(LWLibAllocatorTest, BlocksServeRequestsInCreationOrder)
{
    ::Orvane::Test::LogCapture log;
    LWLibAllocator arena;
    EXPECT_EQ(LWLibAllocator::GetInstance(), &arena);

    // A request above the block size gets a block of its own, rounded to 4 bytes.
    void* small = LWLibAllocator::Allocate(10);
    void* large = LWLibAllocator::Allocate(262145);
    ASSERT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_EQ(arena.GetBlockCapacity(0), 262144u);
    EXPECT_EQ(arena.GetBlockCapacity(1), 262148u);
    EXPECT_EQ(arena.GetBlockUsed(1), 262148u);

    // Later small requests go back to the first block with room; nothing overlaps and
    // every allocation is aligned for the pointers the records hold.
    auto* a = static_cast<uint8_t*>(LWLibAllocator::Allocate(3));
    auto* b = static_cast<uint8_t*>(LWLibAllocator::Allocate(8));
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_GE(a, static_cast<uint8_t*>(small) + 12);
    EXPECT_GE(b, a + 4);
    for (void* p : {small, large, static_cast<void*>(a), static_cast<void*>(b)})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8u, 0u);

    // A request that fits no block adds a standard one.
    LWLibAllocator::Allocate(262140);
    EXPECT_EQ(arena.GetBlockCount(), 3u);
    EXPECT_EQ(arena.GetBlockCapacity(2), 262144u);

    EXPECT_EQ(LWLibAllocator::Allocate(-1), nullptr);
    EXPECT_TRUE(log.Records().empty());
}

TEST(LWLibAllocatorTest, MisuseIsReportedAsAssertions)
{
    ::Orvane::Test::LogCapture log;
    EXPECT_EQ(LWLibAllocator::GetInstance(), nullptr);
    EXPECT_EQ(LWLibAllocator::Allocate(16), nullptr);
    LWLibAllocator::Free(nullptr);
    {
        LWLibAllocator first;
        auto* second = new LWLibAllocator;
        EXPECT_EQ(LWLibAllocator::GetInstance(), second);
        delete second;
        // The first is no longer current: its destruction reports it.
    }
    std::vector<std::string> expressions;
    for (const auto& record : log.Records()) {
        EXPECT_EQ(record.level, 2);
        EXPECT_EQ(record.file, "orvane-resource\\lightwave\\LWLibAllocator");
        expressions.push_back(record.expression);
    }
    const std::vector<std::string> expected = {"LWLibAllocator::GetInstance()", "LWLibAllocator::GetInstance()",
                                               "m_instance == 0", "m_instance == this"};
    EXPECT_EQ(expressions, expected);
}

} // namespace
} // namespace Orvane::OrvaneResource

#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"

#include "FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orvane;
namespace T = Orvane::Test;

namespace {

// The text operations must behave the same on a buffer in memory and on a disk file.
enum class Kind { Memory, Disk };

class StreamKindTest : public ::testing::TestWithParam<Kind> {
protected:
    // A stream positioned at 0 over the bytes.
    std::unique_ptr<Core::Stream> Over(const std::string& bytes)
    {
        if (GetParam() == Kind::Memory) {
            auto stream = std::make_unique<Core::MemStream>();
            auto* copy = new uint8_t[bytes.size() + 1];
            std::memcpy(copy, bytes.data(), bytes.size());
            stream->Attach(copy, bytes.size(), Core::MemStream::OWNED);
            return stream;
        }
        const std::string name = "in" + std::to_string(m_files++) + ".bin";
        T::WriteBytes(m_temp.Native(name), bytes);
        auto stream = std::make_unique<Core::FileStream>();
        EXPECT_TRUE(stream->Open(m_temp.Path(name)));
        return stream;
    }

    // Runs the writer on an empty stream and answers the bytes it wrote.
    template <class Writer>
    std::string Written(Writer write)
    {
        if (GetParam() == Kind::Memory) {
            Core::MemStream stream;
            write(stream);
            return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
        }
        const std::string name = m_temp.Path("out" + std::to_string(m_files++) + ".bin");
        {
            Core::FileStream stream;
            EXPECT_TRUE(stream.Create(name));
            write(stream);
        }
        std::string native = name;
        for (char& c : native)
            c = c == '\\' ? '/' : c;
        return T::ReadBytes(native);
    }

    T::TempFolder m_temp;
    int m_files = 0;
};

std::vector<std::string> AllLines(Core::Stream& stream, bool zeroTerminated = false)
{
    std::vector<std::string> lines;
    std::string line;
    while (!stream.IsEOF()) {
        stream.ReadLine(line, zeroTerminated);
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST_P(StreamKindTest, ReadLineEndsLinesAtCrLfAndCrLf)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {std::string("a\r\nb\nc"), {"a", "b", "c"}},
        {std::string("a\rb"), {"a", "b"}},          // a lone CR does not swallow the b
        {std::string("a\r"), {"a"}},                // CR as the last byte
        {std::string("a\0b", 3), {"a", "b"}},       // a zero byte ends a line as well
        {std::string("\r\n\r\nz"), {"", "", "z"}},  // empty lines stay empty lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        auto stream = Over(c.bytes);
        EXPECT_EQ(AllLines(*stream), c.lines);
        EXPECT_TRUE(stream->IsEOF());
        EXPECT_EQ(stream->Tell(), c.bytes.size());
    }
}

TEST_P(StreamKindTest, ReadLineAtEndOrOnEmptyStreamGivesEmptyString)
{
    auto empty = Over("");
    std::string line = "stale";
    empty->ReadLine(line);
    EXPECT_EQ(line, "");

    auto stream = Over("ab");
    stream->Seek(0, Core::SEEK_ORIGIN_END);
    line = "stale";
    stream->ReadLine(line);
    EXPECT_EQ(line, "");
}

TEST_P(StreamKindTest, ZeroTerminatedModeKeepsLineFeedDropsCarriageReturn)
{
    auto stream = Over(std::string("x\r\ny\0z", 6));
    std::string text;
    stream->ReadLine(text, true);
    EXPECT_EQ(text, "x\ny");
    EXPECT_EQ(stream->Tell(), 5u); // at the 7A
}

TEST_P(StreamKindTest, WriteStringAndPrintfExpandLineFeeds)
{
    EXPECT_EQ(Written([](Core::Stream& s) { s.WriteString("a\nb", true); }), std::string("a\r\nb\0", 5));
    EXPECT_EQ(Written([](Core::Stream& s) { s.WriteString("a\nb", false); }), "a\r\nb");
    EXPECT_EQ(Written([](Core::Stream& s) { s.Printf("%d\n", 7); }), "7\r\n");

    // A text longer than any fixed buffer arrives whole.
    const std::string longText(70000, 'q');
    EXPECT_EQ(Written([&](Core::Stream& s) { s.Printf("<%s>", longText.c_str()); }), "<" + longText + ">");
}

TEST_P(StreamKindTest, TypedReadsReportShortCounts)
{
    auto stream = Over(std::string("\x01\x02\x03\x04\x05\x06", 6));
    uint32_t value = 0;
    EXPECT_EQ(stream->ReadUInt32(value), 4u);
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(stream->ReadUInt32(value), 2u);
    uint8_t byte = 0;
    EXPECT_EQ(stream->ReadUInt8(byte), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamKindTest, ::testing::Values(Kind::Memory, Kind::Disk),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Memory ? "Memory" : "Disk";
                         });

// ---- MemStream ------------------------------------------------------------------------------

TEST(MemStreamTest, GrowthFollowsTheCapacitySteps)
{
    Core::MemStream first;
    const std::vector<uint8_t> ten(10, 7);
    EXPECT_EQ(first.Write(ten.data(), ten.size()), 10u);
    EXPECT_EQ(first.GetCapacity(), 16394u);
    EXPECT_EQ(first.GetStreamType(), 1);

    const std::pair<uint64_t, uint64_t> steps[] = {
        {16383, 32767}, {16384, 32768}, {1048575, 2097150}, {1048576, 1572864}};
    for (const auto& [needed, capacity] : steps) {
        SCOPED_TRACE(needed);
        Core::MemStream stream;
        const std::vector<uint8_t> bytes(needed, 1);
        EXPECT_EQ(stream.Write(bytes.data(), bytes.size()), needed);
        EXPECT_EQ(stream.GetCapacity(), capacity);
        EXPECT_EQ(stream.GetSize(), needed);
    }
}

TEST(MemStreamTest, WritingBeforeTheEndCutsTheStream)
{
    Core::MemStream stream;
    const std::string ten = "0123456789";
    stream.Write(ten.data(), ten.size());
    stream.Seek(0, Core::SEEK_ORIGIN_BEGIN);
    stream.Write("abc", 3);
    EXPECT_EQ(stream.GetSize(), 3u);
    EXPECT_EQ(stream.Tell(), 3u);

    // An owned 4 MiB buffer is used as it is.
    Core::MemStream big;
    big.Attach(new uint8_t[4194304], 4194304, Core::MemStream::OWNED);
    const std::vector<uint8_t> hundred(100, 3);
    big.Write(hundred.data(), hundred.size());
    EXPECT_EQ(big.GetSize(), 100u);
    EXPECT_EQ(big.GetCapacity(), 4194304u);
}

TEST(MemStreamTest, GrowingABorrowedBufferCopiesItAndLeavesItToItsOwner)
{
    uint8_t borrowed[4] = {'w', 'x', 'y', 'z'};
    {
        Core::MemStream stream;
        stream.Attach(borrowed, sizeof(borrowed), 0);
        stream.Seek(0, Core::SEEK_ORIGIN_END);
        stream.Write("!", 1);
        EXPECT_TRUE(stream.OwnsData());
        EXPECT_NE(stream.GetData(), borrowed);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetData()), 5), "wxyz!");
    } // the stream releases only its own copy; the sanitizer would report a bad free
    EXPECT_EQ(borrowed[0], 'w');
}

TEST(MemStreamTest, SeekClampsToTheSize)
{
    Core::MemStream stream;
    stream.Write("0123456789", 10);
    EXPECT_EQ(stream.Seek(-1, Core::SEEK_ORIGIN_BEGIN), 10u);
    EXPECT_EQ(stream.Seek(5, Core::SEEK_ORIGIN_END), 10u);
    EXPECT_EQ(stream.Seek(-3, Core::SEEK_ORIGIN_END), 7u);
    EXPECT_EQ(stream.Seek(-2, Core::SEEK_ORIGIN_CURRENT), 5u);
    EXPECT_EQ(stream.Seek(1, 7), 5u); // unknown origin leaves the position
}

TEST(MemStreamTest, ReadsStopAtTheEndAndRefuseBadArguments)
{
    T::LogCapture capture;
    Core::MemStream stream;
    uint8_t buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    EXPECT_TRUE(capture.Contains("invalid param"));
    EXPECT_EQ(stream.Write(nullptr, 3), 0u);
    EXPECT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].level, 2);

    capture.Clear();
    stream.Write("0123456789", 10);
    stream.Seek(5, Core::SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(stream.Read(buffer, 8), 5u);
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    EXPECT_TRUE(capture.Records().empty());
}

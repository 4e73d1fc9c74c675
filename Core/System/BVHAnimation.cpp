#include "Core/System/BVHAnimation.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

namespace Orvane::Core {

// The parser's helpers, apart from the other readers' helpers of this library.
namespace BVHParsing {
namespace {

// Spaces and tabs both separate: files are indented and split either way.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool StartsWithKeyword(std::string_view line, std::string_view keyword)
{
    return StrNICmp(line, keyword, keyword.size()) == 0;
}

// The line from the given character on; empty when the line is shorter. The result keeps
// the line's terminating zero.
const char* TextFrom(std::string_view line, size_t index)
{
    return line.data() + (index < line.size() ? index : line.size());
}

// Walks the blank-separated tokens of a zero-terminated text.
class TokenReader {
public:
    explicit TokenReader(const char* text) : m_cursor(text) {}

    // The start of the next token (zero-terminated or blank-ended), or null at the end.
    const char* Next()
    {
        while (IsBlank(*m_cursor))
            ++m_cursor;
        if (*m_cursor == '\0')
            return nullptr;
        const char* token = m_cursor;
        while (*m_cursor != '\0' && !IsBlank(*m_cursor))
            ++m_cursor;
        return token;
    }

private:
    const char* m_cursor;
};

// A number as atof reads it: the longest number at the start, 0 when there is none. The
// token ends at a blank or the line's zero, neither of which can belong to a number.
float ReadFloat(const char* text)
{
    return static_cast<float>(std::strtod(text, nullptr));
}

// An integer as atoi reads it, held to the 32-bit range.
int32_t ReadInt(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace
} // namespace BVHParsing

bool BVHAnimation::Load(const std::string& path)
{
    m_path = path;
    Clear();

    FileStream file;
    if (!file.Open(path))
        return false;
    const uint64_t size = file.GetSize();
    // One more byte ends the last line; a file too large to hold is as good as unreadable.
    std::unique_ptr<char[]> text(size < SIZE_MAX ? new (std::nothrow) char[static_cast<size_t>(size) + 1] : nullptr);
    if (!text) {
        file.Close();
        return false;
    }
    const uint64_t read = file.Read(text.get(), size);
    file.Close();
    text[static_cast<size_t>(read)] = '\0';
    ParseLines(text.get(), static_cast<size_t>(read));
    return true;
}

void BVHAnimation::Clear()
{
    m_joints.clear();
    m_frameStarts.clear();
    m_values.clear();
    m_frameTime = 0.0f;
}

void BVHAnimation::ParseLines(char* text, size_t size)
{
    // The joint being read. Its fields carry over to the next joint until that joint's own
    // lines set them; an End Site's offset lands here too and is never stored.
    BVHJoint current;
    uint32_t channelTotal = 0;
    bool hierarchySeen = false;
    bool rootSeen = false;
    bool motionSeen = false;
    const auto push = [&]() {
        if (current.m_name.empty())
            return;
        m_joints.push_back(current);
        current.m_name.clear();
    };

    char* cursor = text;
    char* const end = text + size;
    while (cursor < end) {
        // Indentation (spaces or tabs) is not part of the line.
        while (cursor < end && BVHParsing::IsBlank(*cursor))
            ++cursor;
        char* start = cursor;
        while (cursor < end && *cursor != '\n' && *cursor != '\r' && *cursor != '\0')
            ++cursor;
        const std::string_view line(start, static_cast<size_t>(cursor - start));
        // The line end becomes the line's terminating zero (the text's own zero ends the
        // last line).
        if (cursor < end)
            *cursor++ = '\0';
        if (line.empty())
            continue;

        if (!hierarchySeen) {
            // The whole line is compared: "HIERARCHY " does not start a hierarchy.
            if (StrICmp(line, "HIERARCHY") == 0)
                hierarchySeen = true;
            continue;
        }

        if (!rootSeen) {
            if (BVHParsing::StartsWithKeyword(line, "ROOT")) {
                push();
                rootSeen = true;
                current.m_name = BVHParsing::TextFrom(line, 5);
                current.m_firstChannel = channelTotal;
            }
            continue;
        }

        if (!motionSeen) {
            if (BVHParsing::StartsWithKeyword(line, "MOTION")) {
                motionSeen = true;
            } else if (BVHParsing::StartsWithKeyword(line, "JOINT")) {
                push();
                current.m_name = BVHParsing::TextFrom(line, 6);
                current.m_firstChannel = channelTotal;
            } else if (BVHParsing::StartsWithKeyword(line, "end")) {
                push();
            } else if (BVHParsing::StartsWithKeyword(line, "OFFSET")) {
                BVHParsing::TokenReader tokens(BVHParsing::TextFrom(line, 7));
                for (float& axis : current.m_offset) {
                    const char* token = tokens.Next();
                    if (!token)
                        break;
                    axis = BVHParsing::ReadFloat(token);
                }
            } else if (BVHParsing::StartsWithKeyword(line, "CHANNELS")) {
                // The channel names that follow the count are not needed. A second
                // skeleton's channels still count, so later joints stay aligned with the
                // motion lines.
                current.m_numChannels = BVHParsing::ReadInt(BVHParsing::TextFrom(line, 9));
                channelTotal += static_cast<uint32_t>(current.m_numChannels);
            }
            continue;
        }

        // The first line after "MOTION" stores the last joint.
        push();
        if (BVHParsing::StartsWithKeyword(line, "Frames:"))
            continue; // the motion lines themselves give the frame count
        if (BVHParsing::StartsWithKeyword(line, "Frame Time:")) {
            m_frameTime = BVHParsing::ReadFloat(BVHParsing::TextFrom(line, 12));
            continue;
        }
        // A frame. Frame starts index the values with 32 bits; beyond that nothing is added.
        if (m_values.size() > UINT32_MAX)
            continue;
        m_frameStarts.push_back(static_cast<uint32_t>(m_values.size()));
        BVHParsing::TokenReader tokens(line.data());
        while (const char* token = tokens.Next())
            m_values.push_back(BVHParsing::ReadFloat(token));
    }
}

} // namespace Orvane::Core

#include "Core/System/Stream.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Orvane::Core {

bool Stream::ReadAt(void*, uint64_t, uint64_t, AsyncIORecord*)
{
    return false;
}

bool Stream::IsEOF()
{
    return Tell() >= GetSize();
}

void Stream::ReadLine(std::string& line, bool zeroTerminated)
{
    line.clear();
    const uint64_t size = GetSize();
    if (Tell() >= size)
        return;

    for (;;) {
        uint8_t c = 0;
        if (Read(&c, 1) != 1)
            return;
        if (c == 0)
            return;
        if (c == '\r') {
            if (!zeroTerminated) {
                uint8_t next = 0;
                if (Read(&next, 1) != 1 || next == '\n')
                    return;
                // A lone CR: give the byte back so the next line keeps it.
                Seek(static_cast<int64_t>(Tell() - 1), SEEK_ORIGIN_BEGIN);
                return;
            }
        } else if (c == '\n' && !zeroTerminated) {
            return;
        } else {
            line.push_back(static_cast<char>(c));
        }
        if (Tell() >= size)
            return;
    }
}

void Stream::WriteExpanded(const char* text, size_t length)
{
    static const uint8_t kCR = '\r';
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            Write(&kCR, 1);
        Write(&text[i], 1);
    }
}

void Stream::WriteString(const std::string& text, bool terminate)
{
    WriteExpanded(text.data(), text.size());
    if (terminate) {
        const uint8_t zero = 0;
        Write(&zero, 1);
    }
}

void Stream::Printf(const char* format, ...)
{
    // Formats into a buffer that grows to fit, so long texts are neither cut nor overrun.
    char local[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = vsnprintf(local, sizeof(local), format, args);
    va_end(args);
    if (needed < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(needed) < sizeof(local)) {
        va_end(copy);
        WriteExpanded(local, static_cast<size_t>(needed));
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    WriteExpanded(buffer.data(), static_cast<size_t>(needed));
}

} // namespace Orvane::Core

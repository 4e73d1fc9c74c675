#include "Core/System/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Orvane::Core {

namespace {

constexpr unsigned kMaxListeners = 256;
// The longest debugger line that is written in full; longer ones are cut.
constexpr size_t kMaxDebugLine = 16383;

struct ListenerTable {
    std::mutex lock;
    LogListener entries[kMaxListeners] = {};
    unsigned count = 0;
};

ListenerTable& Table()
{
    static ListenerTable table;
    return table;
}

void StderrSink(const char* text)
{
    std::fputs(text, stderr);
}

std::atomic<DebugOutputSink> g_sink{&StderrSink};

} // namespace

LogMessage::LogMessage(int level, const char* file, int line, const char* expression)
    : m_level(level), m_file(file ? file : ""), m_expression(expression ? expression : ""), m_line(line)
{
}

LogMessage::~LogMessage()
{
    const std::string text = m_text.str();

    // Listeners run outside the lock on a snapshot, so workers may log while the main
    // thread edits the table, and a listener may itself log.
    LogListener snapshot[kMaxListeners];
    unsigned count;
    {
        ListenerTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        count = table.count;
        for (unsigned i = 0; i < count; ++i)
            snapshot[i] = table.entries[i];
    }
    for (unsigned i = 0; i < count; ++i) {
        if (snapshot[i] && snapshot[i](m_level, m_file, m_line, m_expression, text))
            return;
    }

    char buffer[kMaxDebugLine + 1];
    int written;
    switch (m_level) {
    case 0:
        written = std::snprintf(buffer, sizeof(buffer), "%s\n", text.c_str());
        break;
    case 1:
        written = std::snprintf(buffer, sizeof(buffer), "%s(%d): WARNING: %s\n", m_file.c_str(), m_line, text.c_str());
        break;
    case 2:
        written = std::snprintf(buffer, sizeof(buffer), "%s(%d): ASSERT: %s\n", m_file.c_str(), m_line, text.c_str());
        break;
    default:
        return;
    }
    if (written < 0)
        return;
    OutputDebugString(buffer);
}

void AddLogListener(LogListener listener)
{
    ListenerTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.count >= kMaxListeners)
        return;
    table.entries[table.count++] = listener;
}

void RemoveLogListener(LogListener listener)
{
    ListenerTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    unsigned kept = 0;
    for (unsigned i = 0; i < table.count; ++i) {
        if (table.entries[i] != listener)
            table.entries[kept++] = table.entries[i];
    }
    for (unsigned i = kept; i < table.count; ++i)
        table.entries[i] = nullptr;
    table.count = kept;
}

void SetLogListener(LogListener listener)
{
    ListenerTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (unsigned i = 0; i < table.count; ++i)
        table.entries[i] = nullptr;
    table.entries[0] = listener;
    table.count = 1;
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    return g_sink.exchange(sink ? sink : &StderrSink);
}

void OutputDebugString(const char* text)
{
    g_sink.load()(text);
}

} // namespace Orvane::Core

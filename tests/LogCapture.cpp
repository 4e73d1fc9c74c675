#include "LogCapture.h"

namespace Orvane::Test {

namespace {
std::mutex g_lock;
std::vector<LogRecord> g_records;
std::string g_output;
} // namespace

LogCapture::LogCapture()
{
    Clear();
    Core::SetLogListener(&Listener);
    m_previousSink = Core::SetDebugOutputSink(&Sink);
}

LogCapture::~LogCapture()
{
    Core::RemoveLogListener(&Listener);
    Core::SetDebugOutputSink(m_previousSink);
}

bool LogCapture::Listener(int level, const std::string& file, int line, const std::string& expression,
                          const std::string& text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_records.push_back({level, file, line, expression, text});
    return true;
}

void LogCapture::Sink(const char* text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_output += text;
}

std::vector<LogRecord> LogCapture::Records() const
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_records;
}

std::string LogCapture::DebugOutput() const
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_output;
}

bool LogCapture::Contains(const std::string& fragment) const
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (const LogRecord& r : g_records)
        if (r.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_records.clear();
    g_output.clear();
}

} // namespace Orvane::Test

#pragma once
// Test helper: captures every log record (through a listener that answers true) and
// every debugger-output line for the lifetime of the object.
#include "Core/System/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace Orvane::Test {

struct LogRecord {
    int level;
    std::string file;
    int line;
    std::string expression;
    std::string text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<LogRecord> Records() const;
    std::string DebugOutput() const;
    // True when some record's text contains the fragment.
    bool Contains(const std::string& fragment) const;
    void Clear();

private:
    static bool Listener(int level, const std::string& file, int line, const std::string& expression,
                         const std::string& text);
    static void Sink(const char* text);
    Core::DebugOutputSink m_previousSink;
};

} // namespace Orvane::Test

#pragma once
// The one log facility of the system. A record is opened with a level, the source
// module, the line and the text of the checked expression; the message is streamed in;
// when the record closes it goes to the registered listeners and, unless one of them
// takes it, to the debugger output (standard error here, through a replaceable sink).
//
// Levels: 0 message, 1 warning, 2 assertion. Assertions never stop the program.
//
// Call-site form used everywhere:
//   ORV_LOG(1, "System\\Window") << "text";                  // level, module, current line
//   ORV_ASSERT("System\\RefCounter", m_refCount > 0) << "..."; // logs level 2 when false
//   ORV_FAIL("System\\ZipUtils") << "...";                   // unconditional level 2, expression "false"
// Where a message must carry a fixed line number, the _AT forms take it explicitly:
//   ORV_LOG_AT(2, "System\\RefCounter", 31, "m_refCount>0") << "...";
//   ORV_ASSERT_AT("System\\RefCounter", 31, m_refCount > 0) << "...";

#include <sstream>
#include <string>

namespace Orvane::Core {

using LogListener = bool (*)(int level, const std::string& file, int line,
                             const std::string& expression, const std::string& text);

class LogMessage {
public:
    LogMessage(int level, const char* file, int line, const char* expression);
    ~LogMessage();
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    std::ostream& GetStream() { return m_text; }

private:
    int m_level;
    std::string m_file;
    std::string m_expression;
    int m_line;
    std::ostringstream m_text;
};

void AddLogListener(LogListener listener);
void RemoveLogListener(LogListener listener);
void SetLogListener(LogListener listener);

// Debugger output. The default sink writes to standard error; tests replace it.
using DebugOutputSink = void (*)(const char* text);
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink); // answers the previous sink; null restores stderr
void OutputDebugString(const char* text);

} // namespace Orvane::Core

#define ORV_LOG_AT(level, module, line, expr) \
    ::Orvane::Core::LogMessage((level), (module), (line), (expr)).GetStream()
#define ORV_LOG(level, module) ORV_LOG_AT((level), (module), __LINE__, "")
#define ORV_MESSAGE(module) ORV_LOG(0, (module))
#define ORV_WARNING(module) ORV_LOG(1, (module))
#define ORV_FAIL(module) ORV_LOG_AT(2, (module), __LINE__, "false")
#define ORV_ASSERT_AT(module, line, cond) \
    if (cond) {                           \
    } else                                \
        ORV_LOG_AT(2, (module), (line), #cond)
#define ORV_ASSERT(module, cond) ORV_ASSERT_AT((module), __LINE__, cond)

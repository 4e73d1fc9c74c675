#include "fwd/DebugTextBuffer.h"

#include "Core/System/Log.h"

#include <algorithm>
#include <mutex>

namespace Orvane::Fwd {

namespace {

// Guards the shared pointers and the content of both buffers.
std::mutex g_debugTextMutex;
DebugTextBuffer* g_logBuffer = nullptr;
DebugTextBuffer* g_perFrameBuffer = nullptr;

DebugTextBuffer* AcquireShared(DebugTextBuffer*& shared)
{
    {
        std::lock_guard<std::mutex> lock(g_debugTextMutex);
        if (shared)
            shared->AddRef();
        else
            shared = new DebugTextBuffer();
    }
    DebugTextBuffer::RegisterListener();
    return shared;
}

} // namespace

DebugTextBuffer::DebugTextBuffer() { m_text.reserve(262144); }

DebugTextBuffer::~DebugTextBuffer() = default;

void DebugTextBuffer::Append(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_debugTextMutex);
    AppendLocked(text);
}

void DebugTextBuffer::AppendLocked(const std::string& text)
{
    ++m_messageCount;
    if (m_messageCount > kMaxMessages || m_text.size() > kMaxBytes)
        return;
    m_text += text;
    m_text += '\n';
}

std::string DebugTextBuffer::GetText() const
{
    std::lock_guard<std::mutex> lock(g_debugTextMutex);
    return m_text;
}

void DebugTextBuffer::Clear()
{
    std::lock_guard<std::mutex> lock(g_debugTextMutex);
    m_text.clear();
    m_messageCount = 0;
}

uint32_t DebugTextBuffer::GetMessageCount() const
{
    std::lock_guard<std::mutex> lock(g_debugTextMutex);
    return m_messageCount;
}

DebugTextBuffer* DebugTextBuffer::AcquireLogBuffer() { return AcquireShared(g_logBuffer); }

DebugTextBuffer* DebugTextBuffer::AcquirePerFrameBuffer() { return AcquireShared(g_perFrameBuffer); }

void DebugTextBuffer::ReleaseShared(DebugTextBuffer* buffer)
{
    if (!buffer)
        return;
    bool removeListener = false;
    {
        std::lock_guard<std::mutex> lock(g_debugTextMutex);
        DebugTextBuffer** shared = buffer == g_logBuffer ? &g_logBuffer
                                   : buffer == g_perFrameBuffer ? &g_perFrameBuffer
                                                                : nullptr;
        if (buffer->Release() == 0 && shared)
            *shared = nullptr;
        removeListener = !g_logBuffer || !g_perFrameBuffer;
    }
    if (removeListener)
        Core::RemoveLogListener(&DebugTextBuffer::OnLogMessage);
}

void DebugTextBuffer::RegisterListener()
{
    Core::RemoveLogListener(&DebugTextBuffer::OnLogMessage);
    Core::AddLogListener(&DebugTextBuffer::OnLogMessage);
}

bool DebugTextBuffer::OnLogMessage(int level, const std::string&, int, const std::string&, const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_debugTextMutex);
    if (DebugTextBuffer* buffer = level == 3 ? g_perFrameBuffer : g_logBuffer)
        buffer->AppendLocked(text);
    return false;
}

std::vector<DebugTextBuffer::Line> DebugTextBuffer::LayOutLines(const std::string& text, float top, float step)
{
    std::vector<Line> lines;
    float y = top;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            lines.push_back(Line{text.substr(start, std::min<size_t>(end - start, kMaxLineLength)), y, 0.0f});
            y -= step;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace Orvane::Fwd

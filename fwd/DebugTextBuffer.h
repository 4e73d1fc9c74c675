#pragma once
// Message text collected for the debug text nodes. Two buffers are shared process-wide
// while any debug text node lives: the log buffer (the first important messages, kept) and
// the per-frame buffer (level-3 messages, emptied by the node that shows them). A log
// listener fills them from whichever thread reports; one mutex guards the buffers and the
// shared pointers, so the render thread can read, empty and release them at any time.

#include "Core/System/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Fwd {

class DebugTextBuffer : public Core::RefCounter {
public:
    // Messages past the first 1,000, or arriving once more than 4,096 bytes are held, are
    // dropped.
    static constexpr uint32_t kMaxMessages = 1000;
    static constexpr uint32_t kMaxBytes = 4096;
    // The longest line shown; longer lines are cut.
    static constexpr uint32_t kMaxLineLength = 4095;

    DebugTextBuffer();

    // Counts the message and, within the limits, stores it followed by a line feed.
    void Append(const std::string& text);
    // A copy of the held text.
    std::string GetText() const;
    // Empties the buffer and resets its message counter.
    void Clear();
    uint32_t GetMessageCount() const;

    // The shared buffers, made by the first user, with one more reference; the listener
    // is registered once.
    static DebugTextBuffer* AcquireLogBuffer();
    static DebugTextBuffer* AcquirePerFrameBuffer();
    // Gives a reference of a shared buffer back; the last clears its pointer, and the
    // listener is removed once either buffer is gone.
    static void ReleaseShared(DebugTextBuffer* buffer);
    // Removes and adds the listener again, so it is registered exactly once.
    static void RegisterListener();

    // Level 3 into the per-frame buffer, any other level into the log buffer, when the
    // buffer exists. Never consumes the message.
    static bool OnLogMessage(int level, const std::string& file, int line, const std::string& expression,
                             const std::string& text);

    // The non-empty lines of the text with their heights: the first at `top`, each next
    // `step` lower; empty lines take no space, long lines are cut to kMaxLineLength.
    struct Line {
        std::string m_text;
        float m_y = 0.0f;
        float m_x = 0.0f; // set by the drawing node
    };
    static std::vector<Line> LayOutLines(const std::string& text, float top, float step);

protected:
    ~DebugTextBuffer() override;

private:
    void AppendLocked(const std::string& text);

    std::string m_text;
    uint32_t m_messageCount = 0;
};

} // namespace Orvane::Fwd

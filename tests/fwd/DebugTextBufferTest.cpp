// The debug text buffers: their limits, the listener that fills them from any thread, and
// the layout of their lines.
#include "Core/System/Log.h"
#include "fwd/DebugTextBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace DebugTextBufferTests {

namespace Fwd = Orvane::Fwd;

// Both shared buffers for the test's length.
struct SharedBuffers {
    SharedBuffers() : log(Fwd::DebugTextBuffer::AcquireLogBuffer()), perFrame(Fwd::DebugTextBuffer::AcquirePerFrameBuffer()) {}
    ~SharedBuffers()
    {
        Fwd::DebugTextBuffer::ReleaseShared(perFrame);
        Fwd::DebugTextBuffer::ReleaseShared(log);
    }
    SharedBuffers(const SharedBuffers&) = delete;
    SharedBuffers& operator=(const SharedBuffers&) = delete;
    Fwd::DebugTextBuffer* log;
    Fwd::DebugTextBuffer* perFrame;
};

TEST(DebugTextBuffer, DropsMessagesPastTheCountOrByteLimits)
{
    SharedBuffers buffers;
    Fwd::DebugTextBuffer& buffer = *buffers.perFrame;
    for (int i = 0; i < 1000; ++i)
        buffer.Append("a");
    EXPECT_EQ(buffer.GetText().size(), 2000u);
    buffer.Append("b");
    EXPECT_EQ(buffer.GetText().find('b'), std::string::npos);
    EXPECT_EQ(buffer.GetMessageCount(), 1001u);

    // Once more than 4,096 bytes are held nothing more is stored.
    buffer.Clear();
    EXPECT_EQ(buffer.GetMessageCount(), 0u);
    buffer.Append(std::string(4095, 'x'));
    buffer.Append("y"); // 4,096 bytes held: still taken
    EXPECT_EQ(buffer.GetText().size(), 4096u + 2u);
    buffer.Append("z");
    EXPECT_EQ(buffer.GetText().find('z'), std::string::npos);
    buffer.Clear();
}

TEST(DebugTextBuffer, LevelThreeGoesToThePerFrameBufferAndTheRestToTheLog)
{
    {
        SharedBuffers buffers;
        // Acquiring again shares the buffers and keeps one listener.
        SharedBuffers again;
        EXPECT_EQ(again.log, buffers.log);
        buffers.perFrame->Clear();
        const std::string logBefore = buffers.log->GetText();
        ORV_LOG(3, "DebugTextTest") << "frame message";
        ORV_LOG(1, "DebugTextTest") << "warning message";
        EXPECT_EQ(buffers.perFrame->GetText(), "frame message\n");
        EXPECT_EQ(buffers.log->GetText(), logBefore + "warning message\n");
        buffers.perFrame->Clear();
    }
    // With the buffers gone the listener is gone too; new buffers start empty.
    ORV_LOG(3, "DebugTextTest") << "unseen";
    SharedBuffers fresh;
    EXPECT_EQ(fresh.perFrame->GetText(), "");
    EXPECT_EQ(fresh.log->GetText(), "");
}

TEST(DebugTextBuffer, LinesSkipEmptyOnesAndLongOnesAreCut)
{
    const std::vector<Fwd::DebugTextBuffer::Line> lines =
        Fwd::DebugTextBuffer::LayOutLines("first\n\nsecond\n" + std::string(5000, 'w'), 0.9f, 0.03f);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].m_text, "first");
    EXPECT_FLOAT_EQ(lines[0].m_y, 0.9f);
    EXPECT_EQ(lines[1].m_text, "second");
    EXPECT_FLOAT_EQ(lines[1].m_y, 0.87f);
    EXPECT_EQ(lines[2].m_text.size(), Fwd::DebugTextBuffer::kMaxLineLength);
    EXPECT_FLOAT_EQ(lines[2].m_y, 0.84f);
    EXPECT_TRUE(Fwd::DebugTextBuffer::LayOutLines("", 0.9f, 0.03f).empty());
}

TEST(DebugTextBuffer, ThreadsLoggingWhileTheRenderThreadReadsAndEmptiesCorruptNothing)
{
    SharedBuffers buffers;
    buffers.perFrame->Clear();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&stop] {
            while (!stop.load())
                ORV_LOG(3, "DebugTextTest") << "0123456789";
        });
    for (int frame = 0; frame < 200; ++frame) {
        const std::string text = buffers.perFrame->GetText();
        // Every stored message is whole.
        for (const Fwd::DebugTextBuffer::Line& line : Fwd::DebugTextBuffer::LayOutLines(text, 0.9f, 0.03f))
            ASSERT_EQ(line.m_text, "0123456789");
        buffers.perFrame->Clear();
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    buffers.perFrame->Clear();
}

} // namespace DebugTextBufferTests

#include "FXBase/Sound/BaseSoundDevice.h"
#include "fwd/DebugTextNode.h"

namespace DebugTextBufferTests {

// A sound device that names its devices.
class NamedSoundDevice : public Orvane::FXBase::BaseSoundDevice {
public:
    std::string GetPlaybackDeviceName() const override { return "Speakers"; }
    std::string GetCaptureDeviceName() const override { return "Microphone"; }
    std::string GetAsioCaptureDeviceName() const override { return "Interface"; }
};

TEST(DebugTextNode, ModesShowTheirBufferOrTheSoundDevices)
{
    Fwd::DebugTextNode node;
    SharedBuffers buffers;
    buffers.perFrame->Clear();
    ORV_LOG(3, "DebugTextTest") << "per frame";
    ORV_LOG(3, "DebugTextTest") << "";
    ORV_LOG(3, "DebugTextTest") << "after empty";

    node.m_logMode = Fwd::DebugTextNode::kModeLog;
    for (const Fwd::DebugTextBuffer::Line& line : node.CollectLines())
        EXPECT_EQ(line.m_text.find("per frame"), std::string::npos);

    node.m_logMode = Fwd::DebugTextNode::kModePerFrame;
    std::vector<Fwd::DebugTextBuffer::Line> lines = node.CollectLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].m_text, "after empty");
    EXPECT_FLOAT_EQ(lines[0].m_x, -0.95f);
    EXPECT_FLOAT_EQ(lines[0].m_y, 0.9f);
    EXPECT_FLOAT_EQ(lines[1].m_y, 0.87f);
    // Showing the per-frame messages empties their buffer (no bitmap text without a device).
    node.Render();
    EXPECT_EQ(buffers.perFrame->GetText(), "");

    node.m_logMode = Fwd::DebugTextNode::kModeDeviceInfo;
    Orvane::FXBase::BaseSoundDevice::SetInstance(nullptr);
    EXPECT_TRUE(node.CollectLines().empty());
    NamedSoundDevice device;
    Orvane::FXBase::BaseSoundDevice::SetInstance(&device);
    lines = node.CollectLines();
    Orvane::FXBase::BaseSoundDevice::SetInstance(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].m_text, "Audio Playback Device: Speakers");
    EXPECT_EQ(lines[1].m_text, "Audio Capture Device: Microphone");
    EXPECT_EQ(lines[2].m_text, "ASIO Capture Device: Interface");
    EXPECT_FLOAT_EQ(lines[2].m_y, 0.84f);
}

} // namespace DebugTextBufferTests

#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/GpuTimerProfiler.h"

#include <string>

namespace Orvane::Test {

using namespace D3D11;

class GpuTimerProfilerTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        ASSERT_TRUE(m_device->CreateGPUTimer());
        m_timer = GetGPUTimer();
        ASSERT_NE(m_timer, nullptr);
        ASSERT_EQ(m_timer, m_device->GetGPUTimer());
    }
    void TearDown() override
    {
        m_device->DestroyGPUTimer();
        EXPECT_EQ(GetGPUTimer(), nullptr);
        D3D11Test::TearDown();
    }

    // One frame with A { B } inside.
    void NestedFrame()
    {
        m_timer->BeginFrame();
        m_timer->Begin("A", &m_userA);
        m_timer->Begin("B", &m_userB);
        m_timer->End();
        m_timer->End();
        m_timer->EndFrame();
    }

    GPUTimer* m_timer = nullptr;
    int m_userA = 0;
    int m_userB = 0;
};

TEST_F(GpuTimerProfilerTest, FirstCaptureAtFrameNine)
{
    m_timer->SetEnabled(true);
    for (int frame = 1; frame <= 8; ++frame) {
        NestedFrame();
        EXPECT_EQ(m_timer->GetCapture().GetRecordCount(), 0u) << "frame " << frame;
    }
    NestedFrame();
    const Core::ProfilerCapture& capture = m_timer->GetCapture();
    ASSERT_EQ(capture.GetRecordCount(), 3u);
    EXPECT_EQ(capture.m_frameNumber, 8u);
    const struct {
        const char* name;
        void* userData;
        int32_t parent;
    } expected[] = {{"B", &m_userB, 1}, {"A", &m_userA, 2}, {"Frame Begin", nullptr, -1}};
    for (uint32_t i = 0; i < 3; ++i) {
        const auto& record = capture.GetRecord(i);
        EXPECT_EQ(record.name, expected[i].name);
        EXPECT_EQ(record.userData, expected[i].userData);
        EXPECT_EQ(record.parentIndex, expected[i].parent);
        EXPECT_GE(record.gpuMs, 0.0);
        EXPECT_GE(record.cpuMs, 0.0);
    }
    // The enclosing section lasts at least as long as what it encloses (CPU clock).
    EXPECT_GE(capture.GetRecord(1).cpuMs, capture.GetRecord(0).cpuMs);
    EXPECT_GE(capture.GetRecord(2).cpuMs, capture.GetRecord(1).cpuMs);

    Core::ProfilerCapture copy;
    m_timer->CopyCapture(copy);
    EXPECT_EQ(copy.GetRecordCount(), 3u);
    EXPECT_EQ(copy.m_frameNumber, 8u);
}

TEST_F(GpuTimerProfilerTest, SteadyPoolsOverManyFrames)
{
    m_timer->SetEnabled(true);
    for (int frame = 0; frame < 9; ++frame)
        NestedFrame();
    const size_t timeStamps = m_timer->GetTimeStampCount();
    const size_t sections = m_timer->GetSectionCount();
    for (int frame = 0; frame < 40; ++frame)
        NestedFrame();
    EXPECT_EQ(m_timer->GetTimeStampCount(), timeStamps);
    EXPECT_EQ(m_timer->GetSectionCount(), sections);
    EXPECT_EQ(m_timer->GetCapture().GetRecordCount(), 3u);
    EXPECT_EQ(m_timer->GetCapture().m_frameNumber, 48u);
}

TEST_F(GpuTimerProfilerTest, UnderflowAssertion)
{
    m_timer->SetEnabled(true);
    for (int frame = 0; frame < 8; ++frame)
        NestedFrame();
    LogCapture cap;
    m_timer->BeginFrame();
    m_timer->Begin("A", nullptr);
    m_timer->End();
    m_timer->End(); // closes "Frame Begin"
    EXPECT_EQ(cap.Records().size(), 0u);
    m_timer->EndFrame();
    ASSERT_EQ(cap.Records().size(), 1u) << cap.DebugOutput();
    EXPECT_EQ(cap.Records()[0].level, 2);
    EXPECT_EQ(cap.Records()[0].expression, "m_profilerStack.size()");
    EXPECT_EQ(cap.Records()[0].text, "Error : profiler stack underflow");
    // The frame is still published: A, then "Frame Begin".
    ASSERT_EQ(m_timer->GetCapture().GetRecordCount(), 2u);
    EXPECT_EQ(m_timer->GetCapture().GetRecord(0).name, "A");
    EXPECT_EQ(m_timer->GetCapture().GetRecord(1).name, "Frame Begin");
}

TEST_F(GpuTimerProfilerTest, DisabledCostsNothing)
{
    for (int frame = 0; frame < 12; ++frame)
        NestedFrame();
    EXPECT_EQ(m_timer->GetTimeStampCount(), 0u);
    EXPECT_EQ(m_timer->GetSectionCount(), 0u);
    EXPECT_EQ(m_timer->GetCapture().GetRecordCount(), 0u);
    EXPECT_EQ(m_timer->GetFrameCounter(), 12u);
    // Outside a frame sections are ignored even when enabled.
    m_timer->SetEnabled(true);
    m_timer->Begin("outside", nullptr);
    m_timer->End();
    EXPECT_EQ(m_timer->GetOpenSectionCount(), 0u);
    EXPECT_EQ(m_timer->GetTimeStampCount(), 0u);
}

TEST_F(GpuTimerProfilerTest, SecondInstanceIsReported)
{
    LogCapture cap;
    auto* second = new GPUTimer();
    EXPECT_EQ(GetGPUTimer(), second);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].expression, "m_instance == 0");
    delete second;
    EXPECT_EQ(GetGPUTimer(), nullptr);
    m_device->DestroyGPUTimer(); // not the registered instance any more
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[1].expression, "m_instance == this");
}

} // namespace Orvane::Test

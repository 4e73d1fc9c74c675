#include "Core/System/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Orvane;

namespace {

std::string g_out;
void CaptureSink(const char* text) { g_out += text; }

struct Call {
    int which, level, line;
    std::string file, expression, text;
};
std::vector<Call> g_calls;

template <int N, bool Answer>
bool Listener(int level, const std::string& file, int line, const std::string& expression, const std::string& text)
{
    g_calls.push_back({N, level, line, file, expression, text});
    return Answer;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_out.clear();
        g_calls.clear();
        m_prev = Core::SetDebugOutputSink(&CaptureSink);
        Core::SetLogListener(nullptr);
        Core::RemoveLogListener(nullptr);
    }
    void TearDown() override
    {
        Core::SetLogListener(nullptr);
        Core::RemoveLogListener(nullptr);
        Core::SetDebugOutputSink(m_prev);
    }
    Core::DebugOutputSink m_prev = nullptr;
};

TEST_F(LogTest, DebugLinesByLevel)
{
    ORV_LOG(0, "System\\Window") << "hello";
    EXPECT_EQ(g_out, "hello\n");
    g_out.clear();
    ORV_LOG_AT(1, "System\\Window", 80, "") << "x";
    EXPECT_EQ(g_out, "System\\Window(80): WARNING: x\n");
    g_out.clear();
    bool reached = false;
    ORV_ASSERT_AT("System\\RefCounter", 12, 1 == 2) << "bad " << 3;
    reached = true;
    EXPECT_TRUE(reached);
    EXPECT_EQ(g_out, "System\\RefCounter(12): ASSERT: bad 3\n");
    g_out.clear();
    ORV_ASSERT("System\\RefCounter", 1 == 1) << "never";
    EXPECT_EQ(g_out, "");
}

TEST_F(LogTest, LevelThreeReachesListenersOnly)
{
    Core::SetLogListener(&Listener<1, false>);
    ORV_LOG_AT(3, "Mod", 5, "e") << "quiet";
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].level, 3);
    EXPECT_EQ(g_calls[0].expression, "e");
    EXPECT_EQ(g_calls[0].text, "quiet");
    EXPECT_EQ(g_out, "");
}

TEST_F(LogTest, ExpressionGoesToListenersNotDebugLine)
{
    Core::SetLogListener(&Listener<1, false>);
    int refs = 0;
    ORV_ASSERT("System\\RefCounter", refs > 0) << "msg";
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].expression, "refs > 0");
    EXPECT_EQ(g_calls[0].file, "System\\RefCounter");
    EXPECT_EQ(g_out.find("refs"), std::string::npos);
    ORV_FAIL("M") << "f";
    EXPECT_EQ(g_calls.back().expression, "false");
}

TEST_F(LogTest, HandledRecordStopsTheRest)
{
    Core::SetLogListener(&Listener<1, true>);
    Core::AddLogListener(&Listener<2, false>);
    ORV_LOG(1, "M") << "t";
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].which, 1);
    EXPECT_EQ(g_out, "");

    Core::SetLogListener(&Listener<2, false>);
    ORV_LOG(0, "M") << "t";
    EXPECT_EQ(g_out, "t\n");
}

TEST_F(LogTest, TableLimitsAndRemoval)
{
    Core::SetLogListener(&Listener<0, false>);
    for (int i = 1; i < 256; ++i)
        Core::AddLogListener(&Listener<1, false>);
    Core::AddLogListener(&Listener<2, true>); // 257th: ignored
    ORV_LOG(0, "M") << "t";
    EXPECT_EQ(g_calls.size(), 256u);
    EXPECT_EQ(g_out, "t\n");
    for (const Call& c : g_calls)
        EXPECT_NE(c.which, 2);

    // Removing a listener registered many times removes every entry, keeping the order.
    Core::RemoveLogListener(&Listener<1, false>);
    Core::AddLogListener(&Listener<2, false>);
    g_calls.clear();
    ORV_LOG(0, "M") << "t";
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].which, 0);
    EXPECT_EQ(g_calls[1].which, 2);

    Core::AddLogListener(&Listener<1, false>);
    Core::SetLogListener(&Listener<3, false>);
    g_calls.clear();
    ORV_LOG(0, "M") << "t";
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].which, 3);
}

TEST_F(LogTest, OverlongLineIsCutNotFatal)
{
    ORV_LOG(0, "M") << std::string(20000, 'a');
    EXPECT_EQ(g_out.size(), 16383u);
}

std::atomic<int> g_threadCalls{0};
bool CountingListener(int, const std::string&, int, const std::string&, const std::string&)
{
    g_threadCalls++;
    return true;
}
bool NestedListener(int level, const std::string&, int, const std::string&, const std::string&)
{
    // A listener may log itself without deadlocking.
    if (level == 0)
        ORV_LOG(5, "Nested") << "inner";
    return false;
}

TEST_F(LogTest, WorkersLogWhileTableChanges)
{
    Core::SetDebugOutputSink([](const char*) {});
    Core::SetLogListener(&CountingListener);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop)
                ORV_LOG(1, "Worker") << "tick";
        });
    for (int i = 0; i < 2000; ++i) {
        Core::AddLogListener(&NestedListener);
        Core::RemoveLogListener(&NestedListener);
        Core::SetLogListener(i % 2 ? &CountingListener : &NestedListener);
    }
    stop = true;
    for (auto& w : workers)
        w.join();
    ORV_LOG(0, "M") << "done";
    SUCCEED();
}

} // namespace

#include "Core/System/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Orvane;

namespace {

class CountingThread : public Core::Thread {
public:
    std::atomic<int> runs{0};
    std::atomic<int> stopSeenAtStart{-1};
    std::atomic<bool> release{false};

protected:
    void Run() override
    {
        stopSeenAtStart = m_stop.load();
        ++runs;
        while (!m_stop.load() && !release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST(ThreadTest, StartsOnceAndJoins)
{
    CountingThread t;
    EXPECT_TRUE(t.Start());
    EXPECT_TRUE(t.Start());
    t.RequestStop();
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_TRUE(t.WaitForExit(0));
    // Ended threads are never restarted.
    EXPECT_TRUE(t.Start());
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(t.runs.load(), 1);
}

// Records the stack size the running thread was given.
class StackThread : public Core::Thread {
public:
    size_t stack = 0;

protected:
    void Run() override
    {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        }
    }
};

TEST(ThreadTest, StackSizeIsPerThreadWithTheMinimumKept)
{
    const struct {
        size_t asked;
        size_t least;
    } cases[] = {{0, Core::Thread::kStackSize}, {64u << 10, Core::Thread::kStackSize}, {8u << 20, 8u << 20}};
    for (const auto& c : cases) {
        StackThread t;
        if (c.asked)
            t.SetStackSize(c.asked);
        EXPECT_EQ(t.GetStackSize(), c.least);
        ASSERT_TRUE(t.Start());
        t.Join();
        EXPECT_GE(t.stack, c.least) << "asked " << c.asked;
        EXPECT_LT(t.stack, c.least + (1u << 20)) << "asked " << c.asked;
    }
}

TEST(ThreadTest, NeverStartedAnswersAtOnce)
{
    CountingThread t;
    EXPECT_TRUE(t.Join());
    EXPECT_TRUE(t.WaitForExit(0));
    EXPECT_TRUE(t.Lock());
    EXPECT_TRUE(t.Unlock());
}

TEST(ThreadTest, StopRequestedBeforeStartIsSeenByRun)
{
    CountingThread t;
    t.RequestStop();
    t.Start();
    t.Join();
    EXPECT_EQ(t.stopSeenAtStart.load(), 1);
}

TEST(ThreadTest, WaitForExitTimesOutWhileRunning)
{
    CountingThread t;
    t.Start();
    EXPECT_FALSE(t.WaitForExit(10));
    t.release = true;
    EXPECT_TRUE(t.WaitForExit(10000));
}

TEST(ThreadTest, UnlockLeavesOnlyAHeldLock)
{
    CountingThread t;
    // Lock before start is inert; the Unlock after Start must not leave a lock never entered.
    t.Lock();
    t.Start();
    EXPECT_TRUE(t.Unlock());
    // The lock is usable and recursive afterwards.
    t.Lock();
    t.Lock();
    t.Unlock();
    t.Unlock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        t.Lock();
        entered = true;
        t.Unlock();
    });
    other.join();
    EXPECT_TRUE(entered.load());
    t.RequestStop();
    t.Join();
}

TEST(ThreadTest, TryLockNeverWaits)
{
    CountingThread t;
    // No thread: inert, like Lock.
    EXPECT_TRUE(t.TryLock());
    EXPECT_TRUE(t.Unlock());
    t.Start();
    // Taken, and recursive for the holder.
    ASSERT_TRUE(t.TryLock());
    EXPECT_TRUE(t.TryLock());
    // Another thread is refused at once while the lock is held, and gets it once released.
    std::atomic<int> whileHeld{-1};
    std::thread first([&] {
        whileHeld = t.TryLock() ? 1 : 0;
        if (whileHeld == 1)
            t.Unlock();
    });
    first.join();
    EXPECT_EQ(whileHeld.load(), 0);
    t.Unlock();
    t.Unlock();
    std::atomic<int> afterRelease{-1};
    std::thread second([&] {
        afterRelease = t.TryLock() ? 1 : 0;
        if (afterRelease == 1)
            t.Unlock();
    });
    second.join();
    EXPECT_EQ(afterRelease.load(), 1);
    t.RequestStop();
    t.Join();
}

TEST(ThreadTest, DestroyingARunningThreadDoesNotWait)
{
    auto* flag = new std::atomic<bool>(false);
    auto* started = new std::atomic<bool>(false);
    {
        struct Sleeper : Core::Thread {
            std::atomic<bool>* done;
            std::atomic<bool>* started;
            void Run() override
            {
                std::atomic<bool>* finished = done;
                *started = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                *finished = true;
            }
        };
        auto* s = new Sleeper;
        s->done = flag;
        s->started = started;
        s->Start();
        while (!started->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The owner would normally RequestStop and Join first; the body here does not
        // touch the object after it started, so destroying it early is safe.
        delete s;
    }
    for (int i = 0; i < 500 && !flag->load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(flag->load());
    delete flag;
    delete started;
}

TEST(EventTest, AutoAndManualReset)
{
    Core::Event automatic(false);
    EXPECT_FALSE(automatic.Wait(false));
    EXPECT_TRUE(automatic.Set());
    EXPECT_TRUE(automatic.Wait(false));
    EXPECT_FALSE(automatic.Wait(false)); // one wait consumed the signal

    Core::Event manual(true);
    manual.Set();
    EXPECT_TRUE(manual.Wait(false));
    EXPECT_TRUE(manual.Wait(true));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(false));

    manual.Close();
    EXPECT_FALSE(manual.Set());
    EXPECT_FALSE(manual.Wait(false));
}

TEST(EventTest, WaitForeverWakesOnSet)
{
    Core::Event e(false);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.Set();
    });
    EXPECT_TRUE(e.Wait(true));
    setter.join();
    EXPECT_FALSE(e.WaitFor(5));
}

} // namespace

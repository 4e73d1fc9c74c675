#pragma once
// Worker-thread base of the system. Subclasses implement Run(); owners start the thread
// once, ask it to stop with RequestStop(), Join() it and then destroy it. The destructor
// never waits: a thread still running at destruction is detached.

#include <atomic>
#include <cstdint>
#include <memory>

namespace Orvane::Core {

class Event;

class Thread {
public:
    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the thread when none exists yet. A second call on a created thread answers
    // true and does nothing; a failed creation answers false and may be retried.
    bool Start();
    bool RequestStop();
    bool Join();
    bool WaitForExit(uint32_t milliseconds);

    // The lock guards state a subclass shares with other threads; it is inert until the
    // thread exists, and Unlock only leaves a lock the calling thread holds.
    bool Lock();
    bool Unlock();
    // One attempt to take the lock without waiting: true when it was taken (and, like
    // Lock, true while no thread exists), false when another thread holds it.
    bool TryLock();

    // Stack reserved for each worker (name lookups and codecs run on workers): the least
    // every thread gets.
    static constexpr size_t kStackSize = 1u << 20;

    // The stack of this thread, set before Start: sizes below kStackSize give kStackSize.
    void SetStackSize(size_t bytes) { m_stackSize = bytes < kStackSize ? kStackSize : bytes; }
    size_t GetStackSize() const { return m_stackSize; }

protected:
    virtual void Run() = 0;

    // Set to 1 by RequestStop; read by Run loops on every pass.
    std::atomic<int32_t> m_stop{0};
    Event& GetStopEvent() { return *m_stopEvent; }

private:
    static void* ThreadProc(void* object);

    struct State;
    std::unique_ptr<State> m_state;
    std::unique_ptr<Event> m_stopEvent;
    size_t m_stackSize = kStackSize;
};

class Event {
public:
    explicit Event(bool manualReset);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Close();
    bool Set();
    void Reset();
    // Waits without limit when waitForever is set, else only tests the state.
    bool Wait(bool waitForever);
    // Waits at most the given time on the monotonic clock.
    bool WaitFor(uint32_t milliseconds);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Orvane::Core

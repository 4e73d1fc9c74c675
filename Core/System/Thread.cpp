#include "Core/System/Thread.h"

#include "Core/System/Log.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Orvane::Core {

namespace {
constexpr const char* kModule = "System\\Thread";
}

// Shared between the owner and the worker so that a thread detached at destruction
// still finds its completion record alive.
struct Completion {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

struct Thread::State {
    bool created = false;
    pthread_t handle{};
    std::shared_ptr<Completion> completion;
    std::recursive_mutex lock;
    // Which thread holds the lock how many times, so Unlock leaves only a lock taken.
    std::mutex ownerMutex;
    std::thread::id owner;
    int depth = 0;
};

namespace {
struct StartRecord {
    Thread* thread;
    std::shared_ptr<Completion> completion;
};
} // namespace

Thread::Thread() : m_state(std::make_unique<State>()), m_stopEvent(std::make_unique<Event>(false)) {}

Thread::~Thread()
{
    if (m_state->created) {
        std::unique_lock<std::mutex> guard(m_state->completion->mutex);
        const bool done = m_state->completion->done;
        guard.unlock();
        if (done)
            pthread_join(m_state->handle, nullptr);
        else
            pthread_detach(m_state->handle);
    }
}

void* Thread::ThreadProc(void* object)
{
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(object));
    record->thread->Run();
    std::lock_guard<std::mutex> guard(record->completion->mutex);
    record->completion->done = true;
    record->completion->finished.notify_all();
    return nullptr;
}

bool Thread::Start()
{
    if (m_state->created)
        return true;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, m_stackSize);
    auto completion = std::make_shared<Completion>();
    auto* record = new StartRecord{this, completion};
    // Marked created before the thread exists, so that the new thread's first Lock already
    // takes the lock (its reads happen after pthread_create); undone when creation fails.
    m_state->completion = completion;
    m_state->created = true;
    const int result = pthread_create(&m_state->handle, &attributes, &Thread::ThreadProc, record);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        m_state->created = false;
        m_state->completion.reset();
        delete record;
        ORV_WARNING(kModule) << "unable to create thread, error " << result;
        return false;
    }
    return true;
}

bool Thread::RequestStop()
{
    m_stopEvent->Set();
    m_stop.store(1);
    return true;
}

bool Thread::Join()
{
    if (!m_state->created)
        return true;
    std::unique_lock<std::mutex> guard(m_state->completion->mutex);
    m_state->completion->finished.wait(guard, [&] { return m_state->completion->done; });
    return true;
}

bool Thread::WaitForExit(uint32_t milliseconds)
{
    if (!m_state->created)
        return true;
    std::unique_lock<std::mutex> guard(m_state->completion->mutex);
    return m_state->completion->finished.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                                  [&] { return m_state->completion->done; });
}

bool Thread::Lock()
{
    if (!m_state->created)
        return true;
    m_state->lock.lock();
    std::lock_guard<std::mutex> guard(m_state->ownerMutex);
    m_state->owner = std::this_thread::get_id();
    ++m_state->depth;
    return true;
}

bool Thread::TryLock()
{
    if (!m_state->created)
        return true;
    if (!m_state->lock.try_lock())
        return false;
    std::lock_guard<std::mutex> guard(m_state->ownerMutex);
    m_state->owner = std::this_thread::get_id();
    ++m_state->depth;
    return true;
}

bool Thread::Unlock()
{
    if (!m_state->created)
        return true;
    {
        std::lock_guard<std::mutex> guard(m_state->ownerMutex);
        if (m_state->depth == 0 || m_state->owner != std::this_thread::get_id())
            return true;
        if (--m_state->depth == 0)
            m_state->owner = std::thread::id();
    }
    m_state->lock.unlock();
    return true;
}

// --- Event -------------------------------------------------------------------------

struct Event::State {
    std::mutex mutex;
    std::condition_variable signalled;
    bool manualReset = false;
    bool set = false;
};

Event::Event(bool manualReset) : m_state(std::make_unique<State>())
{
    m_state->manualReset = manualReset;
}

Event::~Event()
{
    Close();
}

void Event::Close()
{
    m_state.reset();
}

bool Event::Set()
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->set = true;
    if (m_state->manualReset)
        m_state->signalled.notify_all();
    else
        m_state->signalled.notify_one();
    return true;
}

void Event::Reset()
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->set = false;
}

bool Event::Wait(bool waitForever)
{
    if (!m_state)
        return false;
    std::unique_lock<std::mutex> guard(m_state->mutex);
    if (waitForever)
        m_state->signalled.wait(guard, [&] { return m_state->set; });
    if (!m_state->set)
        return false;
    if (!m_state->manualReset)
        m_state->set = false;
    return true;
}

bool Event::WaitFor(uint32_t milliseconds)
{
    if (!m_state)
        return false;
    std::unique_lock<std::mutex> guard(m_state->mutex);
    if (!m_state->signalled.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return m_state->set; }))
        return false;
    if (!m_state->manualReset)
        m_state->set = false;
    return true;
}

} // namespace Orvane::Core

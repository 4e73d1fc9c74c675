#include "FXBase/Application/CommsThread.h"

#include "FXBase/Application/CommsManager.h"

#include <chrono>
#include <thread>

namespace Orvane::FXBase {

bool CommsThread::TryLock(uint32_t attempts)
{
    if (IsStopRequested())
        return false;
    for (uint32_t attempt = 0; attempt < attempts; ++attempt) {
        if (Thread::TryLock())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (IsStopRequested())
            return false;
    }
    return false;
}

void CommsThread::Run()
{
    if (!m_manager || !m_manager->StartServer(m_ownerWindow))
        return;
    while (!IsStopRequested()) {
        m_manager->ThreadPoll();
        // The 10 ms pause ends early when stop is requested.
        GetStopEvent().WaitFor(10);
    }
}

} // namespace Orvane::FXBase

#include "video/MTVideoPrefetcher.h"

namespace Orvane::Core {

class MTStreamPrefetcher::Worker final : public Thread {
public:
    explicit Worker(Event& wake) : m_wake(wake) {}
    ~Worker() override = default;

protected:
    void Run() override
    {
        // Nothing is ever requested: wait to be woken, and leave when asked to stop.
        while (m_stop.load() == 0)
            m_wake.Wait(true);
    }

private:
    Event& m_wake;
};

MTStreamPrefetcher::MTStreamPrefetcher() = default;

MTStreamPrefetcher::~MTStreamPrefetcher()
{
    if (m_worker) {
        m_worker->RequestStop();
        m_wake.Set();
        m_worker->Join();
    }
}

bool MTStreamPrefetcher::StartWorkers()
{
    if (!m_worker)
        m_worker = std::make_unique<Worker>(m_wake);
    m_running = m_worker->Start();
    return m_running;
}

size_t MTStreamPrefetcher::GetPendingRequestCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests.size();
}

} // namespace Orvane::Core

namespace Orvane::D3D11 {

MTVideoPrefetcher::~MTVideoPrefetcher() = default;

} // namespace Orvane::D3D11

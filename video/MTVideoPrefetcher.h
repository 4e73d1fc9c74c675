#pragma once
// The video frame prefetcher: a stream prefetcher whose worker waits for read requests. The
// player queues none, so the worker sleeps until it is stopped.
#include "Core/System/Thread.h"
#include "d3d11/RenderDeviceServices.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace Orvane::Core {

class MTStreamPrefetcher {
public:
    // Empty frame cache and request list.
    MTStreamPrefetcher();
    // Stops and joins the worker.
    virtual ~MTStreamPrefetcher();
    MTStreamPrefetcher(const MTStreamPrefetcher&) = delete;
    MTStreamPrefetcher& operator=(const MTStreamPrefetcher&) = delete;

    // Starts the worker thread (once).
    bool StartWorkers();
    bool IsRunning() const { return m_running; }
    size_t GetPendingRequestCount();

private:
    class Worker;
    std::mutex m_lock; // guards the request list
    std::deque<uint64_t> m_requests;
    Event m_wake{false};
    std::unique_ptr<Worker> m_worker;
    bool m_running = false;
};

} // namespace Orvane::Core

namespace Orvane::D3D11 {

class MTVideoPrefetcher : public Core::MTStreamPrefetcher, public DeviceService {
public:
    MTVideoPrefetcher() = default;
    ~MTVideoPrefetcher() override;
    void Start() override { StartWorkers(); }
};

} // namespace Orvane::D3D11

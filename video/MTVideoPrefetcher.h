#pragma once
// The video frame prefetcher: a cache of decoded frames shared by every video of the device.
// Callers request frames (PrefetchFrames); the worker reads and decodes them into CPU pixels;
// GetFrame, on the main thread, uploads a decoded frame into its slot's texture and answers
// the slot. Slots hold frames of any stream; the least recently used free slot is reused.
#include "Core/System/Thread.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/VideoReaderServices.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Orvane::Core {

class MTStreamPrefetcher : public D3D11::BaseVideoFramePrefetcher {
public:
    static constexpr uint32_t kSlotCount = 16;

    // Empty frame cache and request list.
    MTStreamPrefetcher();
    // Stops and joins the worker, then frees the cached frames.
    ~MTStreamPrefetcher() override;
    MTStreamPrefetcher(const MTStreamPrefetcher&) = delete;
    MTStreamPrefetcher& operator=(const MTStreamPrefetcher&) = delete;

    // Starts the worker thread (once).
    bool StartWorkers();
    bool IsRunning() const { return m_running; }
    size_t GetPendingRequestCount();

    // Requests the frames not yet cached or requested. While every slot is busy the rest of
    // the request is dropped (the frames are asked for again later).
    void PrefetchFrames(D3D11::BaseVideoPrefetchStream* stream, uint32_t first, uint32_t count,
                        double intervalSeconds) override;
    // Main thread (it may upload the frame's texture). -1 when the frame is not cached (and
    // not waited for), failed to decode, or the worker is not running.
    int32_t GetFrame(D3D11::BaseVideoPrefetchStream* stream, uint32_t frame, bool wait) override;
    const D3D11::PrefetchedFrame* GetSlotFrame(int32_t slot) const override;
    void RemoveStream(D3D11::BaseVideoPrefetchStream* stream) override;

private:
    enum class SlotState { kEmpty, kRequested, kDecoding, kDecoded, kFailed };
    struct Slot {
        D3D11::BaseVideoPrefetchStream* stream = nullptr;
        uint32_t frame = 0;
        SlotState state = SlotState::kEmpty;
        std::vector<uint8_t> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        bool uploaded = false;
        uint64_t lastUse = 0;
        D3D11::PrefetchedFrame record;
    };
    class Worker;

    // Under the lock: the slot of the frame, or -1.
    int32_t FindSlot(const D3D11::BaseVideoPrefetchStream* stream, uint32_t frame) const;
    // Under the lock: claims a slot for the frame and queues it; -1 when every slot is busy.
    int32_t RequestLocked(D3D11::BaseVideoPrefetchStream* stream, uint32_t frame);
    // Worker: decodes queued frames until stopped.
    void WorkerLoop(std::atomic<int32_t>& stop);
    static void ReleaseTexture(Slot& slot);

    mutable std::mutex m_lock; // guards the slots and the request list
    std::condition_variable m_changed;
    std::deque<int32_t> m_requests;
    Slot m_slots[kSlotCount];
    uint64_t m_useCounter = 0;
    bool m_stopping = false;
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

#include "video/MTVideoPrefetcher.h"

#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"

namespace Orvane::Core {

class MTStreamPrefetcher::Worker final : public Thread {
public:
    explicit Worker(MTStreamPrefetcher& owner) : m_owner(owner) {}
    ~Worker() override = default;

protected:
    void Run() override { m_owner.WorkerLoop(m_stop); }

private:
    MTStreamPrefetcher& m_owner;
};

MTStreamPrefetcher::MTStreamPrefetcher() = default;

MTStreamPrefetcher::~MTStreamPrefetcher()
{
    if (m_worker) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stopping = true;
        }
        m_worker->RequestStop();
        m_changed.notify_all();
        m_worker->Join();
    }
    for (Slot& slot : m_slots)
        ReleaseTexture(slot);
}

bool MTStreamPrefetcher::StartWorkers()
{
    if (!m_worker)
        m_worker = std::make_unique<Worker>(*this);
    m_running = m_worker->Start();
    return m_running;
}

size_t MTStreamPrefetcher::GetPendingRequestCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests.size();
}

void MTStreamPrefetcher::ReleaseTexture(Slot& slot)
{
    if (slot.record.texture) {
        slot.record.texture->Release();
        slot.record.texture = nullptr;
    }
}

int32_t MTStreamPrefetcher::FindSlot(const D3D11::BaseVideoPrefetchStream* stream, uint32_t frame) const
{
    for (uint32_t i = 0; i < kSlotCount; ++i)
        if (m_slots[i].state != SlotState::kEmpty && m_slots[i].stream == stream && m_slots[i].frame == frame)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t MTStreamPrefetcher::RequestLocked(D3D11::BaseVideoPrefetchStream* stream, uint32_t frame)
{
    // An empty slot first, else the least recently used settled one.
    int32_t chosen = -1;
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        const Slot& slot = m_slots[i];
        if (slot.state == SlotState::kEmpty) {
            chosen = static_cast<int32_t>(i);
            break;
        }
        const bool settled = slot.state == SlotState::kDecoded || slot.state == SlotState::kFailed;
        if (settled && (chosen < 0 || slot.lastUse < m_slots[chosen].lastUse))
            chosen = static_cast<int32_t>(i);
    }
    if (chosen < 0)
        return -1;
    Slot& slot = m_slots[chosen];
    // The texture stays with the slot until a main-thread call releases it: the worker never
    // touches GPU objects.
    slot.stream = stream;
    slot.frame = frame;
    slot.state = SlotState::kRequested;
    slot.pixels.clear();
    slot.uploaded = false;
    slot.lastUse = ++m_useCounter;
    m_requests.push_back(chosen);
    return chosen;
}

void MTStreamPrefetcher::PrefetchFrames(D3D11::BaseVideoPrefetchStream* stream, uint32_t first, uint32_t count,
                                        double /*intervalSeconds*/)
{
    if (!stream || stream->GetFrameCount() == 0)
        return;
    const uint32_t frames = stream->GetFrameCount();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (uint32_t i = 0; i < count && i < frames; ++i) {
            const uint32_t frame = static_cast<uint32_t>((uint64_t(first) + i) % frames);
            const int32_t found = FindSlot(stream, frame);
            if (found >= 0) {
                m_slots[found].lastUse = ++m_useCounter;
                continue;
            }
            if (RequestLocked(stream, frame) < 0)
                break;
        }
    }
    m_changed.notify_all();
}

int32_t MTStreamPrefetcher::GetFrame(D3D11::BaseVideoPrefetchStream* stream, uint32_t frame, bool wait)
{
    if (!stream || stream->GetFrameCount() == 0)
        return -1;
    frame %= stream->GetFrameCount();
    std::unique_lock<std::mutex> lock(m_lock);
    int32_t index = FindSlot(stream, frame);
    if (index < 0) {
        if (!wait || !m_running)
            return -1;
        index = RequestLocked(stream, frame);
        if (index < 0)
            return -1;
        m_changed.notify_all();
    }
    Slot& slot = m_slots[index];
    if (slot.state == SlotState::kRequested || slot.state == SlotState::kDecoding) {
        if (!wait || !m_running)
            return -1;
        m_changed.wait(lock, [&] {
            return m_stopping || slot.stream != stream || slot.frame != frame ||
                   (slot.state != SlotState::kRequested && slot.state != SlotState::kDecoding);
        });
        if (slot.stream != stream || slot.frame != frame || slot.state != SlotState::kDecoded)
            return -1;
    }
    if (slot.state != SlotState::kDecoded)
        return -1;
    slot.lastUse = ++m_useCounter;
    if (!slot.uploaded) {
        ReleaseTexture(slot);
        auto* texture = new D3D11::Texture();
        if (!texture->Create(slot.width, slot.height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, slot.pixels.data(),
                             slot.width * 4, 0, false, 0)) {
            texture->Release();
            slot.state = SlotState::kFailed;
            return -1;
        }
        slot.record = D3D11::PrefetchedFrame();
        slot.record.texture = texture;
        slot.record.width = static_cast<int32_t>(slot.width);
        slot.record.height = static_cast<int32_t>(slot.height);
        slot.uploaded = true;
        // The texture holds the frame now.
        std::vector<uint8_t>().swap(slot.pixels);
    }
    return index;
}

const D3D11::PrefetchedFrame* MTStreamPrefetcher::GetSlotFrame(int32_t slot) const
{
    if (slot < 0 || slot >= static_cast<int32_t>(kSlotCount))
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    const Slot& entry = m_slots[slot];
    return entry.state == SlotState::kDecoded && entry.uploaded ? &entry.record : nullptr;
}

void MTStreamPrefetcher::RemoveStream(D3D11::BaseVideoPrefetchStream* stream)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The worker may be decoding a frame of the stream: wait until it is done with it.
    m_changed.wait(lock, [&] {
        for (const Slot& slot : m_slots)
            if (slot.stream == stream && slot.state == SlotState::kDecoding)
                return false;
        return true;
    });
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        Slot& slot = m_slots[i];
        if (slot.stream != stream)
            continue;
        ReleaseTexture(slot);
        slot = Slot();
    }
    std::deque<int32_t> kept;
    for (int32_t request : m_requests)
        if (m_slots[request].stream != nullptr)
            kept.push_back(request);
    m_requests.swap(kept);
}

void MTStreamPrefetcher::WorkerLoop(std::atomic<int32_t>& stop)
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (stop.load() == 0 && !m_stopping) {
        if (m_requests.empty()) {
            m_changed.wait(lock, [&] { return m_stopping || !m_requests.empty(); });
            continue;
        }
        const int32_t index = m_requests.front();
        m_requests.pop_front();
        Slot& slot = m_slots[index];
        if (slot.state != SlotState::kRequested || !slot.stream)
            continue;
        slot.state = SlotState::kDecoding;
        D3D11::BaseVideoPrefetchStream* stream = slot.stream;
        const uint32_t frame = slot.frame;
        lock.unlock();
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
        const bool decoded = stream->DecodeFrame(frame, pixels, width, height);
        lock.lock();
        // While decoding the slot is neither reused nor removed.
        slot.pixels = std::move(pixels);
        slot.width = width;
        slot.height = height;
        slot.state = decoded ? SlotState::kDecoded : SlotState::kFailed;
        m_changed.notify_all();
    }
}

} // namespace Orvane::Core

namespace Orvane::D3D11 {

MTVideoPrefetcher::~MTVideoPrefetcher() = default;

} // namespace Orvane::D3D11

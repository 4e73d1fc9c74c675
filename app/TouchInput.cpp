#include "app/TouchInput.h"

#include "platform/window/NativeWindow.h"

namespace Orvane::FXApplication {

namespace {
// A lifted or unused slot goes to a new point only after this long without reports.
constexpr double kStaleSeconds = 1.0;
} // namespace

TouchInput::TouchInput() : m_timer(true) {}

TouchInput::~TouchInput() = default;

uint32_t TouchInput::FindSlot(int32_t id)
{
    for (uint32_t i = 0; i < kNumSlots; ++i)
        if (m_slots[i].m_id == id)
            return i;

    auto take = [this, id](uint32_t index) {
        m_slots[index].m_id = id;
        m_slots[index].m_duration = 0.0;
        return index;
    };
    for (uint32_t i = 0; i < kNumSlots; ++i) {
        const Slot& slot = m_slots[i];
        const bool free = slot.m_id == -1 || (slot.m_x < 0 && slot.m_y < 0);
        if (free && slot.m_reportAge > kStaleSeconds)
            return take(i);
    }
    for (uint32_t i = 0; i < kNumSlots; ++i)
        if (m_slots[i].m_id == -1)
            return take(i);
    uint32_t oldest = 0;
    for (uint32_t i = 1; i < kNumSlots; ++i)
        if (m_slots[i].m_reportAge > m_slots[oldest].m_reportAge)
            oldest = i;
    return take(oldest);
}

bool TouchInput::HandleMessage(Platform::WindowHandle window, uint64_t pointCount, Platform::HTOUCHINPUT handle)
{
    const uint32_t count = static_cast<uint32_t>(pointCount & 0xFFFFu);
    if (count == 0)
        return false;

    m_timer.Tick();
    const double delta = m_timer.GetDeltaTime();
    for (Slot& slot : m_slots)
        slot.m_reportAge += delta;

    if (m_inputs.GetCapacity() < count)
        m_inputs.Reserve(count);
    Platform::Rect client;
    if (!Platform::GetClientRect(window, &client))
        client = Platform::Rect{};
    Platform::TOUCHINPUT* inputs = m_inputs.GetBuffer();
    constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(Platform::TOUCHINPUT));
    if (!inputs || !Platform::GetTouchInputInfo(handle, count, inputs, kRecordSize)) {
        // The handle is closed on this path too, or each such message would keep one open.
        Platform::CloseTouchInputHandle(handle);
        return false;
    }

    for (uint32_t i = 0; i < count; ++i) {
        const Platform::TOUCHINPUT& input = inputs[i];
        if (input.dwID == 0)
            continue;
        Slot& slot = m_slots[FindSlot(static_cast<int32_t>(input.dwID))];
        Platform::Point point{input.x / 100, input.y / 100};
        Platform::ScreenToClient(window, &point);
        slot.m_reportAge = 0.0;
        if (input.dwFlags & Platform::TOUCHEVENTF_UP) {
            slot.m_x = -1;
            slot.m_y = -1;
            continue;
        }
        slot.m_x = point.x;
        slot.m_y = point.y;
        slot.m_duration += delta;
        // A window without a client area keeps the fractions at 0.
        slot.m_nx = client.Width() > 0 ? static_cast<float>(point.x) / static_cast<float>(client.Width()) : 0.0f;
        slot.m_ny = client.Height() > 0 ? static_cast<float>(point.y) / static_cast<float>(client.Height()) : 0.0f;
    }
    Platform::CloseTouchInputHandle(handle);
    return true;
}

} // namespace Orvane::FXApplication

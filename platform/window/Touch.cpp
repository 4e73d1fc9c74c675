#include "platform/window/Touch.h"

#include "platform/window/NativeWindow.h"

#include <map>
#include <vector>

namespace Orvane::Platform {

namespace {

// Handles of messages that were never dispatched are not closed by anyone; the oldest go
// once this many are open.
constexpr size_t kMaxOpenHandles = 4096;

struct HandleTable {
    std::map<HTOUCHINPUT, std::vector<TOUCHINPUT>> open;
    HTOUCHINPUT next = 1;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

} // namespace

HTOUCHINPUT CreateTouchInputHandle(const TOUCHINPUT* inputs, uint32_t count)
{
    HandleTable& table = Table();
    while (table.open.size() >= kMaxOpenHandles)
        table.open.erase(table.open.begin());
    const HTOUCHINPUT handle = table.next++;
    table.open[handle] = inputs ? std::vector<TOUCHINPUT>(inputs, inputs + count) : std::vector<TOUCHINPUT>();
    return handle;
}

bool GetTouchInputInfo(HTOUCHINPUT handle, uint32_t count, TOUCHINPUT* inputs, int32_t size)
{
    if (!inputs || count == 0 || size != static_cast<int32_t>(sizeof(TOUCHINPUT)))
        return false;
    const auto found = Table().open.find(handle);
    if (found == Table().open.end())
        return false;
    // A message that claims more points than its handle holds is malformed.
    const std::vector<TOUCHINPUT>& points = found->second;
    if (count > points.size())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        inputs[i] = points[i];
    return true;
}

bool CloseTouchInputHandle(HTOUCHINPUT handle)
{
    return Table().open.erase(handle) != 0;
}

uint32_t GetOpenTouchInputHandleCount()
{
    return static_cast<uint32_t>(Table().open.size());
}

bool RegisterTouchWindow(WindowHandle window, uint32_t)
{
    return IsWindow(window);
}

} // namespace Orvane::Platform

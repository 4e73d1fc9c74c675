#pragma once
// The device-neutral part of a presentation surface bound to one output window.
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {

class Window;

class BaseSwapChain : public RefCounter {
public:
    BaseSwapChain() = default;
    ~BaseSwapChain() override;

    // The base does nothing.
    virtual void Resize(uint32_t width, uint32_t height);
    // The base presents nothing and answers true.
    virtual bool Present(int32_t syncInterval);

    Window* GetWindow() const { return m_window; }
    bool IsSecondary() const { return m_secondary != 0; }

    // The output window presented into (not owned).
    Window* m_window = nullptr;
    // 1 for swap chains made for extra windows; the main frame cycle skips them.
    int32_t m_secondary = 0;
};

} // namespace Orvane::Core

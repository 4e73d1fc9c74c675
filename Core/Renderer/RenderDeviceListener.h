#pragma once
// The contract between the render device and every object that holds device memory: the
// device tells its listeners when it is lost and when it has been reset, tells registered
// shaders when a frame ends, and asks each how much device memory it holds.
#include <cstdint>

namespace Orvane::Core {

class RenderDeviceListener {
public:
    virtual ~RenderDeviceListener() = default;

    // Release everything that depends on the device; false when that failed.
    virtual bool OnLostDevice() = 0;
    // Rebuild what OnLostDevice released; false when that failed.
    virtual bool OnResetDevice() = 0;
    // End of a frame (told to objects registered as shaders).
    virtual void OnEndFrame() {}
    // Bytes of device memory held.
    virtual uint64_t GetMemorySize() const { return 0; }
};

} // namespace Orvane::Core

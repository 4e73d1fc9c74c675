#pragma once
// Intrusive reference counting for every object of the GPU layer. Objects are made with
// one reference; Release answers the count left and deletes the object at zero.
#include <atomic>
#include <cstdint>

namespace Orvane::Gpu {

class Device;

class Object {
public:
    uint32_t AddRef();
    uint32_t Release();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

protected:
    Object() = default;
    virtual ~Object();

private:
    std::atomic<uint32_t> m_refCount{1};
};

// An object made by a device. It holds a reference to its device, so the device (and the
// GL objects it owns) outlives all of its children.
class DeviceChild : public Object {
public:
    // Adds a reference to the device.
    void GetDevice(Device** device) const;
    Device* GetDeviceNoRef() const { return m_device; }

    // Label shown by GL debuggers and in GL debug messages.
    virtual void SetDebugName(const char* name);

protected:
    explicit DeviceChild(Device* device);
    ~DeviceChild() override;

private:
    Device* m_device;
};

// Releases a pointer to an object and clears it.
template <typename T>
inline void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace Orvane::Gpu

#include "platform/gpu/Object.h"

#include "platform/gpu/Device.h"

namespace Orvane::Gpu {

Object::~Object() = default;

uint32_t Object::AddRef()
{
    return ++m_refCount;
}

uint32_t Object::Release()
{
    const uint32_t left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}

DeviceChild::DeviceChild(Device* device) : m_device(device)
{
    if (m_device)
        m_device->AddRef();
}

DeviceChild::~DeviceChild()
{
    if (m_device)
        m_device->Release();
}

void DeviceChild::GetDevice(Device** device) const
{
    if (!device)
        return;
    *device = m_device;
    if (m_device)
        m_device->AddRef();
}

void DeviceChild::SetDebugName(const char*)
{
}

} // namespace Orvane::Gpu

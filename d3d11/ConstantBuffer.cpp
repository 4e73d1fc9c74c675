#include "d3d11/ConstantBuffer.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\ConstantBuffer";
}

ConstantBuffer::ConstantBuffer()
{
    RenderDevice::Register(this);
}

ConstantBuffer::~ConstantBuffer()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_buffer);
}

bool ConstantBuffer::Create(int32_t size)
{
    if (m_buffer) {
        ORV_FAIL(kModule) << "ConstantBuffer.Create: already created";
        return false;
    }
    if (size % 16 != 0)
        ORV_LOG(1, kModule) << "Warning : constant buffer size not 16 byte aligned";
    const int32_t bytes = (size & ~15) + 16;
    Gpu::Device* device = RenderDevice::CurrentDevice();
    Gpu::BufferDesc desc;
    desc.ByteWidth = static_cast<uint32_t>(bytes);
    desc.Usage = Gpu::USAGE_DYNAMIC;
    desc.BindFlags = Gpu::BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_WRITE;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    if (bytes <= 0 || !device || Gpu::Failed(device->CreateBuffer(desc, nullptr, &m_buffer)) || !m_buffer) {
        ORV_FAIL(kModule) << "ConstantBuffer.Create: unable to create ConstantBuffer";
        return false;
    }
    m_buffer->GetDesc(&m_desc);
    m_size = bytes;
    return true;
}

void* ConstantBuffer::Lock()
{
    if (!m_buffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_buffer != 0") << "ConstantBuffer.Lock: invalid ConstantBuffer";
        return nullptr;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    Gpu::MappedSubresource mapped;
    if (context && Gpu::Succeeded(context->Map(m_buffer, 0, Gpu::MAP_WRITE_DISCARD, 0, &mapped)))
        return mapped.pData;
    ORV_FAIL(kModule) << "ConstantBuffer.Lock: unable to lock ConstantBuffer";
    return nullptr;
}

void ConstantBuffer::Unlock()
{
    if (!m_buffer) {
        ORV_FAIL(kModule) << "ConstantBuffer.Unlock: invalid ConstantBuffer";
        return;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->Unmap(m_buffer, 0);
}

} // namespace Orvane::D3D11

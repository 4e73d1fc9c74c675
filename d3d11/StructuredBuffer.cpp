#include "d3d11/StructuredBuffer.h"

#include "Core/System/Log.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\StructuredBuffer";
// The largest byte size a buffer description can carry.
constexpr uint64_t kMaxBufferBytes = 0xFFFFFFFFull;
} // namespace

StructuredBuffer::StructuredBuffer()
{
    RenderDevice::Register(this);
}

StructuredBuffer::~StructuredBuffer()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_shaderView);
    Gpu::SafeRelease(m_buffer);
    if (m_counterCopy) {
        m_counterCopy->Release();
        m_counterCopy = nullptr;
    }
    if (m_debugCopy) {
        m_debugCopy->Release();
        m_debugCopy = nullptr;
    }
}

uint64_t StructuredBuffer::GetMemorySize() const
{
    return static_cast<uint64_t>(m_count) * m_stride;
}

bool StructuredBuffer::Create(uint32_t count, uint32_t stride, bool dynamic, bool unorderedAccess, const void* data)
{
    if (Exists()) {
        ORV_FAIL(kModule) << "StructuredBuffer.Create: already created";
        return false;
    }
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (!device || device->GetDeviceRemovedReason() != Gpu::S_OK)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(count) * stride;
    if (bytes == 0) {
        ORV_FAIL(kModule) << "StructuredBuffer.Create: 0-element buffer.";
        return false;
    }
    Gpu::BufferDesc desc;
    desc.ByteWidth = static_cast<uint32_t>(bytes);
    desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | (unorderedAccess ? Gpu::BIND_UNORDERED_ACCESS : 0u);
    desc.CPUAccessFlags = dynamic ? Gpu::CPU_ACCESS_WRITE : 0u;
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = stride;
    Gpu::SubresourceData record;
    record.pSysMem = data;
    if (bytes > kMaxBufferBytes ||
        Gpu::Failed(device->CreateBuffer(desc, data ? &record : nullptr, &m_buffer)) || !m_buffer) {
        ORV_FAIL(kModule) << "StructuredBuffer.Create: unable to create StructuredBuffer";
        return false;
    }
    if (unorderedAccess)
        device->CreateUnorderedAccessView(m_buffer, nullptr, &m_unorderedAccessView);
    device->CreateShaderResourceView(m_buffer, nullptr, &m_shaderView);
    m_buffer->GetDesc(&m_desc);
    m_count = count;
    m_stride = stride;
    m_append = false;
    return true;
}

bool StructuredBuffer::CreateAppendCounterBuffer(uint32_t count, uint32_t stride, bool counter)
{
    if (Exists()) {
        ORV_FAIL(kModule) << "StructuredBuffer.CreateAppendCounterBuffer: already created";
        return false;
    }
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (!device || device->GetDeviceRemovedReason() != Gpu::S_OK)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(count) * stride;
    if (bytes == 0) {
        ORV_FAIL(kModule) << "StructuredBuffer.CreateAppendCounterBuffer: 0-element buffer.";
        return false;
    }
    Gpu::BufferDesc desc;
    desc.ByteWidth = static_cast<uint32_t>(bytes);
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = stride;
    bool made = bytes <= kMaxBufferBytes && Gpu::Succeeded(device->CreateBuffer(desc, nullptr, &m_buffer)) && m_buffer;
    if (made) {
        Gpu::UnorderedAccessViewDesc viewDesc;
        viewDesc.Format = Gpu::FORMAT_UNKNOWN;
        viewDesc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
        viewDesc.Buffer.FirstElement = 0;
        viewDesc.Buffer.NumElements = count;
        viewDesc.Buffer.Flags = counter ? Gpu::BUFFER_UAV_FLAG_COUNTER : Gpu::BUFFER_UAV_FLAG_APPEND;
        made = Gpu::Succeeded(device->CreateUnorderedAccessView(m_buffer, &viewDesc, &m_unorderedAccessView));
    }
    if (!made) {
        ORV_FAIL(kModule) << "StructuredBuffer.CreateAppendCounterBuffer: unable to create StructuredBuffer";
        return false;
    }
    device->CreateShaderResourceView(m_buffer, nullptr, &m_shaderView);
    m_buffer->GetDesc(&m_desc);
    m_count = count;
    m_stride = stride;
    m_append = !counter;
    m_counter = counter;
    return true;
}

bool StructuredBuffer::CreateStaging(uint32_t count, uint32_t stride)
{
    if (Exists()) {
        ORV_FAIL(kModule) << "StructuredBuffer.CreateStaging: already created";
        return false;
    }
    Gpu::Device* device = RenderDevice::CurrentDevice();
    const uint64_t bytes = static_cast<uint64_t>(count) * stride;
    Gpu::BufferDesc desc;
    desc.ByteWidth = static_cast<uint32_t>(bytes);
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE;
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = stride;
    if (!device || bytes > kMaxBufferBytes || Gpu::Failed(device->CreateBuffer(desc, nullptr, &m_buffer)) ||
        !m_buffer) {
        ORV_FAIL(kModule) << "StructuredBuffer.CreateStaging: unable to create StructuredBuffer";
        return false;
    }
    m_buffer->GetDesc(&m_desc);
    m_count = count;
    m_stride = stride;
    return true;
}

// ---- counters ----------------------------------------------------------------------------

void StructuredBuffer::CopyCounterTo(StructuredBuffer* target)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_unorderedAccessView || !target || !context)
        return;
    if (!target->m_counterCopy) {
        target->m_counterCopy = new RawBuffer();
        target->m_counterCopy->Create(target->m_count * target->m_stride, true, false);
        // The copy lives and goes with its buffer.
        RenderDevice::Unregister(target->m_counterCopy);
    }
    if (!target->m_counterCopy->GetBuffer() || !target->m_buffer)
        return;
    context->CopyStructureCount(target->m_counterCopy->GetBuffer(), 0, m_unorderedAccessView);
    context->CopyResource(target->m_buffer, target->m_counterCopy->GetBuffer());
}

void StructuredBuffer::CopyCounterToRawBuffer(RawBuffer* raw)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (m_unorderedAccessView && raw && raw->GetBuffer() && context)
        context->CopyStructureCount(raw->GetBuffer(), 0, m_unorderedAccessView);
}

void StructuredBuffer::ResetCounter()
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_unorderedAccessView || !context)
        return;
    const uint32_t zero = 0;
    context->CSSetUnorderedAccessViews(0, 1, &m_unorderedAccessView, &zero);
    Gpu::UnorderedAccessView* none = nullptr;
    context->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
}

void StructuredBuffer::ClearUAV(uint32_t value)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_unorderedAccessView || !context)
        return;
    const uint32_t values[4] = {value, value, value, value};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
}

// ---- CPU access --------------------------------------------------------------------------

void* StructuredBuffer::Lock(bool wait)
{
    if (!m_buffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_buffer != 0") << "StructuredBuffer.Lock: invalid StructuredBuffer";
        return nullptr;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    const uint32_t type = m_desc.Usage == Gpu::USAGE_DYNAMIC ? Gpu::MAP_WRITE_DISCARD : Gpu::MAP_WRITE;
    Gpu::MappedSubresource mapped;
    if (context &&
        Gpu::Succeeded(context->Map(m_buffer, 0, type, wait ? 0u : uint32_t(Gpu::MAP_FLAG_DO_NOT_WAIT), &mapped)))
        return mapped.pData;
    if (wait)
        ORV_FAIL(kModule) << "StructuredBuffer.Lock: unable to lock StructuredBuffer";
    return nullptr;
}

void* StructuredBuffer::LockRead(bool wait)
{
    if (!m_buffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_buffer != 0") << "StructuredBuffer.LockRead: invalid StructuredBuffer";
        return nullptr;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    Gpu::MappedSubresource mapped;
    if (context && Gpu::Succeeded(context->Map(m_buffer, 0, Gpu::MAP_READ,
                                               wait ? 0u : uint32_t(Gpu::MAP_FLAG_DO_NOT_WAIT), &mapped)))
        return mapped.pData;
    if (wait)
        ORV_FAIL(kModule) << "StructuredBuffer.LockRead: unable to lock StructuredBuffer";
    return nullptr;
}

void StructuredBuffer::Unlock()
{
    if (!m_buffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_buffer != 0") << "StructuredBuffer.Unlock: invalid StructuredBuffer";
        return;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->Unmap(m_buffer, 0);
}

void StructuredBuffer::UploadData(const void* data)
{
    if (!m_buffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_buffer != 0") << "";
        return;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->UpdateSubresource(m_buffer, 0, nullptr, data, m_desc.ByteWidth, m_desc.ByteWidth);
}

void* StructuredBuffer::LockDebugBuffer()
{
    ORV_LOG(1, kModule) << "StructuredBuffer: LockDebugBuffer";
    if (!m_debugCopy) {
        m_debugCopy = new StructuredBuffer();
        m_debugCopy->CreateStaging(m_count, m_stride);
        // The copy lives and goes with its buffer.
        RenderDevice::Unregister(m_debugCopy);
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (context && m_buffer && m_debugCopy->m_buffer)
        context->CopyResource(m_debugCopy->m_buffer, m_buffer);
    return m_debugCopy->LockRead(true);
}

} // namespace Orvane::D3D11

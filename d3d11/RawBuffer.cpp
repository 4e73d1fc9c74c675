#include "d3d11/RawBuffer.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\RawBuffer";
}

RawBuffer::RawBuffer()
{
    RenderDevice::Register(this);
}

RawBuffer::~RawBuffer()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_shaderView);
    Gpu::SafeRelease(m_buffer);
    if (m_debugCopy) {
        m_debugCopy->Release();
        m_debugCopy = nullptr;
    }
}

bool RawBuffer::Create(uint32_t size, bool unorderedAccess, bool dynamic)
{
    if (m_buffer || m_unorderedAccessView || m_shaderView) {
        ORV_FAIL(kModule) << "RawBuffer.Create: already created";
        return false;
    }
    if (size % 4 != 0) {
        ORV_LOG(1, kModule) << "RawBuffer.Create: Size not multiple of 4.";
        size = size + 4 - size % 4;
    }
    Gpu::Device* device = RenderDevice::CurrentDevice();
    Gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | (unorderedAccess ? Gpu::BIND_UNORDERED_ACCESS : 0u);
    desc.CPUAccessFlags = dynamic ? Gpu::CPU_ACCESS_WRITE : 0u;
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    desc.StructureByteStride = 0;
    if (!device || Gpu::Failed(device->CreateBuffer(desc, nullptr, &m_buffer)) || !m_buffer) {
        ORV_FAIL(kModule) << "RawBuffer.Create: unable to create RawBuffer";
        return false;
    }
    if (unorderedAccess) {
        Gpu::UnorderedAccessViewDesc viewDesc;
        viewDesc.Format = Gpu::FORMAT_R32_TYPELESS;
        viewDesc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
        viewDesc.Buffer.FirstElement = 0;
        viewDesc.Buffer.NumElements = size / 4;
        viewDesc.Buffer.Flags = Gpu::BUFFER_UAV_FLAG_RAW;
        device->CreateUnorderedAccessView(m_buffer, &viewDesc, &m_unorderedAccessView);
    }
    Gpu::ShaderResourceViewDesc shaderDesc;
    shaderDesc.Format = Gpu::FORMAT_R32_TYPELESS;
    shaderDesc.ViewDimension = Gpu::SRV_DIMENSION_BUFFEREX;
    shaderDesc.BufferEx.FirstElement = 0;
    shaderDesc.BufferEx.NumElements = size / 4;
    shaderDesc.BufferEx.Flags = Gpu::BUFFEREX_SRV_FLAG_RAW;
    device->CreateShaderResourceView(m_buffer, &shaderDesc, &m_shaderView);
    m_buffer->GetDesc(&m_desc);
    m_size = size;
    return true;
}

void RawBuffer::ClearUAV()
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_unorderedAccessView || !context)
        return;
    const uint32_t zero[4] = {0, 0, 0, 0};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, zero);
}

void* RawBuffer::Lock()
{
    if (!m_buffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_buffer != 0") << "RawBuffer.Lock: invalid RawBuffer";
        return nullptr;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    const uint32_t type = m_desc.Usage == Gpu::USAGE_DYNAMIC ? Gpu::MAP_WRITE_DISCARD : Gpu::MAP_WRITE;
    Gpu::MappedSubresource mapped;
    if (context && Gpu::Succeeded(context->Map(m_buffer, 0, type, 0, &mapped)))
        return mapped.pData;
    ORV_FAIL(kModule) << "RawBuffer.Lock: unable to lock RawBuffer";
    return nullptr;
}

void RawBuffer::Unlock()
{
    if (!m_buffer) {
        ORV_FAIL(kModule) << "RawBuffer.Unlock: invalid RawBuffer";
        return;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->Unmap(m_buffer, 0);
}

uint32_t* RawBuffer::LockDebugBuffer()
{
    ORV_LOG(1, kModule) << "RawBuffer: LockDebugBuffer";
    if (!m_debugCopy) {
        m_debugCopy = new StructuredBuffer();
        m_debugCopy->CreateStaging(m_size / 4, 4);
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (context && m_buffer && m_debugCopy->GetBuffer())
        context->CopyResource(m_debugCopy->GetBuffer(), m_buffer);
    return static_cast<uint32_t*>(m_debugCopy->LockRead(true));
}

} // namespace Orvane::D3D11

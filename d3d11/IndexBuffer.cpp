#include "d3d11/IndexBuffer.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <cstring>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\IndexBuffer";
}

IndexBuffer::IndexBuffer()
{
    RenderDevice::Register(this);
}

IndexBuffer::~IndexBuffer()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_shaderView);
    if (m_indexBuffer) {
        const uint32_t numRefs = m_indexBuffer->Release();
        m_indexBuffer = nullptr;
        if (numRefs != 0)
            ORV_LOG_AT(2, kModule, __LINE__, "numRefs == 0") << "IndexBuffer.Destructor: MemLeak";
    }
}

bool IndexBuffer::Create(uint32_t size, bool dynamic, const void* data, bool shaderWritable)
{
    if (m_indexBuffer) {
        ORV_FAIL(kModule) << "IndexBuffer.Create: already created";
        return false;
    }
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (!device)
        return false;
    Gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.StructureByteStride = 0;
    if (shaderWritable) {
        if (size % 4 != 0) {
            ORV_LOG_AT(2, kModule, __LINE__, "0") << "Error: can't create index buffers with UAVs that are not 4 byte aligned";
            return false;
        }
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_INDEX_BUFFER | Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    } else {
        // Neither dynamic nor given data: a DEFAULT buffer, which starts zero-filled.
        desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : (data ? Gpu::USAGE_IMMUTABLE : Gpu::USAGE_DEFAULT);
        desc.BindFlags = Gpu::BIND_INDEX_BUFFER;
        desc.CPUAccessFlags = dynamic ? Gpu::CPU_ACCESS_WRITE : 0u;
        desc.MiscFlags = 0;
    }
    Gpu::SubresourceData record;
    record.pSysMem = data;
    if (Gpu::Failed(device->CreateBuffer(desc, data ? &record : nullptr, &m_indexBuffer)) || !m_indexBuffer) {
        ORV_FAIL(kModule) << "IndexBuffer.Create: unable to create index buffer";
        return false;
    }
    m_indexBuffer->GetDesc(&m_desc);
    m_indexFormat = Gpu::FORMAT_R32_UINT;
    if (!shaderWritable)
        return true;
    Gpu::UnorderedAccessViewDesc uavDesc;
    uavDesc.Format = Gpu::FORMAT_R32_TYPELESS;
    uavDesc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
    uavDesc.Buffer.FirstElement = 0;
    uavDesc.Buffer.NumElements = size / 4;
    uavDesc.Buffer.Flags = Gpu::BUFFER_UAV_FLAG_RAW;
    if (Gpu::Failed(device->CreateUnorderedAccessView(m_indexBuffer, &uavDesc, &m_unorderedAccessView))) {
        ORV_FAIL(kModule) << "IndexBuffer.Create: unable to create IndexBuffer UAV";
        return false;
    }
    Gpu::ShaderResourceViewDesc srvDesc;
    srvDesc.Format = Gpu::FORMAT_R32_TYPELESS;
    srvDesc.ViewDimension = Gpu::SRV_DIMENSION_BUFFEREX;
    srvDesc.BufferEx.FirstElement = 0;
    srvDesc.BufferEx.NumElements = size / 4;
    srvDesc.BufferEx.Flags = Gpu::BUFFEREX_SRV_FLAG_RAW;
    if (Gpu::Failed(device->CreateShaderResourceView(m_indexBuffer, &srvDesc, &m_shaderView))) {
        ORV_FAIL(kModule) << "IndexBuffer.Create: unable to create IndexBuffer SRV";
        return false;
    }
    return true;
}

void* IndexBuffer::Lock()
{
    if (!m_indexBuffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_indexBuffer != 0") << "IndexBuffer.Lock: invalid index buffer";
        return nullptr;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    const uint32_t type = m_desc.Usage == Gpu::USAGE_DYNAMIC ? Gpu::MAP_WRITE_DISCARD : Gpu::MAP_WRITE;
    Gpu::MappedSubresource mapped;
    if (context && Gpu::Succeeded(context->Map(m_indexBuffer, 0, type, 0, &mapped)))
        return mapped.pData;
    ORV_FAIL(kModule) << "IndexBuffer.Lock: unable to lock index buffer";
    return nullptr;
}

void IndexBuffer::Unlock()
{
    if (!m_indexBuffer) {
        ORV_FAIL(kModule) << "IndexBuffer.Unlock: invalid index buffer";
        return;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->Unmap(m_indexBuffer, 0);
}

bool IndexBuffer::UploadData()
{
    if (!m_indexBuffer) {
        ORV_FAIL(kModule) << "IndexBuffer.UploadData: invalid index buffer";
        return false;
    }
    if (!GetData()) {
        ORV_FAIL(kModule) << "no data to set";
        return false;
    }
    void* mapped = Lock();
    if (!mapped)
        return false;
    std::memcpy(mapped, GetData(), m_desc.ByteWidth);
    Unlock();
    return true;
}

bool IndexBuffer::Bind()
{
    if (!m_indexBuffer) {
        ORV_FAIL(kModule) << "IndexBuffer.Bind: invalid index buffer";
        return false;
    }
    if (m_indexFormat != Gpu::FORMAT_R16_UINT && m_indexFormat != Gpu::FORMAT_R32_UINT) {
        ORV_FAIL(kModule) << "IndexBuffer.Bind: invalid index buffer format";
        return false;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->IASetIndexBuffer(m_indexBuffer, m_indexFormat, 0);
    return true;
}

} // namespace Orvane::D3D11

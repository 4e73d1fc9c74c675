#include "d3d11/VertexBuffer.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

#include <cstring>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\VertexBuffer";
}

VertexBuffer::VertexBuffer()
{
    RenderDevice::Register(this);
}

VertexBuffer::~VertexBuffer()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_view);
    if (m_vertexBuffer) {
        const uint32_t numRefs = m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
        if (numRefs != 0)
            ORV_LOG_AT(2, kModule, __LINE__, "numRefs == 0") << "VertexBuffer.Destructor: MemLeak";
    }
}

bool VertexBuffer::Create(uint32_t size, bool dynamic, const void* data)
{
    if (m_vertexBuffer) {
        ORV_FAIL(kModule) << "VertexBuffer.Create: allready created";
        return false;
    }
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (!device)
        return false;
    Gpu::BufferDesc desc;
    desc.ByteWidth = size;
    desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = dynamic ? Gpu::CPU_ACCESS_WRITE : 0u;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    Gpu::SubresourceData record;
    record.pSysMem = data;
    if (Gpu::Failed(device->CreateBuffer(desc, data ? &record : nullptr, &m_vertexBuffer)) || !m_vertexBuffer) {
        ORV_FAIL(kModule) << "VertexBuffer.Create: unable to create vertexBuffer";
        return false;
    }
    m_vertexBuffer->GetDesc(&m_desc);
    return true;
}

void* VertexBuffer::Lock()
{
    if (!m_vertexBuffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_vertexBuffer != 0") << "VertexBuffer.Lock: invalid vertexBuffer";
        return nullptr;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    const uint32_t type = m_desc.Usage == Gpu::USAGE_DYNAMIC ? Gpu::MAP_WRITE_DISCARD : Gpu::MAP_WRITE;
    Gpu::MappedSubresource mapped;
    if (context && Gpu::Succeeded(context->Map(m_vertexBuffer, 0, type, 0, &mapped)))
        return mapped.pData;
    ORV_FAIL(kModule) << "VertexBuffer.Lock: unable to lock vertexBuffer";
    return nullptr;
}

void VertexBuffer::Unlock()
{
    if (!m_vertexBuffer) {
        ORV_FAIL(kModule) << "VertexBuffer.Unlock: invalid vertexBuffer";
        return;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->Unmap(m_vertexBuffer, 0);
}

bool VertexBuffer::UploadData()
{
    if (!m_vertexBuffer) {
        ORV_FAIL(kModule) << "VertexBuffer.UploadData: invalid vertexBuffer";
        return false;
    }
    if (!GetData()) {
        ORV_FAIL(kModule) << "no data to set";
        return false;
    }
    if (m_desc.Usage == Gpu::USAGE_DYNAMIC) {
        void* mapped = Lock();
        if (!mapped)
            return false;
        std::memcpy(mapped, GetData(), m_desc.ByteWidth);
        Unlock();
        return true;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->UpdateSubresource(m_vertexBuffer, 0, nullptr, GetData(), m_desc.ByteWidth, m_desc.ByteWidth);
    return true;
}

} // namespace Orvane::D3D11

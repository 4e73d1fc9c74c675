#include "d3d11/DrawIndirectArgumentBuffer.h"

#include "Core/System/Log.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\DrawIndirectArgumentBuffer";
constexpr uint32_t kIndirectFeatureLevel11_0 = 0xB000;
constexpr uint32_t kDispatchBufferBytes = 16384;

const uint32_t kDefaultArguments[3][8] = {
    {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 0, 0, 0, 0},
};

} // namespace

DrawIndirectArgumentBuffer::DrawIndirectArgumentBuffer()
{
    m_generator = new GenerateDrawCall();
    RenderDevice::Register(this);
}

DrawIndirectArgumentBuffer::~DrawIndirectArgumentBuffer()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_unorderedAccessView);
    if (m_mirror)
        m_mirror->Release();
    if (m_spare)
        m_spare->Release();
    if (m_countBuffer)
        m_countBuffer->Release();
    if (m_generator)
        m_generator->Release();
    Gpu::SafeRelease(m_buffer);
}

uint32_t DrawIndirectArgumentBuffer::WordCount(uint32_t kind)
{
    switch (kind) {
    case kDrawInstanced:
    case kDispatch:
        return 4;
    case kDrawIndexedInstanced:
        return 8;
    default:
        return 0;
    }
}

bool DrawIndirectArgumentBuffer::CreateArgumentBuffer(uint32_t bytes, uint32_t viewWords, const void* data)
{
    Gpu::Device* device = RenderDevice::CurrentDevice();
    Gpu::BufferDesc desc;
    desc.ByteWidth = bytes;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_UNORDERED_ACCESS;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = Gpu::RESOURCE_MISC_DRAWINDIRECT_ARGS;
    desc.StructureByteStride = 4;
    Gpu::SubresourceData initial;
    initial.pSysMem = data;
    if (!device || !Gpu::Succeeded(device->CreateBuffer(desc, data ? &initial : nullptr, &m_buffer)) || !m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.Create: unable to create the argument buffer";
        return false;
    }
    m_buffer->GetDesc(&m_desc);
    Gpu::UnorderedAccessViewDesc viewDesc;
    viewDesc.Format = Gpu::FORMAT_R32_UINT;
    viewDesc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
    viewDesc.Buffer.FirstElement = 0;
    viewDesc.Buffer.NumElements = viewWords;
    viewDesc.Buffer.Flags = 0;
    if (!Gpu::Succeeded(device->CreateUnorderedAccessView(m_buffer, &viewDesc, &m_unorderedAccessView)) ||
        !m_unorderedAccessView) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.Create: unable to create the argument buffer's view";
        return false;
    }
    return true;
}

bool DrawIndirectArgumentBuffer::Create(uint32_t kind, const uint32_t* arguments)
{
    if (m_mirror || m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.Create: already created";
        return false;
    }
    // An unknown kind has no word count to size the buffer from.
    const uint32_t words = WordCount(kind);
    if (words == 0) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.Create: unknown argument kind " << kind;
        return false;
    }
    const uint32_t* defaults = kDefaultArguments[kind];
    if (!m_countBuffer) {
        m_countBuffer = new RawBuffer();
        m_countBuffer->Create(16, true, false);
    }
    const RenderDevice* device = RenderDevice::GetD3D11Instance();
    const uint32_t featureLevel = device ? device->GetFeatureLevel() : 0;
    if (featureLevel < kIndirectFeatureLevel11_0) {
        m_mirror = new StructuredBuffer();
        m_mirror->Create(words, 4, false, true, arguments ? arguments : defaults);
        m_kind = kind;
        return true;
    }
    if (!CreateArgumentBuffer(words * 4, words, arguments ? arguments : defaults))
        return false;
    m_mirror = new StructuredBuffer();
    m_mirror->Create(words, 4, false, true, nullptr);
    m_kind = kind;
    return true;
}

bool DrawIndirectArgumentBuffer::CreateForDispatch()
{
    if (m_mirror || m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.Create: already created";
        return false;
    }
    if (!CreateArgumentBuffer(kDispatchBufferBytes, kDispatchBufferBytes / 4, nullptr))
        return false;
    m_kind = kDispatch;
    return true;
}

bool DrawIndirectArgumentBuffer::UpdateCountBuffer(StructuredBuffer* source)
{
    if (!m_mirror || !m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.UpdateCountBuffer: not created";
        return false;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!context)
        return false;
    if (source) {
        if (source->GetUAV())
            context->CopyStructureCount(m_buffer, 0, source->GetUAV());
    } else if (m_mirror->GetBuffer()) {
        context->CopyResource(m_buffer, m_mirror->GetBuffer());
    }
    return true;
}

bool DrawIndirectArgumentBuffer::DrawInstances()
{
    if (m_kind != kDrawInstanced) {
        ORV_LOG(1, kModule)
            << "Warning: using DrawInstances() with DrawIndirectArgumentBuffer not initialised for DrawInstanced.";
        return false;
    }
    if (!m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.DrawInstances: not created";
        return false;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->DrawInstancedIndirect(m_buffer, m_argumentOffset);
    m_generator->DummyDispatch();
    return true;
}

bool DrawIndirectArgumentBuffer::DrawIndexedInstances()
{
    if (m_kind != kDrawIndexedInstanced) {
        ORV_LOG(1, kModule) << "Warning: using DrawIndexedInstances() with DrawIndirectArgumentBuffer not "
                               "initialised for DrawIndexedInstanced.";
        return false;
    }
    if (!m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.DrawIndexedInstances: not created";
        return false;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->DrawIndexedInstancedIndirect(m_buffer, m_argumentOffset);
    m_generator->DummyDispatch();
    return true;
}

bool DrawIndirectArgumentBuffer::DrawIndexedInstancesFromStart()
{
    if (!m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.DrawIndexedInstances: not created";
        return false;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->DrawIndexedInstancedIndirect(m_buffer, 0);
    return true;
}

bool DrawIndirectArgumentBuffer::Dispatch()
{
    if (m_kind != kDispatch) {
        ORV_LOG(1, kModule)
            << "Warning: using Dispatch() with DrawIndirectArgumentBuffer not initialised for Dispatch.";
        return false;
    }
    if (!m_buffer) {
        ORV_FAIL(kModule) << "DrawIndirectArgumentBuffer.Dispatch: not created";
        return false;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->DispatchIndirect(m_buffer, m_argumentOffset);
    return true;
}

} // namespace Orvane::D3D11

#include "fwd/BaseGeometry.h"

#include "Core/System/Log.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cfloat>

namespace Orvane::Fwd {

namespace BaseGeometryDraw {
constexpr const char* kModule = "BaseGeometry";
} // namespace BaseGeometryDraw

BaseGeometry::BaseGeometry()
{
    for (int i = 0; i < 3; ++i) {
        m_boundsMin[i] = -FLT_MAX;
        m_boundsMax[i] = FLT_MAX;
    }
}

BaseGeometry::~BaseGeometry()
{
    for (GeometryStream& stream : m_streams)
        if (stream.m_buffer)
            stream.m_buffer->Release();
    m_streams.clear();
    SetIndexBuffer(nullptr, false);
}

void BaseGeometry::AddVertexStream(D3D11::VertexBuffer* buffer, const D3D11::VertexElement& element, uint32_t stride)
{
    GeometryStream stream;
    stream.m_buffer = buffer;
    stream.m_element = element;
    stream.m_element.InputSlot = static_cast<uint32_t>(m_streams.size());
    stream.m_stride = stride;
    if (buffer)
        buffer->AddRef();
    m_streams.push_back(stream);
}

void BaseGeometry::SetIndexBuffer(D3D11::IndexBuffer* buffer, bool owns)
{
    if (m_indexBuffer && m_ownsIndexBuffer && m_indexBuffer != buffer)
        m_indexBuffer->Release();
    m_indexBuffer = buffer;
    m_ownsIndexBuffer = buffer && owns;
}

uint32_t BaseGeometry::GetIndicesPerPrimitive() const
{
    switch (m_topology) {
    case kTopologyPointList:
        return 1;
    case kTopologyLineList:
        return 2;
    default:
        return 3;
    }
}

void BaseGeometry::Draw(RenderContext& context, BaseShader& effect)
{
    D3D11::ShaderTechnique* technique = effect.GetSelectedTechnique();
    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    if (!technique || !deviceContext || !effect.GetEffect())
        return;
    RenderContext::ApplyStandardSemantics(context, technique->m_semanticBindings);

    // Direct3D 11 has 32 input slots; streams beyond them are not bound.
    constexpr uint32_t kMaxSlots = 32;
    const uint32_t streamCount = std::min(static_cast<uint32_t>(m_streams.size()), kMaxSlots);
    D3D11::VertexElement elements[kMaxSlots];
    Gpu::Buffer* buffers[kMaxSlots];
    uint32_t strides[kMaxSlots];
    uint32_t offsets[kMaxSlots] = {};
    for (uint32_t i = 0; i < streamCount; ++i) {
        elements[i] = m_streams[i].m_element;
        buffers[i] = m_streams[i].m_buffer ? m_streams[i].m_buffer->GetBuffer() : nullptr;
        strides[i] = m_streams[i].m_stride;
    }
    if (streamCount)
        deviceContext->IASetVertexBuffers(0, streamCount, buffers, strides, offsets);
    const bool indexed = m_indexBuffer && m_indexBuffer->GetBuffer();
    if (indexed)
        deviceContext->IASetIndexBuffer(m_indexBuffer->GetBuffer(), m_indexBuffer->GetIndexFormat(), 0);
    deviceContext->IASetPrimitiveTopology(m_topology);

    const uint32_t elementCount = indexed ? GetIndicesPerPrimitive() * m_primitiveCount : m_vertexCount;
    const uint32_t passes = effect.GetNumPasses();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        const D3D11::ShaderPassRecord* record = technique->m_passes.At(pass);
        D3D11::InputLayout* layout = effect.GetInputLayout(elements, streamCount, record->inputSignature,
                                                           record->inputSignatureSize);
        if (!layout) {
            ORV_LOG(1, BaseGeometryDraw::kModule) << "Error: shader pass has NULL input layout.";
            continue;
        }
        deviceContext->IASetInputLayout(layout->GetLayout());
        if (effect.ApplyPass(pass)) {
            if (indexed)
                deviceContext->DrawIndexed(elementCount, 0, 0);
            else
                deviceContext->Draw(m_vertexCount, m_firstVertex);
            effect.NotifyDraw(elementCount, 1);
        }
        effect.EndPass();
    }
    effect.End();
}

} // namespace Orvane::Fwd

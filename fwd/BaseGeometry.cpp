#include "fwd/BaseGeometry.h"

#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cfloat>

namespace Orvane::Fwd {

namespace BaseGeometryDraw {

constexpr const char* kModule = "BaseGeometry";
constexpr uint32_t kMaxIndirectElements = 0x4000000;

// The arguments of a draw whose counts live on the GPU, written by the context's render
// manager: the instance count of the context's clone instance data (with instance
// transforms and a count buffer) and the element count of a count buffer. Null when the
// draw has no GPU-held count or there is no manager to write the arguments.
D3D11::DrawIndirectArgumentBuffer* WriteArguments(RenderContext& context, bool indexed, uint32_t elementCount,
                                                  D3D11::StructuredBuffer* elementCountBuffer)
{
    const CloneInstanceData& clone = context.m_cloneInstanceData;
    D3D11::StructuredBuffer* instanceCounts = clone.GetBuffer(CloneInstanceData::kTransforms)
                                                  ? clone.GetBuffer(CloneInstanceData::kCounts)
                                                  : nullptr;
    if (!instanceCounts && !elementCountBuffer)
        return nullptr;
    RenderManager* manager = context.m_renderManager;
    D3D11::GenerateDrawCall* generator = manager ? manager->GetDrawCallGenerator() : nullptr;
    D3D11::DrawIndirectArgumentBuffer* arguments = manager ? manager->GetArgumentBuffer(indexed ? 1u : 0u) : nullptr;
    if (!generator || !arguments)
        return nullptr;
    if (instanceCounts && elementCountBuffer && indexed)
        generator->GenerateDrawIndexedInstancedIndexCountBuffer(arguments, instanceCounts, elementCountBuffer);
    else if (instanceCounts && elementCountBuffer)
        generator->GenerateDrawInstancedIndexCountBuffer(arguments, instanceCounts, elementCountBuffer,
                                                         kMaxIndirectElements, 0);
    else if (instanceCounts && indexed)
        generator->GenerateDrawIndexedInstanced(arguments, instanceCounts, elementCount);
    else if (instanceCounts)
        generator->GenerateDrawInstanced(arguments, instanceCounts, elementCount);
    else if (indexed)
        generator->GenerateDrawIndexed(arguments, elementCountBuffer, 0, 1, kMaxIndirectElements);
    else
        generator->GenerateDraw(arguments, elementCountBuffer, 0, 1, kMaxIndirectElements);
    return arguments;
}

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

uint32_t BaseGeometry::GetTriangleCount() const
{
    if (m_topology != kTopologyTriangleList)
        return 0;
    return m_primitiveCount ? m_primitiveCount : m_vertexCount / 3;
}

void BaseGeometry::Draw(RenderContext& context, BaseShader& effect)
{
    const bool indexed = m_indexBuffer && m_indexBuffer->GetBuffer();
    const uint32_t elementCount = indexed ? GetIndicesPerPrimitive() * m_primitiveCount : m_vertexCount;
    DrawStreams(context, effect, indexed, elementCount, m_firstVertex, nullptr);
}

void BaseGeometry::DrawWithDeformIndices(RenderContext& context, BaseShader& effect)
{
    const ObjectDeformContext& deform = context.m_objectDeformContext;
    if (!deform.m_indexBuffer) {
        Draw(context, effect);
        return;
    }
    if (deform.m_useIndexCountBuffer && deform.m_indexCountBuffer) {
        DrawStreams(context, effect, false, 0, 0, deform.m_indexCountBuffer);
        return;
    }
    const uint32_t count = deform.m_triangleCountOverride >= 0
                               ? static_cast<uint32_t>(deform.m_triangleCountOverride) * 3u
                               : deform.m_indexBuffer->GetElementCount();
    DrawStreams(context, effect, false, count, 0, nullptr);
}

void BaseGeometry::DrawCounted(RenderContext& context, BaseShader& effect, D3D11::StructuredBuffer* countBuffer)
{
    if (!countBuffer) {
        Draw(context, effect);
        return;
    }
    DrawStreams(context, effect, m_indexBuffer && m_indexBuffer->GetBuffer(), 0, 0, countBuffer);
}

void BaseGeometry::DrawIndirect(RenderContext& context, BaseShader& effect,
                                D3D11::DrawIndirectArgumentBuffer& arguments)
{
    const bool indexed = arguments.GetKind() == 1 && m_indexBuffer && m_indexBuffer->GetBuffer();
    DrawStreams(context, effect, indexed, 0, 0, nullptr, &arguments);
}

uint32_t BaseGeometry::CopyToTriangleOctree(RenderContext& context, BaseShader& effect)
{
    const uint32_t triangles = GetTriangleCount();
    if (!effect.GetSelectedTechnique() || triangles == 0)
        return triangles;
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("NUMTRIANGLES"))
        param->SetUInt(triangles);
    effect.DispatchCompute(context, (triangles + 63) / 64, 1, 1);
    return triangles;
}

void BaseGeometry::DrawStreams(RenderContext& context, BaseShader& effect, bool indexed, uint32_t elementCount,
                               uint32_t firstVertex, D3D11::StructuredBuffer* elementCountBuffer,
                               D3D11::DrawIndirectArgumentBuffer* callerArguments)
{
    D3D11::ShaderTechnique* technique = effect.GetSelectedTechnique();
    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    if (!technique || !deviceContext || !effect.GetEffect())
        return;

    // GPU-held counts become indirect arguments before anything of the draw is bound: the
    // generator runs a compute pass of its own.
    D3D11::DrawIndirectArgumentBuffer* arguments =
        callerArguments ? callerArguments
                        : BaseGeometryDraw::WriteArguments(context, indexed, elementCount, elementCountBuffer);
    if (!arguments && elementCountBuffer)
        return; // a GPU-held count that cannot be read draws nothing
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
    if (indexed)
        deviceContext->IASetIndexBuffer(m_indexBuffer->GetBuffer(), m_indexBuffer->GetIndexFormat(), 0);
    deviceContext->IASetPrimitiveTopology(m_topology);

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
            if (arguments) {
                if (indexed)
                    arguments->DrawIndexedInstances();
                else
                    arguments->DrawInstances();
            } else if (indexed) {
                deviceContext->DrawIndexed(elementCount, m_firstIndex, 0);
            } else {
                deviceContext->Draw(elementCount, firstVertex);
            }
            effect.NotifyDraw(elementCount, arguments ? 0u : 1u);
        }
        effect.EndPass();
    }
    effect.End();
}

} // namespace Orvane::Fwd

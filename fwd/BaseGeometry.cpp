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
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"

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
    for (VertexStream& stream : m_streams)
        if (stream.m_buffer)
            stream.m_buffer->Release();
    m_streams.clear();
    SetIndexBuffer(nullptr, false);
}

void BaseGeometry::AddVertexStream(D3D11::VertexBuffer* buffer, const VertexStreamDesc& desc)
{
    VertexStream stream;
    stream.m_buffer = buffer;
    stream.m_element = desc.m_element;
    stream.m_element.InputSlot = static_cast<uint32_t>(m_streams.size());
    stream.m_stride = desc.m_stride;
    stream.m_offset = desc.m_offset;
    if (buffer)
        buffer->AddRef();
    m_streams.push_back(stream);
}

void BaseGeometry::AddVertexStream(D3D11::VertexBuffer* buffer, const D3D11::VertexElement& element, uint32_t stride)
{
    VertexStreamDesc desc;
    desc.m_element = element;
    desc.m_stride = stride;
    AddVertexStream(buffer, desc);
}

void BaseGeometry::SetIndexBuffer(D3D11::IndexBuffer* buffer, bool addRef)
{
    if (m_indexBuffer && m_ownsIndexBuffer)
        m_indexBuffer->Release();
    m_indexBuffer = buffer;
    if (buffer && addRef)
        buffer->AddRef();
    m_ownsIndexBuffer = addRef;
}

uint32_t BaseGeometry::IndicesPerPrimitive(uint32_t topology)
{
    switch (topology) {
    case 1: // point list
        return 1;
    case 2:  // line list
    case 3:  // line strip
    case 10: // line list with adjacency
    case 11: // line strip with adjacency
        return 2;
    case 4:  // triangle list
    case 5:  // triangle strip
    case 12: // triangle list with adjacency
    case 13: // triangle strip with adjacency
    case kTopologyPatchList3:
        return 3;
    default:
        return 0;
    }
}

bool BaseGeometry::BindBuffers(const BaseGeometry* instanceGeometry)
{
    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    if (!deviceContext)
        return false;
    const size_t own = m_streams.size();
    const size_t total = own + (instanceGeometry ? instanceGeometry->m_streams.size() : 0);
    if (total > Gpu::VERTEX_INPUT_SLOT_COUNT) {
        ORV_LOG(1, BaseGeometryDraw::kModule) << "Error: " << total << " vertex streams exceed the device's "
                                              << Gpu::VERTEX_INPUT_SLOT_COUNT << " vertex-buffer slots.";
        return false;
    }
    if (m_indexBuffer && !m_indexBuffer->Bind()) {
        // The buffer reported why; keep the draw from reading another geometry's indices.
        deviceContext->IASetIndexBuffer(nullptr, Gpu::FORMAT_R32_UINT, 0);
    }
    deviceContext->IASetPrimitiveTopology(m_topology);
    Gpu::Buffer* buffers[Gpu::VERTEX_INPUT_SLOT_COUNT];
    uint32_t strides[Gpu::VERTEX_INPUT_SLOT_COUNT];
    uint32_t offsets[Gpu::VERTEX_INPUT_SLOT_COUNT];
    for (size_t i = 0; i < total; ++i) {
        const VertexStream& stream = i < own ? m_streams[i] : instanceGeometry->m_streams[i - own];
        buffers[i] = stream.m_buffer ? stream.m_buffer->GetBuffer() : nullptr;
        strides[i] = stream.m_stride;
        offsets[i] = stream.m_offset;
    }
    if (total)
        deviceContext->IASetVertexBuffers(0, static_cast<uint32_t>(total), buffers, strides, offsets);
    return true;
}

template <typename Issue>
bool BaseGeometry::RunPasses(RenderContext& context, BaseShader& effect, const BaseGeometry* instanceGeometry,
                             Issue&& issue)
{
    D3D11::ShaderTechnique* technique = effect.GetSelectedTechnique();
    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    if (!technique || !deviceContext || !effect.GetEffect())
        return false;
    if (!BindBuffers(instanceGeometry))
        return false;
    RenderContext::ApplyStandardSemantics(context, technique->m_semanticBindings);

    // This geometry's descriptions unchanged, then the instance geometry's stepped per
    // instance in the slots after them (BindBuffers kept the total within the slots).
    D3D11::VertexElement elements[Gpu::VERTEX_INPUT_SLOT_COUNT];
    uint32_t count = 0;
    for (const VertexStream& stream : m_streams)
        elements[count++] = stream.m_element;
    if (instanceGeometry) {
        for (const VertexStream& stream : instanceGeometry->m_streams) {
            D3D11::VertexElement& element = elements[count];
            element = stream.m_element;
            element.InputSlot = count++;
            element.InputSlotClass = 1;
            element.InstanceDataStepRate = 1;
        }
    }

    const uint32_t passes = effect.GetNumPasses();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        const D3D11::ShaderPassRecord* record = technique->m_passes.At(pass);
        D3D11::InputLayout* layout =
            effect.GetInputLayout(elements, count, record->inputSignature, record->inputSignatureSize);
        if (!layout) {
            ORV_LOG(1, BaseGeometryDraw::kModule) << "Error: shader pass has NULL input layout.";
            continue;
        }
        deviceContext->IASetInputLayout(layout->GetLayout());
        if (effect.ApplyPass(pass))
            issue(*deviceContext);
        effect.EndPass();
    }
    effect.End();
    return true;
}

bool BaseGeometry::Draw(RenderContext& context, BaseShader& effect)
{
    if (m_primitiveCount == 0)
        return false;
    const bool indexed = m_indexBuffer != nullptr;
    const uint32_t elementCount = indexed ? GetIndicesPerPrimitive() * m_primitiveCount : m_vertexCount;
    return DrawStreams(context, effect, indexed, elementCount, m_firstVertex, nullptr);
}

bool BaseGeometry::DrawInstanced(RenderContext& context, BaseShader& effect, const BaseGeometry* instanceGeometry,
                                 uint32_t instanceCount)
{
    if (instanceCount == 0)
        instanceCount = instanceGeometry ? instanceGeometry->m_primitiveCount : 0;
    if (instanceCount == 0 || m_primitiveCount == 0)
        return false;
    const bool indexed = m_indexBuffer != nullptr;
    const uint32_t elementCount = indexed ? GetIndicesPerPrimitive() * m_primitiveCount : m_vertexCount;
    return RunPasses(context, effect, instanceGeometry, [&](Gpu::Context& device) {
        if (indexed)
            device.DrawIndexedInstanced(elementCount, instanceCount, 0, 0, 0);
        else
            device.DrawInstanced(elementCount, instanceCount, 0, 0);
        effect.NotifyDraw(elementCount, instanceCount);
    });
}

bool BaseGeometry::DrawIndexedIndirect(RenderContext& context, BaseShader& effect,
                                       const BaseGeometry* instanceGeometry,
                                       D3D11::DrawIndirectArgumentBuffer& arguments)
{
    if (!instanceGeometry || instanceGeometry->m_primitiveCount == 0 || m_primitiveCount == 0)
        return false;
    return RunPasses(context, effect, instanceGeometry, [&](Gpu::Context&) {
        if (!m_indexBuffer) {
            ORV_LOG(1, BaseGeometryDraw::kModule) << "Indexed meshes only";
            return;
        }
        arguments.DrawIndexedInstancesFromStart();
        effect.NotifyDraw(0, 0);
    });
}

bool BaseGeometry::DrawIndirect(RenderContext& context, BaseShader& effect, const BaseGeometry* instanceGeometry,
                                D3D11::DrawIndirectArgumentBuffer& arguments)
{
    if (m_primitiveCount == 0 || (instanceGeometry && instanceGeometry->m_primitiveCount == 0))
        return false;
    const bool indexed = m_indexBuffer != nullptr;
    return RunPasses(context, effect, instanceGeometry, [&](Gpu::Context&) {
        if (indexed)
            arguments.DrawIndexedInstances();
        else
            arguments.DrawInstances();
        effect.NotifyDraw(0, 0);
    });
}

uint32_t BaseGeometry::GetTriangleCount() const
{
    if (m_topology != kTopologyTriangleList)
        return 0;
    return m_primitiveCount ? m_primitiveCount : m_vertexCount / 3;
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

bool BaseGeometry::DrawStreams(RenderContext& context, BaseShader& effect, bool indexed, uint32_t elementCount,
                               uint32_t firstVertex, D3D11::StructuredBuffer* elementCountBuffer,
                               D3D11::DrawIndirectArgumentBuffer* callerArguments)
{
    if (!effect.GetSelectedTechnique() || !D3D11::RenderDevice::CurrentContext() || !effect.GetEffect())
        return false;

    // GPU-held counts become indirect arguments before anything of the draw is bound: the
    // generator runs a compute pass of its own.
    D3D11::DrawIndirectArgumentBuffer* arguments =
        callerArguments ? callerArguments
                        : BaseGeometryDraw::WriteArguments(context, indexed, elementCount, elementCountBuffer);
    if (!arguments && elementCountBuffer)
        return false; // a GPU-held count that cannot be read draws nothing
    return RunPasses(context, effect, nullptr, [&](Gpu::Context& device) {
        if (arguments) {
            if (indexed)
                arguments->DrawIndexedInstances();
            else
                arguments->DrawInstances();
        } else if (indexed) {
            device.DrawIndexed(elementCount, m_firstIndex, 0);
        } else {
            device.Draw(elementCount, firstVertex);
        }
        effect.NotifyDraw(elementCount, arguments ? 0u : 1u);
    });
}

} // namespace Orvane::Fwd

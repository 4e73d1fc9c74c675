#include "fwd/ParentToVertexNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/VisionTrackerNodes.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Orvane::Fwd {

namespace ParentToVertexShared {

SharedBuiltInEffect<BaseShader> g_effect("ParentToVertexShader");

D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t stride, bool unorderedAccess, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, false, unorderedAccess, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void Release(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace ParentToVertexShared

void ParentToVertexRenderJob::Execute(RenderContext& context, RenderManager&) { m_owner.UpdateFromSource(context); }

ParentToVertexNode::ParentToVertexNode()
{
    m_lastLife = FLT_MAX;
    m_sourceInput.AddAcceptedType(ParticleGPUNode::kPrime);
    m_sourceInput.AddAcceptedType(BlobTrackerNode::kPrime);
    m_sourceInput.AddAcceptedType(FaceTrackerNode::kPrime);
    m_effect = ParentToVertexShared::g_effect.Acquire();
    m_job = new ParentToVertexRenderJob(*this);
}

ParentToVertexNode::~ParentToVertexNode()
{
    for (uint32_t s = 0; s < kRingSize; ++s) {
        ParentToVertexShared::Release(m_staging[s]);
        ParentToVertexShared::Release(m_results[s]);
    }
    for (D3D11::StructuredBuffer** buffer : {&m_transformBuffer, &m_inverseTransposeBuffer, &m_previousTransformBuffer,
                                             &m_previousInverseTransposeBuffer, &m_countBuffer})
        ParentToVertexShared::Release(*buffer);
    ParentToVertexShared::g_effect.Release(m_effect);
    if (m_job)
        m_job->Release();
}

uint32_t ParentToVertexNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_sourceInput);
    return Scenegraph::Node::GetInputs(out);
}

uint32_t ParentToVertexNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::Node::GetEnvelopes(out);
    out.Add(&m_vertexIndex);
    out.Add(&m_vertexActive);
    return out.GetCount();
}

uint32_t ParentToVertexNode::ComputeIndex(float vertexIndex, uint32_t count)
{
    if (count == 0)
        return 0;
    const double value = std::floor(static_cast<double>(vertexIndex)) + 0.5;
    if (!(value > 0.0))
        return 0;
    if (value >= static_cast<double>(count - 1))
        return count - 1;
    return static_cast<uint32_t>(value);
}

BaseShader* ParentToVertexNode::Effect() const { return m_effectOverride ? m_effectOverride : m_effect; }

void ParentToVertexNode::Clear()
{
    m_vertexActive.m_defaultValue = 0.0f;
    m_vertexActive.m_value = 0.0f;
    std::memset(m_position, 0, sizeof(m_position));
    m_lastLife = FLT_MAX;
}

bool ParentToVertexNode::OnInactive()
{
    Clear();
    return false;
}

void ParentToVertexNode::Record(bool found, const float position[3])
{
    std::memcpy(m_position[2], m_position[1], sizeof(m_position[1]));
    std::memcpy(m_position[1], m_position[0], sizeof(m_position[0]));
    for (int c = 0; c < 3; ++c)
        m_position[0][c] = position ? position[c] : 0.0f;
    const float flag = found ? 1.0f : 0.0f;
    m_vertexActive.m_defaultValue = flag;
    m_vertexActive.m_value = flag;
    ++m_updateCounter;
}

void ParentToVertexNode::ReadFromBuffer(RenderContext& context, D3D11::StructuredBuffer* source,
                                        const Core::Matrix4& world, SourceKind kind)
{
    BaseShader* effect = Effect();
    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    const uint32_t s = m_ringIndex;
    if (!m_staging[s]) {
        m_staging[s] = new D3D11::StructuredBuffer();
        if (!m_staging[s]->CreateStaging(1, 16))
            ParentToVertexShared::Release(m_staging[s]);
    }
    if (!m_results[s])
        m_results[s] = ParentToVertexShared::MakeBuffer(1, 16, true, nullptr);

    bool haveValue = false;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechniqueByName("CopyVertex") : nullptr;
    if (source && effect && technique && deviceContext && m_staging[s] && m_results[s]) {
        const uint32_t index = ComputeIndex(m_vertexIndex.GetValue(), source->GetElementCount());
        effect->SetBySemantic("RWVERTEXBUFFER", m_results[s]->GetUAV());
        effect->SetBySemantic("VERTEXBUFFER", source);
        if (D3D11::ShaderParam* param = effect->GetParameterBySemantic("VERTEXINDEX"))
            param->SetInt(static_cast<int32_t>(index));
        effect->SetBySemantic("OBJECTWORLD", world);
        effect->SelectTechnique(technique);
        effect->DispatchCompute(context, 1, 1, 1);
        effect->SetBySemantic("RWVERTEXBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        deviceContext->CopyResource(m_staging[s]->GetBuffer(), m_results[s]->GetBuffer());
        m_slotFilled[s] = true;

        // The value of this frame, or the one of three frames earlier; a slot never
        // written yet has nothing to give.
        const uint32_t readSlot = m_lowLatency ? s : (s + 1) % kRingSize;
        if (m_slotFilled[readSlot] && m_staging[readSlot]) {
            if (const void* bytes = m_staging[readSlot]->LockRead(true)) {
                std::memcpy(value, bytes, sizeof(value));
                m_staging[readSlot]->Unlock();
                haveValue = true;
            }
        }
        effect->SetBySemantic("VERTEXBUFFER", m_results[s]);
        m_ringIndex = (s + 1) % kRingSize;
    }

    bool found = haveValue;
    if (haveValue && kind == SourceKind::kParticle) {
        found = value[3] > 0.0f && value[3] < m_lastLife;
        m_lastLife = value[3];
    } else if (haveValue && kind == SourceKind::kBlob) {
        found = value[3] >= 0.0f;
    }
    Record(found, haveValue ? value : nullptr);
}

void ParentToVertexNode::ReadMeshVertex(RenderContext& context, D3D11::StructuredBuffer* positions,
                                        const Core::Matrix4& world)
{
    ReadFromBuffer(context, positions, world, SourceKind::kMesh);
}

void ParentToVertexNode::ReadParticle(RenderContext& context, ParticleGPUBufferSet* buffers)
{
    ReadFromBuffer(context, buffers ? buffers->GetPositionBuffer() : nullptr, Core::Matrix4(), SourceKind::kParticle);
}

void ParentToVertexNode::ReadBlob(RenderContext& context, D3D11::StructuredBuffer* blobs)
{
    ReadFromBuffer(context, blobs, Core::Matrix4(), SourceKind::kBlob);
}

void ParentToVertexNode::ReadFaceLandmark(const FaceTrackerNode& tracker)
{
    if (!tracker.m_facePresent) {
        Record(false, nullptr);
        return;
    }
    const uint32_t i = ComputeIndex(m_vertexIndex.GetValue(), kLastFaceLandmark + 1);
    const float position[3] = {tracker.m_landmarks[i][0], tracker.m_landmarks[i][1], 0.0f};
    Record(true, position);
}

void ParentToVertexNode::UpdateFromSource(RenderContext& context)
{
    Core::BaseNode* source = m_sourceInput.GetConnectionCount() ? m_sourceInput.GetNode(0) : nullptr;
    auto* sceneSource = static_cast<Scenegraph::BaseNode*>(source);
    if (sceneSource && sceneSource->m_enabled) {
        ParticleGPUPreRender* preRender = sceneSource->IsKindOf(ParticleGPUNode::kTypeId)
                                              ? static_cast<ParticleGPUNode*>(sceneSource)->GetPreRender()
                                              : nullptr;
        if (preRender) {
            ReadParticle(context, preRender->GetBufferSet());
        } else if (sceneSource->IsKindOf(BlobTrackerNode::kTypeId) &&
                   static_cast<BlobTrackerNode*>(sceneSource)->m_blobBuffer) {
            ReadBlob(context, static_cast<BlobTrackerNode*>(sceneSource)->m_blobBuffer);
        } else if (sceneSource->IsKindOf(FaceTrackerNode::kTypeId)) {
            ReadFaceLandmark(*static_cast<FaceTrackerNode*>(sceneSource));
        } else {
            ObjectRenderData data;
            if (m_sourceInput.GetObjectRenderData(data, context, true, 0))
                ReadMeshVertex(context, data.m_positionBuffer, data.m_transform);
        }
    }
    UpdateTransformBuffers(context);
}

void ParentToVertexNode::UpdateTransformBuffers(RenderContext& context)
{
    // Last frame's transform becomes the previous one.
    ParentToVertexShared::Release(m_previousTransformBuffer);
    ParentToVertexShared::Release(m_previousInverseTransposeBuffer);
    m_previousTransformBuffer = m_transformBuffer;
    m_previousInverseTransposeBuffer = m_inverseTransposeBuffer;
    m_transformBuffer = nullptr;
    m_inverseTransposeBuffer = nullptr;
    context.m_local = m_localMatrix;
    context.m_parentWorld = m_parentFrame;

    if (!m_applyTransformsOnGPU) {
        ParentToVertexShared::Release(m_previousTransformBuffer);
        ParentToVertexShared::Release(m_previousInverseTransposeBuffer);
        return;
    }
    if (!m_countBuffer) {
        const uint32_t one[4] = {1, 0, 0, 0};
        m_countBuffer = ParentToVertexShared::MakeBuffer(4, 4, false, one);
    }
    m_transformBuffer = ParentToVertexShared::MakeBuffer(1, 64, true, nullptr);
    m_inverseTransposeBuffer = ParentToVertexShared::MakeBuffer(1, 64, true, nullptr);
    BaseShader* effect = Effect();
    if (!effect || !m_transformBuffer || !m_inverseTransposeBuffer)
        return;
    D3D11::StructuredBuffer* written = m_results[(m_ringIndex + kRingSize - 1) % kRingSize];
    if (written)
        effect->SetBySemantic("VERTEXBUFFER", written);
    effect->SetBySemantic("RWMATRIXTRANSFORMBUFFER", m_transformBuffer->GetUAV());
    effect->SetBySemantic("RWINVERSETRANSPOSETRANSFORMBUFFER", m_inverseTransposeBuffer->GetUAV());
    if (D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("CreateTransformMatrix")) {
        effect->SelectTechnique(technique);
        effect->DispatchCompute(context, 1, 1, 1);
    }
    effect->SetBySemantic("RWMATRIXTRANSFORMBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    effect->SetBySemantic("RWINVERSETRANSPOSETRANSFORMBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void ParentToVertexNode::ApplyGPUTransformToContext(RenderContext& context)
{
    context.m_world = Core::Matrix4();
    context.m_previousWorld = Core::Matrix4();
    context.UpdateWorldMatrices();
    for (int c = 0; c < 3; ++c) {
        context.m_sceneBoundsMin[c] = -1000000.0f;
        context.m_sceneBoundsMax[c] = 1000000.0f;
    }
    CloneInstanceData& clones = context.m_cloneInstanceData;
    clones.Reset();
    clones.m_buffers[CloneInstanceData::kTransforms] = m_transformBuffer;
    clones.m_buffers[CloneInstanceData::kInverseTransposeTransforms] = m_inverseTransposeBuffer;
    clones.m_buffers[CloneInstanceData::kPreviousTransforms] =
        m_previousTransformBuffer ? m_previousTransformBuffer : m_transformBuffer;
    clones.m_buffers[CloneInstanceData::kCounts] = m_countBuffer;
    clones.m_count = 1;
}

void ParentToVertexNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                        Scenegraph::BaseRenderManager* sceneManager)
{
    if (!sceneContext)
        return;
    auto& context = static_cast<RenderContext&>(*sceneContext);
    const CloneInstanceData savedClones = context.m_cloneInstanceData;
    if (m_enabled) {
        UpdateFromSource(context);
        if (m_applyTransformsOnGPU) {
            ApplyGPUTransformToContext(context);
            if (sceneManager)
                static_cast<RenderManager*>(sceneManager)->AddPreRenderJob(context, m_job);
        }
    } else {
        Clear();
    }
    Scenegraph::Node::UpdateChildren(parent, sceneContext, sceneManager);
    context.m_cloneInstanceData = savedClones;
}

bool ParentToVertexNode::IsActive(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& manager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (IsActiveAtTime(context.m_globalTime) && m_enabled) {
        UpdateFromSource(context);
        return Scenegraph::Node::IsActive(sceneContext, manager);
    }
    const bool active = OnInactive();
    if (m_enabled)
        UpdateFromSource(context);
    else
        Clear();
    return active;
}

void ParentToVertexNode::ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent)
{
    Scenegraph::Node::ComputeTransform(context, parent);
    if (m_applyTransformsOnGPU) {
        m_world = Core::Matrix4();
        return;
    }
    Core::Matrix4 translation;
    translation.SetTranslation(m_position[0][0], m_position[0][1], m_position[0][2]);
    m_localMatrix = m_localMatrix * translation;
    m_world = m_localMatrix * m_parentFrame;
}

} // namespace Orvane::Fwd

#include "scenegraph/RenderContext.h"

#include "Core/Renderer/BaseNode.h"

namespace Orvane::Scenegraph {

// ---------------------------------------------------------------------------------------
// DrawState
// ---------------------------------------------------------------------------------------

void DrawState::Reset()
{
    static constexpr uint8_t kSwitches[8] = {0, 0, 1, 0, 1, 0, 0, 1};
    m_growTime = 0.0f;
    m_growBackTime = 0.0f;
    m_maxSubdivisionDistance = 10.0f;
    m_minSubdivisionDistance = 0.0f;
    m_materialIndex = 0;
    m_secondMaterialIndex = -1;
    for (int i = 0; i < 8; ++i)
        m_switches[i] = kSwitches[i];
    m_compositeAlpha = 1.0f;
    m_objectValue = 1.0f;
    m_parameterSet = nullptr;
    m_uvOutputScale[0] = 1.0f;
    m_uvOutputScale[1] = 1.0f;
    m_uvOutputOffset[0] = 0.0f;
    m_uvOutputOffset[1] = 0.0f;
    m_uvChannel = 0;
    m_diffuseUVChannel = 0;
    m_materialSelectTexture = nullptr;
    m_materialSelectThreshold = 0.0f;
    m_hardness = 10.0f;
    m_falloffTransform = Core::Matrix4();
    m_falloffPower = 1.0f;
    m_falloffMode = 0;
}

// ---------------------------------------------------------------------------------------
// RenderContext
// ---------------------------------------------------------------------------------------

RenderContext::RenderContext() { Reset(); }

void RenderContext::ResetMatrices()
{
    TransformContext::Reset();
    m_rendererMatrix = Core::Matrix4();
    m_clipBoxTransform = Core::Matrix4();
    m_clipBoxFlag = 0;
    m_motionBlurVelocityScale = 0.0f;
}

void RenderContext::Reset()
{
    ResetMatrices();
    m_drawState.Reset();
    for (float& delta : m_drawState.m_cloneUVDeltas)
        delta = 0.0f;
    m_drawState.m_cloneUVStride = 0x10000000u;

    m_view = Core::Matrix4();
    m_projection = Core::Matrix4();
    m_previousView = Core::Matrix4();
    m_extraCameraMatrix = Core::Matrix4();
    m_eyePosition = Core::Vector3();
    m_objectIndex = 1;
    m_cameraNode = nullptr;
    m_globalTime = 0.0;
    m_timeSourceTime = 0.0;

    m_parentStack.Clear();
    m_nodePaths.Clear();
    m_instances.Clear();
    m_currentNode = nullptr;
    for (void*& pointer : m_rendererPointers)
        pointer = nullptr;
    m_projectedLightmap = nullptr;

    m_cameraNear = 0.1f;
    m_cameraFar = 1000.0f;
    m_reserved0 = 0;
    m_reservedScale0 = 1.0f;
    m_fogNear = 0.0f;
    m_fogFar = 1000.0f;
    for (float& p : m_dofParams)
        p = 0.0f;
    m_subPixelJitter[0] = 0.0f;
    m_subPixelJitter[1] = 0.0f;
    m_rendererFlag = 0;
    m_rendererWords[0] = 0;
    m_rendererWords[1] = 1;
    m_rendererWords[2] = 1;
    m_rendererWords[3] = 0;
    m_reservedScale1 = 1.0f;
    m_reservedWords[0] = 0;
    m_reservedWords[1] = 1;
    m_reserved2 = 0;
}

void RenderContext::UpdateViewProjectionMatrices()
{
    m_viewProjection = m_view * m_projection;
    m_previousViewProjection = m_previousView * m_projection;
    m_inverseView = Core::Matrix4::Inverse(m_view);
    m_inverseViewProjection = Core::Matrix4::Inverse(m_viewProjection);
}

void RenderContext::UpdateWorldMatrices()
{
    m_inverseWorld = Core::Matrix4::Inverse(m_world);
    m_normalMatrix = m_inverseWorld.Transposed();

    m_worldView = m_world * m_view;
    m_previousWorldView = m_previousWorld * m_previousView;
    m_inverseWorldView = Core::Matrix4::Inverse(m_worldView);

    m_worldViewProjection = m_world * m_viewProjection;
    m_previousWorldViewProjection = m_previousWorld * m_previousViewProjection;
    m_inverseWorldViewProjection = Core::Matrix4::Inverse(m_worldViewProjection);
}

void RenderContext::SaveCamera(CameraState& record) const
{
    record.m_view = m_view;
    record.m_projection = m_projection;
    record.m_eyePosition = m_eyePosition;
    record.m_cameraNear = m_cameraNear;
    record.m_cameraFar = m_cameraFar;
    record.m_cameraNode = m_cameraNode;
}

void RenderContext::RestoreCamera(const CameraState& record)
{
    m_view = record.m_view;
    m_projection = record.m_projection;
    m_eyePosition = record.m_eyePosition;
    m_cameraNear = record.m_cameraNear;
    m_cameraFar = record.m_cameraFar;
    m_cameraNode = record.m_cameraNode;
    UpdateViewProjectionMatrices();
    UpdateWorldMatrices();
}

uint32_t RenderContext::AddInstance(RenderContext& context, Core::BaseNode& node)
{
    const uint32_t pathStart = context.m_nodePaths.GetCount();
    const uint32_t stackCount = context.m_parentStack.GetCount();
    for (uint32_t i = 0; i < stackCount; ++i)
        context.m_nodePaths.PushBack(*context.m_parentStack.At(i));
    context.m_nodePaths.PushBack(&node);

    InstanceEntry entry;
    entry.m_world = node.m_world;
    entry.m_pathStart = pathStart;
    entry.m_pathLength = stackCount + 1;
    entry.m_time = static_cast<float>(context.m_time);
    entry.m_deltaTime = static_cast<float>(context.m_deltaTime);
    context.m_instances.PushBack(entry);
    return context.m_instances.GetCount() - 1;
}

} // namespace Orvane::Scenegraph

#include "fwd/PlanarReflectionNode.h"

#include "Core/Math/Vector.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/FieldAffectorNode.h"
#include "fwd/MultiViewSet.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace PlanarReflectionShared {

SharedBuiltInEffect<BaseShader> g_effect("PlanarReflectionShader");
OffscreenLayers::SharedQuad g_quad;

D3D11::RenderTargetCache* TargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace PlanarReflectionShared

// ---- job ---------------------------------------------------------------------------------------

PlanarReflectionRenderJob::PlanarReflectionRenderJob(PlanarReflectionNode& node) : m_node(node) {}

PlanarReflectionRenderJob::~PlanarReflectionRenderJob() = default;

void PlanarReflectionRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    RenderLayer* previous = context.m_currentRenderLayer;
    context.m_currentRenderLayer = m_layer;
    m_node.RenderReflection(context, renderManager);
    context.m_currentRenderLayer = previous;
}

// ---- node --------------------------------------------------------------------------------------

PlanarReflectionNode::PlanarReflectionNode()
{
    // Any engine node may be reflected.
    m_reflectedNodesInput.AddAcceptedType(1);
    m_job = new PlanarReflectionRenderJob(*this);
    AcquireSharedObjects();
}

PlanarReflectionNode::~PlanarReflectionNode()
{
    OffscreenLayers::GiveBack(m_reflectionTarget);
    m_job->Release();
    if (m_gridPlane)
        m_gridPlane->Release();
    if (m_gridLines)
        m_gridLines->Release();
    PlanarReflectionShared::g_quad.Release(m_quad);
    PlanarReflectionShared::g_effect.Release(m_defaultShader);
    m_shader = nullptr;
}

uint64_t PlanarReflectionNode::GetTypeId() const { return kTypeId; }

void PlanarReflectionNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again when it is submitted.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_defaultShader)
        m_defaultShader = PlanarReflectionShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = PlanarReflectionShared::g_quad.Acquire();
    if (!m_gridPlane)
        m_gridPlane = CreateGridPlaneGeometry(1, 1, 0, 1.0f, 1.0f);
    if (!m_gridLines)
        m_gridLines = CreateGridLinesGeometry(1, 1, 2);
}

uint32_t PlanarReflectionNode::ClampSize(uint32_t size) { return std::clamp(size, kMinSize, kMaxSize); }

Core::Matrix4 PlanarReflectionNode::PlaneReflection(float a, float b, float c, float d)
{
    float nx = a;
    float ny = b;
    float nz = c;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 1e-8f) {
        nx /= length;
        ny /= length;
        nz /= length;
        d /= length;
    }
    return Core::Matrix4(1.0f - 2.0f * nx * nx, -2.0f * nx * ny, -2.0f * nx * nz, 0.0f,   //
                         -2.0f * ny * nx, 1.0f - 2.0f * ny * ny, -2.0f * ny * nz, 0.0f,   //
                         -2.0f * nz * nx, -2.0f * nz * ny, 1.0f - 2.0f * nz * nz, 0.0f,   //
                         -2.0f * nx * d, -2.0f * ny * d, -2.0f * nz * d, 1.0f);
}

Core::Matrix4 PlanarReflectionNode::GizmoRotation()
{
    // cos 90 = 0, sin 90 = 1.
    return Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         1.0f);
}

uint32_t PlanarReflectionNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_blendAmount);
    return out.GetCount();
}

uint32_t PlanarReflectionNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_reflectedNodesInput);
    return Node::GetInputs(out);
}

void PlanarReflectionNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    OffscreenLayers::GiveBack(m_reflectionTarget);
    if (!m_enabled)
        return;
    AcquireSharedObjects();
    m_shader = m_customShader ? m_customShader : m_defaultShader;
    D3D11::RenderTargetCache* cache = PlanarReflectionShared::TargetCache();
    if (!m_shader || !cache)
        return;
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);

    m_reflectionTarget = cache->LockRenderTarget(static_cast<int32_t>(ClampSize(m_width)),
                                                 static_cast<int32_t>(ClampSize(m_height)),
                                                 Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    context.m_world = m_world;
    context.m_previousWorld = m_previousWorld;
    context.UpdateWorldMatrices();

    m_job->m_layer = context.m_currentRenderLayer;
    manager.AddPreRenderJob(context, m_job);

    if (!m_gridPlane)
        return;
    EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, m_gridPlane, m_shader);
    if (!drawcall)
        return;
    drawcall->m_techniqueName = "ColorNormal";
    drawcall->m_lit = 0;
    drawcall->m_boundsTest = 0;
    drawcall->m_castsShadows = 0;
    drawcall->m_transparent = 1;
    drawcall->m_callback = &PlanarReflectionNode::DrawPlaneCallback;
    drawcall->m_callbackData = this;
    drawcall->m_ownerNode = this;
}

void PlanarReflectionNode::DrawPlaneCallback(RenderContext& context, void* node)
{
    if (node)
        static_cast<PlanarReflectionNode*>(node)->DrawPlane(context);
}

void PlanarReflectionNode::DrawPlane(RenderContext& context)
{
    // The reflector never appears in its own reflection.
    if (m_reflecting || !m_shader || !m_gridPlane)
        return;
    BaseShader& shader = *m_shader;
    D3D11::ShaderTechnique* technique = shader.GetTechniqueByName("ColorNormal");
    if (!technique)
        return;
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic("REFLECTIONBUFFER"))
        param->SetTexture(m_reflectionTarget ? m_reflectionTarget->GetTexture() : nullptr);
    shader.SetBySemantic("REFLECTWORLDVIEWPROJECTION", m_world * m_mirroredViewProjection);
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic("REFLECTCOLOUR"))
        param->SetFloat4(m_reflectColour[0], m_reflectColour[1], m_reflectColour[2], m_reflectColour[3]);
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic("REFLECTIONBLENDAMOUNT"))
        param->SetFloat(m_blendAmount.GetValue());
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    shader.SelectTechnique(technique);
    m_gridPlane->Draw(context, shader);
}

void PlanarReflectionNode::DrawGizmo(Scenegraph::RenderContext& context)
{
    static constexpr float kColour[4] = {0.6f, 0.6f, 0.9f, 0.4f};
    // Gizmos are drawn only by the renderer's scenes, with its own context.
    m_boxDrawer.Draw(static_cast<RenderContext&>(context), m_boxDrawer.m_gridLines, GizmoRotation() * m_world,
                     kColour);
}

void PlanarReflectionNode::DrawReflectedElements(RenderContext& context, RenderManager& manager)
{
    const uint32_t connections = m_reflectedNodesInput.GetConnectionCount();
    if (connections == 0) {
        manager.RenderDrawcallsForRenderPass(context, 0);
        manager.RenderDrawcallsForRenderPass(context, 1);
        return;
    }
    for (uint32_t i = 0; i < connections; ++i) {
        Core::BaseNode* node = m_reflectedNodesInput.GetNode(i);
        if (!node)
            continue;
        manager.RenderElementsForNode(context, node, 0, true, false);
        manager.RenderElementsForNode(context, node, 1, false, true);
    }
}

void PlanarReflectionNode::RenderReflection(RenderContext& context, RenderManager& manager)
{
    // Only the first temporal sub-sample renders the reflection; later ones reuse it.
    if (context.AccumulatedSamples() != 0 || !m_reflectionTarget)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = PlanarReflectionShared::TargetCache();
    if (!device || !cache)
        return;

    float clearColour[4];
    std::copy(context.m_backgroundColour, context.m_backgroundColour + 4, clearColour);
    const Core::Matrix4 savedView = context.m_view;
    const Core::Matrix4 savedProjection = context.m_projection;
    Core::BaseNode* const savedCamera = context.m_cameraNode;

    context.m_world = m_world;
    context.UpdateWorldMatrices();
    MultiViewSet savedViews;
    MultiViewSet::Save(savedViews, context.m_activeMultiViewSet);
    context.m_activeMultiViewSet.Reset();
    context.m_cameraNode = nullptr;
    m_cameraViewProjection = context.m_viewProjection;

    // The plane through the node's origin with its y axis as normal.
    Core::Vector3 normal(m_world.m[1][0], m_world.m[1][1], m_world.m[1][2]);
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length != 0.0f)
        normal = Core::Vector3(normal.x / length, normal.y / length, normal.z / length);
    const Core::Vector3 position(m_world.m[3][0], m_world.m[3][1], m_world.m[3][2]);
    const float d = -(normal.x * position.x + normal.y * position.y + normal.z * position.z);
    context.m_view = PlaneReflection(normal.x, normal.y, normal.z, d) * context.m_view;
    m_mirroredViewProjection = context.m_view * context.m_projection;

    const uint32_t samples = manager.GetMultisampleCount();
    const int32_t width = static_cast<int32_t>(m_reflectionTarget->GetWidth());
    const int32_t height = static_cast<int32_t>(m_reflectionTarget->GetHeight());
    const uint32_t format = m_reflectionTarget->GetDesc().Format;
    D3D11::RenderTarget* colour =
        samples < 2 ? m_reflectionTarget : cache->LockRenderTarget(width, height, format, samples);
    D3D11::DepthStencil* depth = cache->LockDepthStencil(width, height, Gpu::FORMAT_D24_UNORM_S8_UINT, samples);
    Gpu::Context* gpu = device->GetDeviceContext();
    bool pushed = false;
    if (colour && colour->GetView()) {
        if (depth && depth->GetView())
            gpu->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
        gpu->ClearRenderTargetView(colour->GetView(), clearColour);
        D3D11::RenderTarget* targets[1] = {colour};
        pushed = device->PushRenderTargets(targets, 1, depth, false);
    }
    context.UpdateViewProjectionMatrices();

    if (pushed) {
        m_reflecting = 1;
        // The mirror turns the winding of every triangle.
        context.m_flipCulling = 1 - context.m_flipCulling;
        DrawReflectedElements(context, manager);
        context.m_flipCulling = 1 - context.m_flipCulling;
        m_reflecting = 0;
        device->PopRenderTargets();
    }
    if (colour && colour != m_reflectionTarget) {
        if (pushed)
            gpu->ResolveSubresource(m_reflectionTarget->GetTexture()->GetTexture2D(), 0,
                                    colour->GetTexture()->GetTexture2D(), 0, format);
        cache->UnlockRenderTarget(colour);
    }

    if (pushed)
        ApplyChildEffects(context);

    context.m_cameraNode = savedCamera;
    context.m_view = savedView;
    context.m_projection = savedProjection;
    MultiViewSet::Restore(context.m_activeMultiViewSet, savedViews);
    context.UpdateViewProjectionMatrices();
    if (depth)
        cache->UnlockDepthStencil(depth);
}

void PlanarReflectionNode::ApplyChildEffects(RenderContext& context)
{
    // The second buffer one field affector hands to the next.
    D3D11::RenderTarget* fieldSecondBuffer = nullptr;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->m_enabled || !child->IsActiveAtTime(context.m_globalTime))
            continue;
        if (child->IsKindOf(FieldAffectorNode::kTypeId)) {
            auto* affector = static_cast<FieldAffectorNode*>(child);
            D3D11::Texture* texture = m_reflectionTarget ? m_reflectionTarget->GetTexture() : nullptr;
            if (!affector->AcceptsTexture(texture))
                continue;
            Field2D field;
            field.m_input = texture;
            field.m_secondBuffer = fieldSecondBuffer;
            affector->Apply2D(context, field);
            if (field.m_secondBuffer != fieldSecondBuffer && fieldSecondBuffer != m_reflectionTarget &&
                fieldSecondBuffer != field.m_output)
                OffscreenLayers::GiveBack(fieldSecondBuffer);
            fieldSecondBuffer = field.m_secondBuffer;
            if (field.m_output && field.m_output != m_reflectionTarget) {
                // An affector that swaps its buffers keeps the old image as its second buffer.
                if (m_reflectionTarget != fieldSecondBuffer)
                    OffscreenLayers::GiveBack(m_reflectionTarget);
                m_reflectionTarget = field.m_output;
            }
        } else if (child->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
            D3D11::RenderTarget* result = nullptr;
            D3D11::RenderTarget* second = nullptr;
            static_cast<VideoProcessingBaseNode*>(child)->ProcessFrame(context, &result, &second, m_reflectionTarget,
                                                                       0);
            if (second && second != m_reflectionTarget && second != result)
                OffscreenLayers::GiveBack(second);
            if (result && result != m_reflectionTarget) {
                OffscreenLayers::GiveBack(m_reflectionTarget);
                m_reflectionTarget = result;
            }
        } else if (child->IsKindOf(BasePostProcessNode::kTypeId)) {
            static_cast<BasePostProcessNode*>(child)->Apply(m_reflectionTarget, context);
        }
    }
    if (fieldSecondBuffer != m_reflectionTarget)
        OffscreenLayers::GiveBack(fieldSecondBuffer);
}

} // namespace Orvane::Fwd

#include "fwd/RenderToSurfacesNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectNode.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/SkyLightNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/LightNode.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace RenderToSurfacesShared {

// The render-to-surfaces nodes' shared effect and quad.
SharedBuiltInEffect<BaseShader> g_effect("RenderToSurfacesShader");
OffscreenLayers::SharedQuad g_quad;

constexpr float kHalfTurn = 3.14159265358979f;
constexpr float kQuarterTurn = kHalfTurn * 0.5f;

bool IsLightOrSkyLight(const Core::BaseNode* node)
{
    return node && (node->IsKindOf(Scenegraph::LightNode::kTypeId) || node->IsKindOf(SkyLightNode::kTypeId));
}

D3D11::RenderTargetCache* TargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A target like `like` (size, format and samples, or the given format).
D3D11::RenderTarget* BorrowLike(const D3D11::RenderTarget& like, uint32_t format)
{
    D3D11::RenderTargetCache* cache = TargetCache();
    if (!cache)
        return nullptr;
    return cache->LockRenderTarget(static_cast<int32_t>(like.GetWidth()), static_cast<int32_t>(like.GetHeight()),
                                   format, like.GetDesc().SampleDesc.Count);
}

void SetTexture(BaseShader& shader, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic(semantic))
        param->SetTexture(texture);
}

void SetTarget(BaseShader& shader, const char* semantic, const D3D11::RenderTarget* target)
{
    SetTexture(shader, semantic, target ? target->GetTexture() : nullptr);
}

void SetFloat2(BaseShader& shader, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic(semantic))
        param->SetVector2(Core::Vector2(x, y));
}

void SetFloat(BaseShader& shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic(semantic))
        param->SetFloat(value);
}

void SetVector3(BaseShader& shader, const char* semantic, const Core::Vector3& value)
{
    if (D3D11::ShaderParam* param = shader.GetParameterBySemantic(semantic))
        param->SetVector3(value);
}

// Binds layer L's buffers. BindBuffers gives the multisampled names of L's targets only
// multisampled views; this effect reads those names at every sample count, so single-sampled
// targets are bound under them here.
void BindLayerBuffers(BaseShader& shader, RenderLayer& layer, RenderContext& context)
{
    layer.BindBuffers(context, shader);
    auto bindSingleSampled = [&shader](const char* semantic, D3D11::Texture* texture) {
        if (texture && !texture->GetShaderViewMS())
            SetTexture(shader, semantic, texture);
    };
    auto textureOf = [](const D3D11::RenderTarget* target) { return target ? target->GetTexture() : nullptr; };
    bindSingleSampled("DEPTHBUFFERMS", RenderLayer::GetDepthTexture(&layer, context));
    bindSingleSampled("COLOURBUFFERMS", textureOf(layer.m_colourBuffer));
    bindSingleSampled("NORMALBUFFERMS", textureOf(layer.m_normalBuffer));
    bindSingleSampled("FACENORMALBUFFERMS", textureOf(layer.m_faceNormalBuffer));
    bindSingleSampled("SPECULARBUFFERMS", textureOf(layer.m_specularBuffer));
    bindSingleSampled("COMPOSITEBUFFERMS", textureOf(layer.m_compositionBuffer));
    bindSingleSampled("WORLDSPACEPOSITIONBUFFERMS", textureOf(layer.m_worldSpacePositionBuffer));
}

// Replaces the target a layer slot holds by `fresh`, giving the old one back.
void Replace(D3D11::RenderTarget*& slot, D3D11::RenderTarget* fresh)
{
    OffscreenLayers::GiveBack(slot);
    slot = fresh;
}

} // namespace RenderToSurfacesShared

// ---- layer and jobs ----------------------------------------------------------------------------

RenderToSurfacesRenderLayer::RenderToSurfacesRenderLayer()
{
    m_enabled = 1;
    m_ownDepth = 0;
    m_halfResolution = 0;
    m_alpha = 0.0f;
}

RenderToSurfacesRenderLayer::~RenderToSurfacesRenderLayer() = default;

void RenderToSurfacesRenderLayer::EndPass(RenderContext& context, RenderManager& renderManager, int32_t passId)
{
    RenderLayer::EndPass(context, renderManager, passId);
}

RenderToSurfacesJob::RenderToSurfacesJob(RenderToSurfacesNode& node) : m_node(node) {}

RenderToSurfacesJob::~RenderToSurfacesJob() = default;

void RenderToSurfacesJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    m_node.ProjectOntoSurfaces(context, renderManager);
}

RenderToSurfaceGBuffersJob::RenderToSurfaceGBuffersJob(RenderToSurfacesNode& node) : m_node(node) {}

RenderToSurfaceGBuffersJob::~RenderToSurfaceGBuffersJob() = default;

void RenderToSurfaceGBuffersJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    Scenegraph::CameraState saved;
    context.SaveCamera(saved);
    m_node.MergeGBuffers(context, renderManager);
    context.RestoreCamera(saved);
}

// ---- node --------------------------------------------------------------------------------------

RenderToSurfacesNode::RenderToSurfacesNode()
{
    for (Scenegraph::NodeInput* input : {&m_affectingLightsInput, &m_excludedLightsInput}) {
        input->AddAcceptedType(Scenegraph::LightNode::kTypeId);
        input->AddAcceptedType(SkyLightNode::kTypeId);
    }
    m_targetSurfacesInput.AddAcceptedType(ObjectNode::kTypeId);
    m_layer.m_owner = this;
    m_multiViewSet.Reset();
    m_surfacesJob = new RenderToSurfacesJob(*this);
    m_gBuffersJob = new RenderToSurfaceGBuffersJob(*this);
    AcquireSharedObjects();
}

RenderToSurfacesNode::~RenderToSurfacesNode()
{
    m_surfacesJob->Release();
    m_gBuffersJob->Release();
    RenderToSurfacesShared::g_quad.Release(m_quad);
    RenderToSurfacesShared::g_effect.Release(m_defaultShader);
    m_layer.ReleaseTargets();
}

uint64_t RenderToSurfacesNode::GetTypeId() const { return kTypeId; }

uint32_t RenderToSurfacesNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_targetSurfacesInput);
    out.Add(&m_renderedNodesInput);
    out.Add(&m_affectingLightsInput);
    out.Add(&m_excludedLightsInput);
    return BaseNode::GetInputs(out);
}

void RenderToSurfacesNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again when its jobs run.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_defaultShader)
        m_defaultShader = RenderToSurfacesShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = RenderToSurfacesShared::g_quad.Acquire();
}

BaseShader* RenderToSurfacesNode::CurrentShader()
{
    AcquireSharedObjects();
    return m_shader ? m_shader : m_defaultShader;
}

uint32_t RenderToSurfacesNode::ClampSize(uint32_t size) { return std::clamp(size, kMinSize, kMaxSize); }

Core::Matrix4 RenderToSurfacesNode::CubeFaceView(uint32_t face)
{
    using RenderToSurfacesShared::kHalfTurn;
    using RenderToSurfacesShared::kQuarterTurn;
    // Rotations about x, y and z of the six faces.
    static const float kAngles[6][3] = {{0.0f, kQuarterTurn, 0.0f},  {0.0f, -kQuarterTurn, 0.0f},
                                        {-kQuarterTurn, 0.0f, 0.0f}, {kQuarterTurn, 0.0f, 0.0f},
                                        {0.0f, 0.0f, 0.0f},          {0.0f, kHalfTurn, 0.0f}};
    const float* a = kAngles[std::min(face, 5u)];
    return Core::Matrix4::Inverse(Core::Matrix4::FromHeadingPitchBank(a[0], a[1], a[2]));
}

void RenderToSurfacesNode::SetUpLayer(const RenderContext& context)
{
    m_layer.m_enabled = 1;
    m_layer.m_ownDepth = 1;
    m_layer.m_halfResolution = 0;
    m_layer.m_alpha = 0.0f;
    m_layer.m_includedLights.Clear();
    m_layer.m_excludedLights.Clear();
    m_layer.m_cameraOverride = nullptr;
    m_layer.m_sizeOverride[0] = m_width;
    m_layer.m_sizeOverride[1] = m_height;
    m_layer.m_cameraPosition[0] = context.m_eyePosition.x;
    m_layer.m_cameraPosition[1] = context.m_eyePosition.y;
    m_layer.m_cameraPosition[2] = context.m_eyePosition.z;
    std::copy(m_backgroundColour, m_backgroundColour + 4, m_layer.m_backgroundColour);
    m_layer.m_compositeOrder = -100.0f;
    m_layer.m_owner = this;
    m_layer.m_deferred = static_cast<uint8_t>(m_deferredLighting != 0);
    m_layer.m_msaa = 0;
}

void RenderToSurfacesNode::QueueJobs(RenderContext& context, RenderManager& manager)
{
    // Once per frame: the first visit of the frame finds the layer unused.
    if (m_layer.m_usageRefCount != 0)
        return;
    manager.AddUsedRenderLayer(&m_layer);
    RenderPass* gBufferPass = manager.FindRenderPass(RenderPass::kDeferredGBuffer);
    if (m_deferredLighting && gBufferPass) {
        gBufferPass->AddPostJob(context, m_gBuffersJob);
        return;
    }
    if (RenderPass* alphaPass = manager.FindRenderPass(RenderPass::kAlpha))
        alphaPass->AddPostJob(context, m_surfacesJob);
}

void RenderToSurfacesNode::BuildViews(RenderContext& context)
{
    MultiViewSet& set = m_multiViewSet;
    if (m_use360) {
        set.m_count = 6;
        set.m_cube = 1;
        set.m_viewWidth = set.m_viewHeight = static_cast<int32_t>(m_height);
        const float size = static_cast<float>(m_height);
        for (uint32_t i = 0; i < 6; ++i) {
            set.m_viewTransforms[i] = CubeFaceView(i);
            set.m_projections[i] = m_projection;
            set.m_viewProjections[i] = set.m_viewTransforms[i] * m_projection;
            set.m_inverseViewTransforms[i] = Core::Matrix4::Inverse(set.m_viewTransforms[i]);
            set.m_viewports[i] = MultiViewSet::Viewport{static_cast<float>(i % 4) * size,
                                                        static_cast<float>(i / 4) * size, size, size, 0.0f, 1.0f};
            set.m_eyePositions[i][0] = m_eyePosition.x;
            set.m_eyePositions[i][1] = m_eyePosition.y;
            set.m_eyePositions[i][2] = m_eyePosition.z;
            set.m_eyePositions[i][3] = 1.0f;
            set.m_viewWords[i] = 0;
        }
        return;
    }
    set.m_count = 0;
    set.m_cube = 0;
    set.m_viewWidth = static_cast<int32_t>(m_width);
    set.m_viewHeight = static_cast<int32_t>(m_height);
    const float width = static_cast<float>(m_width);
    const float height = static_cast<float>(m_height);
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_children.GetCount() && n < MultiViewSet::kMaxViews; ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child || !child->m_enabled || !child->IsActiveAtTime(context.m_globalTime) ||
            !child->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
            continue;
        auto* camera = static_cast<Scenegraph::BaseCameraNode*>(child);
        // Each view has the node's size.
        camera->BuildProjection(height > 0.0f ? width / height : 1.0f);
        set.m_viewTransforms[n] = camera->m_view;
        set.m_projections[n] = camera->m_projection;
        set.m_viewProjections[n] = camera->m_view * camera->m_projection;
        set.m_inverseViewTransforms[n] = Core::Matrix4();
        set.m_viewports[n] = MultiViewSet::Viewport{static_cast<float>(n % 4) * width,
                                                    static_cast<float>(n / 4) * height, width, height, 0.0f, 1.0f};
        const Core::Vector3 eye = camera->GetEyePosition();
        set.m_eyePositions[n][0] = eye.x;
        set.m_eyePositions[n][1] = eye.y;
        set.m_eyePositions[n][2] = eye.z;
        set.m_eyePositions[n][3] = 1.0f;
        set.m_viewWords[n] = 0;
        ++n;
    }
    if (n == 1) {
        // A single view: the node's own matrices, no multi-view rendering.
        m_view = set.m_viewTransforms[0];
        m_projection = set.m_projections[0];
        m_eyePosition = Core::Vector3(set.m_eyePositions[0][0], set.m_eyePositions[0][1], set.m_eyePositions[0][2]);
    } else {
        set.m_count = static_cast<int32_t>(n);
    }
}

void RenderToSurfacesNode::FillLightLists()
{
    for (uint32_t i = 0; i < m_affectingLightsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_affectingLightsInput.GetNode(i);
        if (RenderToSurfacesShared::IsLightOrSkyLight(node))
            m_layer.m_includedLights.PushBack(static_cast<Scenegraph::BaseNode*>(node));
    }
    for (uint32_t i = 0; i < m_excludedLightsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_excludedLightsInput.GetNode(i);
        if (RenderToSurfacesShared::IsLightOrSkyLight(node))
            m_layer.m_excludedLights.PushBack(static_cast<Scenegraph::BaseNode*>(node));
    }
}

void RenderToSurfacesNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                          Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled || !sceneContext || !sceneManager)
        return;
    // Renderer nodes are traversed only by the renderer's scenes, with its own context and
    // manager.
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(*sceneManager);
    m_width = ClampSize(m_width);
    m_height = ClampSize(m_height);
    m_layer.ReleaseTargets();

    const Core::Matrix4 nodeMatrix = m_world;
    if (m_passThrough) {
        // The children draw into the current layer as if the node were not there.
        m_world = Core::Matrix4();
        context.m_world = Core::Matrix4();
        context.UpdateWorldMatrices();
        BaseNode::UpdateChildren(parent, sceneContext, sceneManager);
        m_world = nodeMatrix;
        return;
    }
    // Projection onto surfaces needs the deferred renderer's targets.
    if (!manager.m_deferredShading)
        return;

    context.m_world = m_world;
    context.UpdateWorldMatrices();
    SetUpLayer(context);

    Scenegraph::CameraState savedCamera;
    context.SaveCamera(savedCamera);
    m_eyePosition = context.m_eyePosition;
    m_near = context.m_cameraNear;
    m_far = context.m_cameraFar;

    QueueJobs(context, manager);

    // The projector starts as a 90-degree perspective along the node's axes.
    context.m_cameraNode = nullptr;
    m_view = context.m_view;
    m_projection = context.m_projection;
    m_viewProjection = m_view * m_projection;
    m_eyePosition = Core::Vector3();
    m_layer.m_cameraPosition[0] = m_layer.m_cameraPosition[1] = m_layer.m_cameraPosition[2] = 0.0f;
    m_near = 0.1f;
    m_far = 1000.0f;
    m_layer.m_cameraOverride = &m_camera;
    m_view = Core::Matrix4();
    m_projection = Core::Matrix4::PerspectiveFov(RenderToSurfacesShared::kQuarterTurn, 1.0f, m_near, m_far);

    BuildViews(context);

    MultiViewSet::Restore(m_layer.m_multiViewSet, m_multiViewSet);
    context.m_view = m_view;
    context.m_projection = m_projection;
    // The layer renders through its camera, which carries the projector.
    m_camera.m_view = m_view;
    m_camera.m_projection = m_projection;
    m_camera.m_nearClip = m_near;
    m_camera.m_farClip = m_far;

    // The children record with the node's layer as their only target.
    RenderLayer* previousLayer = context.m_currentRenderLayer;
    RenderLayerTargetList previousTargets;
    for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
        previousTargets.Add(context.m_renderLayerTargets.At(i));
    context.m_currentRenderLayer = &m_layer;
    context.m_renderLayerTargets.Clear();
    RenderLayerTarget own;
    own.m_layer = &m_layer;
    context.m_renderLayerTargets.Add(own);
    context.UpdateViewProjectionMatrices();
    m_world = Core::Matrix4();
    context.m_world = Core::Matrix4();
    context.UpdateWorldMatrices();
    BaseNode::UpdateChildren(parent, sceneContext, sceneManager);

    FillLightLists();

    m_world = nodeMatrix;
    context.m_currentRenderLayer = previousLayer;
    context.m_renderLayerTargets.Clear();
    for (uint32_t i = 0; i < previousTargets.GetCount(); ++i)
        context.m_renderLayerTargets.Add(previousTargets.At(i));
    context.RestoreCamera(savedCamera);
}

// ---- surface projection ------------------------------------------------------------------------

void RenderToSurfacesNode::ProjectOntoSurfaces(RenderContext& context, RenderManager& renderManager)
{
    // Only the first accumulation sample projects.
    if (context.AccumulatedSamples() != 0)
        return;
    RenderLayer* previousLayer = context.m_currentRenderLayer;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTarget* composition = m_layer.m_compositionBuffer;
    if (composition && composition->GetTexture() && device && device->GetDeviceContext()) {
        Scenegraph::CameraState savedCamera;
        context.SaveCamera(savedCamera);
        const int32_t savedViewCount = context.m_activeMultiViewSet.m_count;
        context.m_activeMultiViewSet.m_count = 0;
        context.m_currentRenderLayer = &m_layer;

        const Gpu::Texture2DDesc& desc = composition->GetDesc();
        D3D11::RenderTarget* colour = RenderToSurfacesShared::TargetCache()->LockRenderTarget(
            static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height), desc.Format, 1);
        if (colour && colour->GetTexture()) {
            Gpu::Context* gpu = device->GetDeviceContext();
            Gpu::Resource* source = composition->GetTexture()->GetTexture2D();
            Gpu::Resource* destination = colour->GetTexture()->GetTexture2D();
            if (desc.SampleDesc.Count < 2)
                gpu->CopyResource(destination, source);
            else
                gpu->ResolveSubresource(destination, 0, source, 0, desc.Format);
            m_savedViewProjection = m_viewProjection;

            // Post-process, image generator and image-processing children work on the copy.
            for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
                Scenegraph::BaseNode* child = m_children.At(i);
                if (!child || !child->m_enabled || !child->IsActiveAtTime(context.m_globalTime))
                    continue;
                if (child->IsKindOf(BasePostProcessNode::kTypeId)) {
                    static_cast<BasePostProcessNode*>(child)->Apply(colour, context);
                } else if (child->IsKindOf(BaseGeneratorNode::kTypeId)) {
                    static_cast<BaseGeneratorNode*>(child)->DrawOverTarget(context, &colour);
                } else if (child->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
                    D3D11::RenderTarget* result = nullptr;
                    D3D11::RenderTarget* auxiliary = nullptr;
                    static_cast<VideoProcessingBaseNode*>(child)->ProcessFrame(context, &result, &auxiliary, colour, 0);
                    if (result && result != colour)
                        OffscreenLayers::GiveBack(result);
                    if (auxiliary && auxiliary != colour)
                        OffscreenLayers::GiveBack(auxiliary);
                }
            }
            if (renderManager.m_usedLayers.GetCount() > 0 && *renderManager.m_usedLayers.At(0))
                ApplyToSurfaces(context, **renderManager.m_usedLayers.At(0), colour);
        }
        OffscreenLayers::GiveBack(colour);
        context.RestoreCamera(savedCamera);
        context.m_activeMultiViewSet.m_count = savedViewCount;
        context.UpdateViewProjectionMatrices();
    }
    m_layer.ReleaseTargets();
    context.m_currentRenderLayer = previousLayer;
}

void RenderToSurfacesNode::RedrawComposition(RenderContext& context, RenderLayer& layer, BaseShader& shader,
                                             const char* technique)
{
    D3D11::ShaderTechnique* selected = shader.GetTechniqueByName(technique);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!selected || !device || !m_quad || !layer.m_compositionBuffer)
        return;
    D3D11::RenderTarget* fresh = RenderToSurfacesShared::BorrowLike(*layer.m_compositionBuffer,
                                                                    layer.m_compositionBuffer->GetDesc().Format);
    if (!fresh)
        return;
    D3D11::RenderTarget* targets[1] = {fresh};
    if (!device->PushRenderTargets(targets, 1, nullptr, false)) {
        OffscreenLayers::GiveBack(fresh);
        return;
    }
    shader.SelectTechnique(selected);
    m_quad->Draw(context, shader);
    device->PopRenderTargets();
    // The old target is read by the draw; it goes back only now.
    RenderToSurfacesShared::Replace(layer.m_compositionBuffer, fresh);
}

void RenderToSurfacesNode::ApplyToSurfaces(RenderContext& context, RenderLayer& layer, D3D11::RenderTarget* colour)
{
    BaseShader* shader = CurrentShader();
    if (!shader || !layer.m_compositionBuffer || !colour)
        return;
    RenderToSurfacesShared::BindLayerBuffers(*shader, layer, context);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (m_multiViewSet.m_cube) {
        D3D11::RenderTargetCache* cache = RenderToSurfacesShared::TargetCache();
        const uint32_t format = colour->GetDesc().Format;
        const int32_t size = static_cast<int32_t>(m_height);
        D3D11::TextureArray* cube = cache ? cache->LockTextureArray(size, size, 6, format, format, false, 1, false, 0, 0)
                                          : nullptr;
        D3D11::ShaderTechnique* copy = shader->GetTechniqueByName("CopyToCubeMap");
        if (!cube || !copy || !m_quad || cube->GetSliceRenderTargets().GetCount() < 6) {
            if (cube)
                cache->UnlockTextureArray(cube);
            return;
        }
        RenderToSurfacesShared::SetVector3(*shader, "RTTTEYEPOSITION",
                                           Core::Vector3(m_multiViewSet.m_eyePositions[0][0],
                                                         m_multiViewSet.m_eyePositions[0][1],
                                                         m_multiViewSet.m_eyePositions[0][2]));
        RenderToSurfacesShared::SetTarget(*shader, "RTTCOLOURBUFFERMS", colour);
        for (uint32_t i = 0; i < 6; ++i) {
            RenderToSurfacesShared::SetFloat(*shader, "FACEOFFSETX", static_cast<float>((i % 4) * m_height));
            RenderToSurfacesShared::SetFloat(*shader, "FACEOFFSETY", static_cast<float>((i / 4) * m_height));
            D3D11::RenderTarget* targets[1] = {*cube->GetSliceRenderTargets().At(i)};
            if (!device->PushRenderTargets(targets, 1, nullptr, false))
                continue;
            shader->SelectTechnique(copy);
            m_quad->Draw(context, *shader);
            device->PopRenderTargets();
        }
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("RTTCUBETEXTURE"))
            param->SetTextureArray(cube);
        RedrawComposition(context, layer, *shader, "ApplyCubeToSurfaces");
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("RTTCUBETEXTURE"))
            param->SetTextureArray(nullptr);
        cache->UnlockTextureArray(cube);
        return;
    }
    RenderToSurfacesShared::SetTarget(*shader, "RTTTEXTURE", colour);
    const uint32_t views = static_cast<uint32_t>(std::max(m_multiViewSet.m_count, 1));
    shader->SetBySemantic("RTTNUMMULTIVIEWS", views);
    const uint32_t entries = std::min(views, MultiViewSet::kMaxViews);
    if (m_multiViewSet.m_count <= 1) {
        // A single view: the node's own projector.
        const Core::Matrix4 viewProjection = m_view * m_projection;
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("RTTVIEWPROJECTIONS"))
            param->SetMatrixArray(&viewProjection, 1);
        const float eye[4] = {m_eyePosition.x, m_eyePosition.y, m_eyePosition.z, 1.0f};
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("RTTEYEPOSITIONS"))
            param->SetFloat4Array(eye, 1);
    } else {
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("RTTVIEWPROJECTIONS"))
            param->SetMatrixArray(m_multiViewSet.m_viewProjections, entries);
        if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("RTTEYEPOSITIONS"))
            param->SetFloat4Array(&m_multiViewSet.m_eyePositions[0][0], entries);
    }
    RedrawComposition(context, layer, *shader, "ApplyToSurfaces");
    RenderToSurfacesShared::SetTarget(*shader, "RTTTEXTURE", nullptr);
}

// ---- G-buffer merge ----------------------------------------------------------------------------

void RenderToSurfacesNode::MergeGBuffers(RenderContext& context, RenderManager& renderManager)
{
    if (renderManager.m_usedLayers.GetCount() == 0 || !*renderManager.m_usedLayers.At(0))
        return;
    RenderLayer& layer = **renderManager.m_usedLayers.At(0);
    BaseShader* shader = CurrentShader();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::ShaderTechnique* technique = shader ? shader->GetTechniqueByName("ApplyToGBuffers") : nullptr;
    if (!technique || !device || !m_quad || !m_layer.GetOwnDepthTexture() || !m_layer.m_normalBuffer ||
        !m_layer.m_faceNormalBuffer || !m_layer.m_specularBuffer || !m_layer.m_colourBuffer ||
        !layer.m_normalBuffer)
        return;
    using namespace RenderToSurfacesShared;
    RenderToSurfacesShared::BindLayerBuffers(*shader, layer, context);
    SetTexture(*shader, "RTTDEPTHBUFFERMS", m_layer.GetOwnDepthTexture());
    SetTarget(*shader, "RTTNORMALBUFFERMS", m_layer.m_normalBuffer);
    SetTarget(*shader, "RTTFACENORMALBUFFERMS", m_layer.m_faceNormalBuffer);
    SetTarget(*shader, "RTTCOLOURBUFFERMS", m_layer.m_colourBuffer);
    SetTarget(*shader, "RTTSPECULARBUFFERMS", m_layer.m_specularBuffer);
    shader->SetBySemantic("RTTVIEW", m_view);
    shader->SetBySemantic("RTTPROJECTION", m_projection);
    shader->SetBySemantic("RTTVIEWINVERSE", Core::Matrix4::Inverse(m_view));
    shader->SetBySemantic("RTTTRANSFORM", m_viewProjection);
    SetVector3(*shader, "RTTTEYEPOSITION", m_eyePosition);
    const float m00 = m_projection.m[0][0];
    const float m11 = m_projection.m[1][1];
    SetFloat2(*shader, "RTTINVPROJSCALE", m00 != 0.0f ? 1.0f / m00 : 0.0f, m11 != 0.0f ? 1.0f / m11 : 0.0f);
    SetFloat2(*shader, "RTTTEXTURESIZE", static_cast<float>(m_layer.m_normalBuffer->GetWidth()),
              static_cast<float>(m_layer.m_normalBuffer->GetHeight()));
    const float depthRange = m_far - m_near;
    SetFloat2(*shader, "RTTCAMERABACKPROJECT", depthRange != 0.0f ? m_far / depthRange : 0.0f,
              depthRange != 0.0f ? -(m_near * m_far) / depthRange : 0.0f);

    // Five new targets of L's size and samples: world position, colour, normal, specular and
    // face normal, in that order.
    const D3D11::RenderTarget& like = *layer.m_normalBuffer;
    auto formatOf = [&](const D3D11::RenderTarget* target, uint32_t fallback) {
        return target ? target->GetDesc().Format : fallback;
    };
    D3D11::RenderTarget* fresh[5] = {
        BorrowLike(like, Gpu::FORMAT_R32G32B32A32_FLOAT),
        BorrowLike(like, formatOf(layer.m_colourBuffer, Gpu::FORMAT_R8G8B8A8_UNORM)),
        BorrowLike(like, formatOf(layer.m_normalBuffer, Gpu::FORMAT_R16G16B16A16_FLOAT)),
        BorrowLike(like, formatOf(layer.m_specularBuffer, Gpu::FORMAT_R8G8B8A8_UNORM)),
        BorrowLike(like, formatOf(layer.m_faceNormalBuffer, Gpu::FORMAT_R8G8B8A8_UNORM)),
    };
    const bool complete = std::all_of(fresh, fresh + 5, [](const D3D11::RenderTarget* t) { return t != nullptr; });
    if (!complete || !device->PushRenderTargets(fresh, 5, nullptr, false)) {
        for (D3D11::RenderTarget*& target : fresh)
            OffscreenLayers::GiveBack(target);
        return;
    }
    shader->SelectTechnique(technique);
    m_quad->Draw(context, *shader);
    device->PopRenderTargets();
    for (const char* semantic : {"COLOURBUFFERMS", "NORMALBUFFERMS", "FACENORMALBUFFERMS", "SPECULARBUFFERMS",
                                 "WORLDSPACEPOSITIONBUFFERMS"})
        SetTexture(*shader, semantic, nullptr);

    // The new targets take the place of L's; one L does not hold goes back at once.
    auto take = [](D3D11::RenderTarget*& slot, D3D11::RenderTarget*& target) {
        if (slot)
            Replace(slot, target);
        else
            OffscreenLayers::GiveBack(target);
        target = nullptr;
    };
    take(layer.m_colourBuffer, fresh[1]);
    take(layer.m_normalBuffer, fresh[2]);
    take(layer.m_specularBuffer, fresh[3]);
    take(layer.m_faceNormalBuffer, fresh[4]);
    if (layer.m_worldSpacePositionBuffer || layer.m_depthStencil)
        Replace(layer.m_worldSpacePositionBuffer, fresh[0]);
    else
        OffscreenLayers::GiveBack(fresh[0]);
}

} // namespace Orvane::Fwd

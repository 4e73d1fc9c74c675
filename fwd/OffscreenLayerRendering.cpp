#include "fwd/OffscreenLayerRendering.h"

#include "Core/Math/Vector.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/FieldNode.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <algorithm>

namespace Orvane::Fwd::OffscreenLayers {

namespace {

// Field nodes are recognised by their kind alone here.
constexpr uint64_t kFieldNodeTypeId = FieldNode::kTypeId;

Scenegraph::BaseCameraNode* AsCameraNode(Core::BaseNode* node)
{
    if (!node || !node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
        return nullptr;
    return static_cast<Scenegraph::BaseCameraNode*>(static_cast<Scenegraph::BaseNode*>(node));
}

D3D11::RenderTargetCache* TargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// The bound target's size, else the context's viewport, else its output rectangle.
void BoundTargetSize(const RenderContext& context, uint32_t& width, uint32_t& height)
{
    width = height = 0;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (device && device->GetRenderTargetStack().GetDepth() > 0)
        if (const D3D11::RenderTarget* target = device->GetRenderTargetStack().GetRenderTarget(0)) {
            width = target->GetWidth();
            height = target->GetHeight();
        }
    const PixelRect* rects[2] = {&context.m_viewportRect, &context.m_outputRect};
    for (const PixelRect* rect : rects)
        if (width == 0 || height == 0) {
            width = static_cast<uint32_t>(std::max(0, rect->m_x1 - rect->m_x0));
            height = static_cast<uint32_t>(std::max(0, rect->m_y1 - rect->m_y0));
        }
}

void DrawLayerViews(RenderLayer& layer, int32_t passId, RenderContext& context, RenderManager& renderManager,
                    Scenegraph::BaseCameraNode* camera, bool filmOffset)
{
    const int32_t views = camera ? camera->GetViewCount(context) : 1;
    for (int32_t v = 0; v < views; ++v) {
        if (camera) {
            camera->BeginView(context, static_cast<uint32_t>(v), false);
            context.m_view = camera->m_view;
            context.m_projection = camera->m_projection;
        }
        MultiViewSet::Restore(context.m_activeMultiViewSet, layer.m_multiViewSet);
        context.UpdateViewProjectionMatrices();

        uint32_t width = 0;
        uint32_t height = 0;
        BoundTargetSize(context, width, height);
        const uint32_t n = static_cast<uint32_t>(std::max<int32_t>(layer.m_multiViewSet.m_count, 1));
        const uint32_t columns = std::min(n, 4u);
        const uint32_t rows = (n + 3) / 4;
        if (camera)
            camera->BuildFilmOffsetMatrix(context, std::max(1u, width / columns), std::max(1u, height / rows),
                                          filmOffset, layer.m_projectionFlag != 0);
        else
            context.m_extraCameraMatrix = Core::Matrix4();
        const Core::Matrix4 offset = context.m_extraCameraMatrix;
        MultiViewSet& active = context.m_activeMultiViewSet;
        for (int32_t i = 0; i < std::min<int32_t>(active.m_count, MultiViewSet::kMaxViews); ++i) {
            active.m_projections[i] = active.m_projections[i] * offset;
            active.m_viewProjections[i] = active.m_viewProjections[i] * offset;
        }
        const Core::Matrix4 projection = context.m_projection;
        context.m_projection = context.m_projection * offset;
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
        if (renderManager.BuildBufferedDrawcallList(context, passId) > 0)
            renderManager.RenderBufferedDrawcalls(context, passId);
        if (camera)
            camera->EndView(context, static_cast<uint32_t>(v), false);
        context.m_projection = projection;
    }
    if (camera)
        camera->EndViews(context, false);
}

// Draws the texture over the whole bound target with the effect's technique.
void DrawCopy(BaseShader& effect, BaseGeometry& quad, D3D11::Texture* texture, RenderContext& context)
{
    D3D11::ShaderTechnique* technique = effect.GetTechniqueByName("CopyResolveLinearToGamma");
    if (!technique)
        return;
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("RTTTEXTURE"))
        param->SetTexture(texture);
    effect.SelectTechnique(technique);
    quad.Draw(context, effect);
}

// Converts `source` into `output` through the linear-to-gamma copy.
void ConvertInto(D3D11::RenderTarget* output, D3D11::Texture* source, RenderContext& context, BaseShader& effect,
                 BaseGeometry& quad)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTarget* targets[1] = {output};
    if (!device || !device->PushRenderTargets(targets, 1, nullptr, false))
        return;
    DrawCopy(effect, quad, source, context);
    device->PopRenderTargets();
}

bool IsActiveNow(const Scenegraph::BaseNode& node, const RenderContext& context)
{
    return node.IsActiveAtTime(context.m_globalTime);
}

} // namespace

void UseCamera(Scenegraph::BaseCameraNode& camera, RenderContext& context)
{
    context.m_cameraNode = &camera;
    context.m_view = camera.m_view;
    context.m_projection = camera.m_projection;
    float focus[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    camera.GetFocusParameters(focus, static_cast<float>(context.m_time));
    std::copy(focus, focus + 4, context.m_dofParams);
    context.UpdateViewProjectionMatrices();
    context.m_cameraNear = camera.GetNearClip();
    context.m_cameraFar = camera.GetFarClip();
}

void RenderLayerPasses(RenderLayer& layer, RenderContext& context, RenderManager& renderManager, bool filmOffset)
{
    Scenegraph::CameraState savedCamera;
    context.SaveCamera(savedCamera);
    const double time = context.m_time;
    const Core::Vector3 eye = context.m_eyePosition;
    const MultiViewSet viewSet = context.m_viewMultiViewSet;
    const MultiViewSet activeSet = context.m_activeMultiViewSet;
    const Core::Matrix4 extra = context.m_extraCameraMatrix;

    Scenegraph::BaseCameraNode* camera = AsCameraNode(layer.m_cameraOverride);
    const int32_t passes[2] = {0, 1};
    for (int32_t passId : passes) {
        context.m_currentRenderLayer = &layer;
        if (camera)
            context.m_cameraNode = camera;
        if (passId == 1)
            renderManager.RenderPostProcessing(context, 1);
        context.m_time = time;
        context.m_eyePosition = camera ? Core::Vector3(layer.m_cameraPosition[0], layer.m_cameraPosition[1],
                                                       layer.m_cameraPosition[2])
                                       : eye;
        if (layer.m_enabled) {
            layer.BeginPass(context, renderManager, passId, 7);
            DrawLayerViews(layer, passId, context, renderManager, AsCameraNode(context.m_cameraNode), filmOffset);
            layer.EndPass(context, renderManager, passId);
        }
        if (passId == 1) {
            if (DeferredRenderer* deferred = renderManager.GetDeferredRenderer())
                deferred->ResolveMSAALayer(context, renderManager, layer);
            renderManager.RenderPostProcessing(context, 0);
        }
        context.RestoreCamera(savedCamera);
        context.m_time = time;
        context.m_eyePosition = eye;
        context.m_viewMultiViewSet = viewSet;
        context.m_activeMultiViewSet = activeSet;
        context.m_extraCameraMatrix = extra;
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
    }
    context.m_currentRenderLayer = nullptr;
}

bool CopyLayerToOutput(RenderLayer& layer, D3D11::RenderTarget*& output, RenderContext& context,
                       RenderManager& renderManager, BaseShader* effect, BaseGeometry* quad)
{
    D3D11::RenderTarget* colour = layer.m_compositionBuffer;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = TargetCache();
    if (!colour || !colour->GetTexture() || !device || !cache)
        return false;
    const Gpu::Texture2DDesc& desc = colour->GetDesc();
    if (output && (output->GetWidth() != desc.Width || output->GetHeight() != desc.Height ||
                   output->GetDesc().Format != desc.Format))
        GiveBack(output);
    if (!output)
        output = cache->LockRenderTarget(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height),
                                         desc.Format, 1);
    if (!output || !output->GetTexture())
        return false;

    Gpu::Context* gpu = device->GetDeviceContext();
    const bool toGamma = renderManager.m_linearSpaceLighting != 0 && effect && quad;
    Gpu::Resource* source = colour->GetTexture()->GetTexture2D();
    Gpu::Resource* destination = output->GetTexture()->GetTexture2D();
    if (desc.SampleDesc.Count <= 1) {
        if (toGamma)
            ConvertInto(output, colour->GetTexture(), context, *effect, *quad);
        else
            gpu->CopyResource(destination, source);
        return true;
    }
    if (!toGamma) {
        gpu->ResolveSubresource(destination, 0, source, 0, desc.Format);
        return true;
    }
    D3D11::RenderTarget* resolved = cache->LockRenderTarget(static_cast<int32_t>(desc.Width),
                                                            static_cast<int32_t>(desc.Height), desc.Format, 1);
    if (!resolved)
        return true;
    gpu->ResolveSubresource(resolved->GetTexture()->GetTexture2D(), 0, source, 0, desc.Format);
    ConvertInto(output, resolved->GetTexture(), context, *effect, *quad);
    cache->UnlockRenderTarget(resolved);
    return true;
}

void ApplyChildImages(Scenegraph::BaseNode& node, RenderContext& context, D3D11::RenderTarget*& output,
                      const Core::BaseNode* layerCamera)
{
    for (uint32_t i = 0; i < node.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = node.GetChild(i);
        if (!child || !child->m_enabled)
            continue;
        if (child->IsKindOf(BasePostProcessNode::kTypeId))
            continue; // it acts inside the layer
        if (child->IsKindOf(BaseGeneratorNode::kTypeId)) {
            if (IsActiveNow(*child, context))
                static_cast<BaseGeneratorNode*>(child)->DrawOverTarget(context, &output);
            continue;
        }
        if (child->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
            if (IsActiveNow(*child, context)) {
                D3D11::RenderTarget* result = nullptr;
                D3D11::RenderTarget* auxiliary = nullptr;
                static_cast<VideoProcessingBaseNode*>(child)->ProcessFrame(context, &result, &auxiliary, output, 0);
                if (result && result != output)
                    GiveBack(result);
                if (auxiliary && auxiliary != output)
                    GiveBack(auxiliary);
            }
            continue;
        }
        if (child->IsKindOf(Scenegraph::BaseCameraNode::kTypeId) && child != layerCamera)
            continue;
        if (child->IsKindOf(kFieldNodeTypeId))
            continue;
        ApplyChildImages(*child, context, output, layerCamera);
    }
}

void PreviewScale(float viewportWidth, float viewportHeight, float textureWidth, float textureHeight,
                  float& scaleX, float& scaleY)
{
    scaleX = scaleY = 1.0f;
    if (viewportWidth <= 0.0f || viewportHeight <= 0.0f || textureWidth <= 0.0f || textureHeight <= 0.0f)
        return;
    const float a = (viewportWidth / viewportHeight) / (textureWidth / textureHeight);
    const float b = 1.0f / std::max(a, 1.0f);
    scaleX = b;
    scaleY = a * b;
}

void DrawPreview(BaseShader* effect, BaseGeometry* quad, D3D11::Texture* texture, bool showAlpha,
                 RenderContext& context)
{
    if (!effect || !quad || !texture)
        return;
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName(showAlpha ? "ColorNormalAlpha" : "ColorNormal");
    if (!technique)
        return;
    uint32_t width = 0;
    uint32_t height = 0;
    BoundTargetSize(context, width, height);
    const PixelRect& viewport = context.m_viewportRect;
    if (viewport.m_x1 > viewport.m_x0 && viewport.m_y1 > viewport.m_y0) {
        width = static_cast<uint32_t>(viewport.m_x1 - viewport.m_x0);
        height = static_cast<uint32_t>(viewport.m_y1 - viewport.m_y0);
    }
    const Gpu::Texture2DDesc& desc = texture->GetDesc();
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    PreviewScale(static_cast<float>(width), static_cast<float>(height), static_cast<float>(desc.Width),
                 static_cast<float>(desc.Height), scaleX, scaleY);
    if (D3D11::ShaderParam* param = effect->GetParameterBySemantic("RTTTEXTURE"))
        param->SetTexture(texture);
    if (D3D11::ShaderParam* param = effect->GetParameterBySemantic("RTTTEXTURESCALE"))
        param->SetVector2(Core::Vector2(scaleX, scaleY));
    effect->SelectTechnique(technique);
    quad->Draw(context, *effect);
}

void GiveBack(D3D11::RenderTarget*& target)
{
    if (!target)
        return;
    if (D3D11::RenderTargetCache* cache = TargetCache())
        cache->UnlockRenderTarget(target);
    target = nullptr;
}

BaseGeometry* SharedQuad::Acquire()
{
    if (m_instance) {
        m_instance->AddRef();
        return m_instance;
    }
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return nullptr;
    m_instance = CreateQuadGeometry(false, false, false);
    return m_instance;
}

void SharedQuad::Release(BaseGeometry*& quad)
{
    if (!quad)
        return;
    if (quad == m_instance && quad->GetRefCount() == 1)
        m_instance = nullptr;
    quad->Release();
    quad = nullptr;
}

} // namespace Orvane::Fwd::OffscreenLayers

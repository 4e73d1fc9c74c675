// The render manager's passes: creation, ordering and execution over the used layers.
#include "fwd/RenderManager.h"

#include "Core/System/Log.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/RenderAbort.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderPass.h"
#include "scenegraph/BaseCameraNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

constexpr const char* kPassesModule = "RenderManager";

void PassTimerBegin(const char* section)
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->Begin(section, nullptr);
}

void PassTimerEnd()
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->End();
}

// The node as a camera, or null when it is none.
Scenegraph::BaseCameraNode* AsCamera(Core::BaseNode* node)
{
    if (!node || !node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
        return nullptr;
    return static_cast<Scenegraph::BaseCameraNode*>(static_cast<Scenegraph::BaseNode*>(node));
}

// The size of the bound render target, else of the context's render rectangle, else of
// its output rectangle.
void CurrentTargetSize(const RenderContext& context, uint32_t& width, uint32_t& height)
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

int32_t RectWidth(const PixelRect& rect) { return rect.m_x1 - rect.m_x0; }
int32_t RectHeight(const PixelRect& rect) { return rect.m_y1 - rect.m_y0; }

// Post-multiplies the active views' projections by the projection offset.
void OffsetMultiViewProjections(MultiViewSet& set, const Core::Matrix4& offset)
{
    const int32_t count = std::min<int32_t>(set.m_count, MultiViewSet::kMaxViews);
    for (int32_t i = 0; i < count; ++i) {
        set.m_projections[i] = set.m_projections[i] * offset;
        set.m_viewProjections[i] = set.m_viewProjections[i] * offset;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// pass records
// ---------------------------------------------------------------------------------------

RenderPass* RenderManager::GetRenderPass(int32_t id)
{
    if (RenderPass* pass = FindRenderPass(id))
        return pass;
    if (m_passCount == m_passes.size())
        m_passes.push_back(std::make_unique<RenderPass>());
    RenderPass* pass = m_passes[m_passCount++].get();
    pass->Init(id);
    return pass;
}

RenderPass* RenderManager::FindRenderPass(int32_t id)
{
    for (uint32_t i = 0; i < m_passCount; ++i)
        if (m_passes[i]->m_id == id)
            return m_passes[i].get();
    return nullptr;
}

RenderPass* RenderManager::GetRenderPassAt(uint32_t index) const
{
    return index < m_passCount ? m_passes[index].get() : nullptr;
}

// ---------------------------------------------------------------------------------------
// element steps
// ---------------------------------------------------------------------------------------

uint32_t RenderManager::BuildBufferedDrawcallList(RenderContext& context, int32_t passId)
{
    m_bufferedDrawcalls.Clear();
    if (s_testHook)
        return s_testHook->OnBuildBufferedDrawcallList(context, *this, passId);
    return FilterElements(context, passId, true);
}

void RenderManager::RenderBufferedDrawcalls(RenderContext& context, int32_t passId)
{
    PassTimerBegin("RenderBufferedDrawcalls");
    if (s_testHook) {
        s_testHook->OnRenderBufferedDrawcalls(context, *this, passId);
    } else {
        // The light passes draw with the techniques of the shadow passes they stand for.
        const int32_t drawnAs = passId == -6 ? 3 : passId == -17 ? 4 : passId;
        const double time = context.m_time;
        for (uint32_t i = 0; i < m_bufferedDrawcalls.GetCount(); ++i) {
            context.m_time = time;
            (*m_bufferedDrawcalls.At(i))->Render(context, *this, drawnAs);
        }
        context.m_time = time;
    }
    PassTimerEnd();
}

uint32_t RenderManager::RenderDrawcallsForRenderPass(RenderContext& context, int32_t passId)
{
    PassTimerBegin("RenderDrawcallsForRenderPass");
    const uint32_t drawn = s_testHook ? s_testHook->OnRenderDrawcallsForRenderPass(context, *this, passId)
                                      : FilterElements(context, passId, false);
    PassTimerEnd();
    return drawn;
}

// ---------------------------------------------------------------------------------------
// execution
// ---------------------------------------------------------------------------------------

void RenderManager::ExecuteRenderPasses(RenderContext& context)
{
    if (m_passCount == 0)
        return;
    context.m_currentRenderLayer = nullptr;

    RenderPass* table[kMaxPasses];
    const uint32_t count = std::min<uint32_t>(m_passCount, kMaxPasses);
    if (m_passCount > kMaxPasses && !m_passLimitReported) {
        m_passLimitReported = true;
        ORV_WARNING(kPassesModule) << "Warning: " << m_passCount << " render passes in one frame; only the first "
                             << kMaxPasses << " are executed.";
    }
    for (uint32_t i = 0; i < count; ++i)
        table[i] = m_passes[i].get();
    // Exchange ordering; equal keys keep no guaranteed order.
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = i + 1; j < count; ++j)
            if (table[j]->GetSortOrder() < table[i]->GetSortOrder())
                std::swap(table[i], table[j]);

    const PixelRect full = context.m_outputRect;
    for (uint32_t i = 0; i < count; ++i) {
        RenderPass& pass = *table[i];
        PassTimerBegin("ExecuteRenderPass");
        const PixelRect sub = context.m_viewportRect;
        const int32_t width = RectWidth(sub);
        const int32_t height = RectHeight(sub);
        const bool tiled = pass.m_id == RenderPass::kDeferredGBuffer &&
                           (width != RectWidth(full) || height != RectHeight(full));
        // A sub-viewport without area cannot step over the target: the pass then runs once.
        if (!tiled || width <= 0 || height <= 0) {
            ExecutePass(pass, context);
            PassTimerEnd();
            continue;
        }
        for (int32_t y = 0; y < RectHeight(full); y += height)
            for (int32_t x = 0; x < RectWidth(full); x += width) {
                context.m_viewportRect = PixelRect{x, y, x + width, y + height};
                ExecutePass(pass, context);
                RenderAbortCallback callback = GetRenderAbortCallback();
                if (callback && !callback()) {
                    context.m_viewportRect = full;
                    PassTimerEnd();
                    return;
                }
            }
        context.m_viewportRect = full;
        PassTimerEnd();
    }
}

void RenderManager::ExecutePass(RenderPass& pass, RenderContext& context)
{
    if (!context.m_cameraNode) {
        ORV_LOG_AT(2, kPassesModule, __LINE__, "renderContext->m_camera") << "Error: no camera";
        return;
    }
    SortRenderJobs(pass.m_preJobs);
    SortRenderJobs(pass.m_postJobs);
    const double time = context.m_time;
    Scenegraph::CameraState cameraState;
    context.SaveCamera(cameraState);
    Scenegraph::TransformContext transform;
    RenderContext::CopyTransformState(transform, context);
    RunRenderJobs(pass.m_preJobs, context, *this);
    RenderContext::CopyTransformState(context, transform);
    context.m_time = time;

    if (pass.m_camera)
        context.m_cameraNode = pass.m_camera;
    Scenegraph::BaseCameraNode* camera = AsCamera(context.m_cameraNode);
    const int32_t viewCount = camera ? camera->GetViewCount(context) : 1;
    const Core::Vector3 eye = context.m_eyePosition;
    const MultiViewSet savedSet = context.m_activeMultiViewSet;

    if (pass.m_id == RenderPass::kAlpha)
        ReplayPostProcessing(pass, context);
    if (pass.m_perLayer)
        ExecutePerLayer(pass, context, camera, viewCount);
    else
        ExecuteSingleLayer(pass, context, camera, viewCount);

    auto restore = [&]() {
        context.RestoreCamera(cameraState);
        context.m_time = time;
        context.m_eyePosition = eye;
        context.m_activeMultiViewSet = savedSet;
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
    };
    restore();
    RunRenderJobs(pass.m_postJobs, context, *this);
    RenderContext::CopyTransformState(context, transform);
    restore();
}

void RenderManager::ReplayPostProcessing(RenderPass& pass, RenderContext& context)
{
    RenderLayer* current = context.m_currentRenderLayer;
    Core::BaseNode* remembered = context.m_cameraNode;
    if (pass.m_perLayer) {
        for (uint32_t i = 0; i < m_sortedUsedLayers.GetCount(); ++i) {
            RenderLayer* layer = *m_sortedUsedLayers.At(i);
            if (!layer)
                continue;
            Scenegraph::BaseCameraNode* own = AsCamera(layer->m_cameraOverride);
            context.m_cameraNode = own ? own : remembered;
            context.m_currentRenderLayer = layer;
            RenderPostProcessing(context, 1);
        }
    } else {
        context.m_currentRenderLayer = pass.m_renderLayer;
        RenderPostProcessing(context, 1);
    }
    context.m_cameraNode = remembered;
    context.m_currentRenderLayer = current;
}

void RenderManager::ExecutePerLayer(RenderPass& pass, RenderContext& context, Scenegraph::BaseCameraNode* camera,
                                    int32_t viewCount)
{
    const int32_t id = pass.m_id;
    const Core::Vector3 eye = context.m_eyePosition;
    Core::BaseNode* remembered = context.m_cameraNode;
    const MultiViewSet passSet = context.m_activeMultiViewSet;
    for (uint32_t i = 0; i < m_sortedUsedLayers.GetCount(); ++i) {
        RenderLayer* layer = *m_sortedUsedLayers.At(i);
        if (layer && !layer->m_skip && (id == RenderPass::kDeferredZPrePass ||
                                        (id == RenderPass::kDeferredGBuffer && layer->m_deferred)))
            layer->AllocateGBuffer(context);
    }
    for (uint32_t i = 0; i < m_sortedUsedLayers.GetCount(); ++i) {
        RenderLayer* layer = *m_sortedUsedLayers.At(i);
        if (!layer || layer->m_skip)
            continue;
        int32_t effective = id;
        if (id == RenderPass::kDeferredGBuffer) {
            if (!layer->m_deferred)
                effective = RenderPass::kForwardColour;
            else
                layer->m_gBufferFilled = 0;
        }
        if (layer->m_sourceTarget)
            layer->m_gBufferFilled = 1;

        Scenegraph::BaseCameraNode* own = AsCamera(layer->m_cameraOverride);
        if (own) {
            context.m_cameraNode = own;
            context.m_eyePosition = own->GetEyePosition();
        } else {
            context.m_cameraNode = remembered;
            context.m_eyePosition = eye;
        }
        if (effective == RenderPass::kDeferredZPrePass || effective == RenderPass::kDeferredGBuffer)
            layer->AllocateGBuffer(context);

        const bool ownPositions = effective == RenderPass::kDeferredZPrePass && layer->m_worldSpacePositionBuffer;
        if (layer->m_enabled && !ownPositions) {
            context.m_currentRenderLayer = layer;
            layer->BeginPass(context, *this, effective, pass.m_clearFlags);
            Scenegraph::BaseCameraNode* drawCamera = own ? own : camera;
            const int32_t views = own ? own->GetViewCount(context) : viewCount;
            DrawLayerViews(pass, *layer, effective, context, drawCamera, camera, views);
            if (drawCamera)
                drawCamera->EndViews(context, id == RenderPass::kDeferredGBuffer);
            layer->EndPass(context, *this, effective);
            context.m_activeMultiViewSet = passSet;
            if (id == RenderPass::kDeferredGBuffer)
                layer->GetColourTarget(context);
        } else if (id == RenderPass::kDeferredGBuffer) {
            layer->AllocateGBuffer(context);
            layer->GetColourTarget(context);
        }
    }
}

void RenderManager::DrawLayerViews(RenderPass& pass, RenderLayer& layer, int32_t effectiveId, RenderContext& context,
                                   Scenegraph::BaseCameraNode* camera, Scenegraph::BaseCameraNode* passCamera,
                                   int32_t viewCount)
{
    const bool mainPass = pass.m_id == RenderPass::kDeferredGBuffer;
    for (int32_t v = 0; v < viewCount; ++v) {
        if (camera)
            camera->BeginView(context, static_cast<uint32_t>(v), mainPass);
        uint32_t width = 0;
        uint32_t height = 0;
        CurrentTargetSize(context, width, height);
        const uint32_t n = static_cast<uint32_t>(std::max<int32_t>(layer.m_multiViewSet.m_count, 1));
        const uint32_t columns = std::min(n, 4u);
        const uint32_t rows = (n + 3) / 4;
        if (camera)
            camera->BuildFilmOffsetMatrix(context, std::max(1u, width / columns), std::max(1u, height / rows),
                                          mainPass || context.m_rendererFlag != 0, layer.m_projectionFlag != 0);
        else
            context.m_extraCameraMatrix = Core::Matrix4();
        MultiViewSet::Restore(context.m_activeMultiViewSet, layer.m_multiViewSet);
        const Core::Matrix4 offset = context.m_extraCameraMatrix;
        OffsetMultiViewProjections(context.m_activeMultiViewSet, offset);

        const Core::Matrix4 projection = context.m_projection;
        if (camera == passCamera) {
            if (context.m_subViewportSwitches[0] && context.m_subViewportSwitches[1])
                context.m_projection = context.CropProjectionToSubViewport(context.m_projection);
            else if (mainPass)
                context.m_projection =
                    RenderContext::CropProjectionToRect(context.m_projection, context.m_outputRect, context.m_viewportRect);
        }
        context.m_projection = context.m_projection * offset;
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
        if (BuildBufferedDrawcallList(context, effectiveId) > 0) {
            RenderBufferedDrawcalls(context, effectiveId);
            if (mainPass)
                layer.m_gBufferFilled = 1;
        }
        if (camera)
            camera->EndView(context, static_cast<uint32_t>(v), mainPass);
        context.m_projection = projection;
    }
}

void RenderManager::ExecuteSingleLayer(RenderPass& pass, RenderContext& context, Scenegraph::BaseCameraNode* camera,
                                       int32_t viewCount)
{
    const int32_t id = pass.m_id;
    const bool perView = id == RenderPass::kForwardColour || id == RenderPass::kAlpha || id == RenderPass::kColourCube;
    const bool viewHooks = perView || id >= RenderPass::kFirstOverlay;
    context.m_currentRenderLayer = pass.m_renderLayer;
    const int32_t iterations = perView ? viewCount : 1;
    for (int32_t v = 0; v < iterations; ++v) {
        const Core::Matrix4 projection = context.m_projection;
        if (viewHooks && camera) {
            camera->BeginView(context, static_cast<uint32_t>(v), false);
            uint32_t width = 0;
            uint32_t height = 0;
            CurrentTargetSize(context, width, height);
            camera->BuildFilmOffsetMatrix(context, std::max(1u, width), std::max(1u, height),
                                          context.m_rendererFlag != 0, false);
            context.m_projection = context.m_projection * context.m_extraCameraMatrix;
            context.UpdateViewProjectionMatrices();
            context.UpdateWorldMatrices();
        }
        RenderDrawcallsForRenderPass(context, id);
        if (viewHooks && camera)
            camera->EndView(context, static_cast<uint32_t>(v), false);
        context.m_projection = projection;
    }
    if (camera)
        camera->EndViews(context, id == RenderPass::kDeferredGBuffer);
    context.m_currentRenderLayer = nullptr;
}

} // namespace Orvane::Fwd

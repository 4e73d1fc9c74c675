#include "fwd/LayerPrecompSourceNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/VisionProcessingUtils.h"
#include "platform/gpu/Format.h"
#include "scenegraph/BaseCameraNode.h"

#include <algorithm>

namespace Orvane::Fwd {

void LayerPrecompProcessingJob::Execute(RenderContext& context, RenderManager&)
{
    if (m_node)
        m_node->ProcessChain(context);
}

LayerPrecompSourceNode::LayerPrecompSourceNode() { m_job = new LayerPrecompProcessingJob(this); }

LayerPrecompSourceNode::~LayerPrecompSourceNode()
{
    m_job->m_node = nullptr;
    m_job->Release();
    OffscreenLayers::GiveBack(m_processedOutput);
    OffscreenLayers::GiveBack(m_sourceTarget);
}

uint64_t LayerPrecompSourceNode::GetTypeId() const { return kTypeId; }

uint32_t LayerPrecompSourceNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    VideoProcessingBaseNode::GetEnvelopes(out);
    out.Add(&m_updateActive);
    out.Add(&m_timeOffset);
    out.Add(&m_playbackSpeed);
    return out.GetCount();
}

void LayerPrecompSourceNode::SetSourceTarget(D3D11::RenderTarget* target)
{
    if (target == m_sourceTarget)
        return;
    OffscreenLayers::GiveBack(m_sourceTarget);
    m_sourceTarget = target;
}

void LayerPrecompSourceNode::SetCamera(Scenegraph::BaseNode* node)
{
    if (node && node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId)) {
        auto* camera = static_cast<Scenegraph::BaseCameraNode*>(node);
        m_cameraWorld = camera->m_world;
        m_cameraView = camera->m_view;
        m_cameraProjection = camera->m_projection;
        m_nearClip = camera->GetNearClip();
        m_farClip = camera->GetFarClip();
        camera->GetFocusParameters(m_focusParameters, 0.0f);
        return;
    }
    m_cameraWorld = Core::Matrix4::Identity();
    m_cameraView = Core::Matrix4::Identity();
    m_cameraProjection = Core::Matrix4::Identity();
    std::fill(m_focusParameters, m_focusParameters + 4, 0.0f);
    m_nearClip = kDefaultNearClip;
    m_farClip = kDefaultFarClip;
}

void LayerPrecompSourceNode::QueueProcessing(RenderContext& context, RenderManager& renderManager)
{
    SetChainSource(this);
    if (m_sourceTarget)
        renderManager.AddPreRenderJob(context, m_job);
    else
        SetChainActive(false);
}

void LayerPrecompSourceNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    if (!m_enabled)
        return;
    // Precomp sources are traversed only by the renderer's scenes, with its context and
    // manager.
    QueueProcessing(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
    VideoProcessingBaseNode::Submit(context, renderManager);
}

bool LayerPrecompSourceNode::IsActive(Scenegraph::RenderContext& context,
                                      Scenegraph::BaseRenderManager& renderManager)
{
    const bool active = VideoProcessingBaseNode::IsActive(context, renderManager);
    if (m_enabled && IsGraphEvaluated())
        QueueProcessing(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
    return active;
}

bool LayerPrecompSourceNode::OnInactive()
{
    const bool answer = VideoProcessingBaseNode::OnInactive();
    OffscreenLayers::GiveBack(m_processedOutput);
    OffscreenLayers::GiveBack(m_sourceTarget);
    return answer;
}

void LayerPrecompSourceNode::ProcessChain(RenderContext& context)
{
    OffscreenLayers::GiveBack(m_processedOutput);
    D3D11::RenderTarget* result = nullptr;
    D3D11::RenderTarget* depthResult = nullptr;
    ProcessFrame(context, &result, &depthResult, nullptr, nullptr);
    OffscreenLayers::GiveBack(depthResult);
    m_processedOutput = result;
}

void LayerPrecompSourceNode::ProcessImage(RenderContext& context, D3D11::RenderTarget** colourOut,
                                          D3D11::RenderTarget*)
{
    if (!colourOut || !m_sourceTarget || !m_sourceTarget->GetTexture())
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return;
    // The chain may change its input freely: it works on a fresh copy.
    D3D11::RenderTarget* copy = cache->LockRenderTarget(static_cast<int32_t>(m_sourceTarget->GetWidth()),
                                                        static_cast<int32_t>(m_sourceTarget->GetHeight()),
                                                        Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!copy)
        return;
    GetVisionUtils().CopyTarget(copy, m_sourceTarget->GetTexture(), context, false, false);
    *colourOut = copy;
}

} // namespace Orvane::Fwd

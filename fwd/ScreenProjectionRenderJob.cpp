#include "fwd/ScreenProjectionRenderJob.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ScreenProjectionNode.h"

namespace Orvane::Fwd {

namespace {

ScreenProjectionRenderJob* g_sharedJob = nullptr;
uint32_t g_sharedJobUsers = 0;

} // namespace

ScreenProjectionRenderJob::ScreenProjectionRenderJob() = default;

ScreenProjectionRenderJob::~ScreenProjectionRenderJob() = default;

ScreenProjectionRenderJob* ScreenProjectionRenderJob::AcquireShared()
{
    if (!g_sharedJob)
        g_sharedJob = new ScreenProjectionRenderJob();
    else
        g_sharedJob->AddRef();
    ++g_sharedJobUsers;
    return g_sharedJob;
}

void ScreenProjectionRenderJob::ReleaseShared(ScreenProjectionRenderJob* job)
{
    if (!job)
        return;
    if (job == g_sharedJob && --g_sharedJobUsers == 0)
        g_sharedJob = nullptr;
    job->Release();
}

void ScreenProjectionRenderJob::AddNode(ScreenProjectionNode* node)
{
    if (node)
        m_nodes.PushBack(node);
}

void ScreenProjectionRenderJob::RemoveNode(ScreenProjectionNode* node)
{
    Core::DynamicArray<ScreenProjectionNode*> kept;
    for (uint32_t i = 0; i < m_nodes.GetCount(); ++i)
        if (*m_nodes.At(i) != node)
            kept.PushBack(*m_nodes.At(i));
    m_nodes.Clear();
    for (uint32_t i = 0; i < kept.GetCount(); ++i)
        m_nodes.PushBack(*kept.At(i));
}

void ScreenProjectionRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (renderManager.m_usedLayers.GetCount() == 0 || m_nodes.GetCount() == 0)
        return;
    RenderLayer* layer = *renderManager.m_usedLayers.At(0);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    D3D11::RenderTarget* source = layer ? layer->m_compositionBuffer : nullptr;
    if (!source || !cache)
        return;

    D3D11::RenderTarget* target =
        cache->LockRenderTarget(static_cast<int32_t>(source->GetWidth()), static_cast<int32_t>(source->GetHeight()),
                                source->GetDesc().Format, 1);
    if (!target)
        return;
    target->Clear(0);
    D3D11::RenderTarget* targets[1] = {target};
    if (!device->PushRenderTargets(targets, 1, nullptr, false)) {
        cache->UnlockRenderTarget(target);
        return;
    }
    // Every node reads the picture as it was before any mapping.
    for (uint32_t i = 0; i < m_nodes.GetCount(); ++i)
        (*m_nodes.At(i))->ApplyMapping(context, *source);
    device->PopRenderTargets();
    cache->UnlockRenderTarget(source);
    layer->m_compositionBuffer = target;
}

} // namespace Orvane::Fwd

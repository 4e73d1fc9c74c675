// TEMPORARY: stands in for the mesh update's completion until it lands (the merge replaces
// this file with ObjectNodeMeshCompletion.cpp). It only gives back, after the frame's
// passes, every borrowed buffer the update left in the deform record, through a post-render
// job of its own per update.
#include "fwd/ObjectNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderManager.h"

#include <algorithm>
#include <vector>

namespace Orvane::Fwd {

namespace {

class MeshBufferReturnStandIn : public RenderJob {
public:
    void Execute(RenderContext&, RenderManager&) override
    {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            if (cache)
                cache->UnlockStructuredBuffer(buffer);
        m_buffers.clear();
        m_executed = true;
    }
    void Add(D3D11::StructuredBuffer* buffer)
    {
        if (buffer && std::find(m_buffers.begin(), m_buffers.end(), buffer) == m_buffers.end())
            m_buffers.push_back(buffer);
    }
    bool IsFinished() const { return m_executed && m_usageRefCount == 0; }

private:
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    bool m_executed = false;
};

// One job per update; a job is dropped once it has run and no queue counts it any more.
// Never destroyed: jobs still queued at exit stay reachable.
std::vector<MeshBufferReturnStandIn*>& MeshBufferReturnStandIns()
{
    static auto* jobs = new std::vector<MeshBufferReturnStandIn*>();
    return *jobs;
}

} // namespace

void ObjectNode::CompleteMeshUpdate(RenderContext& context, RenderManager& manager, bool)
{
    std::erase_if(MeshBufferReturnStandIns(), [](MeshBufferReturnStandIn* job) {
        if (!job->IsFinished())
            return false;
        job->Release();
        return true;
    });
    ObjectLayer* layer = GetCurrentLayer();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    std::vector<D3D11::StructuredBuffer*> own;
    for (uint32_t b = 0; layer && b < ObjectLayer::kBufferCount; ++b)
        own.push_back(layer->GetBuffer(static_cast<ObjectLayer::Buffer>(b)));
    auto* job = new MeshBufferReturnStandIn();
    MeshBufferReturnStandIns().push_back(job);
    const auto add = [&](D3D11::StructuredBuffer* buffer) {
        if (buffer && std::find(own.begin(), own.end(), buffer) == own.end())
            job->Add(buffer);
    };
    for (D3D11::StructuredBuffer* buffer :
         {deform.m_objectPositionBuffer, deform.m_sourcePositionBuffer, deform.m_indexedNormalBuffer,
          deform.m_vertexNormalBuffer, deform.m_indexedUVBuffers[0], deform.m_indexedUVBuffers[1],
          deform.m_indexedTangentBuffer, deform.m_vertexUVBuffer, deform.m_vertexColourBuffer, deform.m_indexBuffer,
          deform.m_vertexChunkIndexBuffer, deform.m_chunkCentreBuffer, deform.m_polygonOffsetCountBuffer,
          deform.m_polygonIndexBuffer, deform.m_polygonUVBuffers[0], deform.m_polygonUVBuffers[1],
          deform.m_polygonMaterialIndexBuffer, deform.m_polygonSmoothGroupBuffer, deform.m_boundsBuffer,
          deform.m_vertexCountBuffer, deform.m_triangleCountBuffer, deform.m_indexCountBuffer,
          deform.m_indexOffsetBuffer, deform.m_polygonCountBuffer})
        add(buffer);
    manager.AddPostRenderJob(context, job);
}

} // namespace Orvane::Fwd

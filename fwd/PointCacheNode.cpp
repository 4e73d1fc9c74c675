#include "fwd/PointCacheNode.h"

#include "Core/Math/Vector.h"
#include "d3d11/BitmapText.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MultiViewSet.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cstdio>

namespace Orvane::Fwd {

namespace PointCacheShared {

using ComputePass::Cache;
using ComputePass::GiveBack;
using ComputePass::Dispatch;
using ComputePass::DispatchIndirect;
using ComputePass::TimerScope;

SharedBuiltInEffect<BaseShader> g_effect("PointCacheShader");
ComputePass::SharedQuad g_quad;

constexpr uint32_t kFormatR32Uint = 42;      // DXGI_FORMAT_R32_UINT
constexpr uint32_t kFormatR32G32Uint = 17;   // DXGI_FORMAT_R32G32_UINT

constexpr uint32_t kFormatR32Float = 41;     // DXGI_FORMAT_R32_FLOAT
// One group per active tile, at most this many.
constexpr uint32_t kMaxActiveTileGroups = 4194304;


void SetVolume(BaseShader& effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVolumeTexture(volume);
}

void SetVolumeUAV(BaseShader& effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    effect.SetBySemantic(semantic, volume ? volume->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void SetFloat3(BaseShader& effect, const char* semantic, float v)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVector3(Core::Vector3(v, v, v));
}

} // namespace PointCacheShared


// ---- layer and jobs ------------------------------------------------------------------------

PointCacheRenderLayer::PointCacheRenderLayer() = default;
PointCacheRenderLayer::~PointCacheRenderLayer() = default;

PointCacheNodeRenderJob::~PointCacheNodeRenderJob() = default;
void PointCacheNodeRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->GeneratePointCache(context, renderManager);
}

PointCacheNodeApplyLightingJob::~PointCacheNodeApplyLightingJob() = default;
void PointCacheNodeApplyLightingJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->ApplyLighting(context, renderManager);
}

PointCacheNodeRenderAOJob::~PointCacheNodeRenderAOJob() = default;
void PointCacheNodeRenderAOJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->ApplyAOResults(context, renderManager);
}

// ---- settings rules ------------------------------------------------------------------------

uint32_t PointCacheNode::ClampGridResolution(uint32_t resolution)
{
    return std::clamp(resolution, kMinGridResolution, kMaxGridResolution);
}

uint32_t PointCacheNode::HierarchyLevelCount(uint32_t resolution)
{
    uint32_t levels = 1;
    while (resolution > 8) {
        resolution >>= 1;
        ++levels;
    }
    return levels;
}

uint32_t PointCacheNode::RasterSize(float pointDensity)
{
    const float size = std::clamp(pointDensity * 512.0f, 4.0f, static_cast<float>(kRasterTargetSize));
    return static_cast<uint32_t>(size);
}

uint32_t PointCacheNode::RasterSampleCount()
{
    uint32_t limit = 1;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
        if (Gpu::Device* gpu = device->GetDevice())
            limit = static_cast<uint32_t>(std::max(gpu->GetLimits().maxEmptyTargetSamples, 1));
    return std::min(limit, kRasterSampleCount);
}

uint32_t PointCacheNode::OctreeCellsPerAxis(uint32_t resolution, int32_t debugRenderLevel)
{
    return resolution >> std::max(debugRenderLevel - 1, 0);
}

uint32_t PointCacheNode::ObjectMaskBit(int32_t objectIndex)
{
    if (objectIndex < 0 || objectIndex > 255)
        return 0;
    return 1u << (static_cast<uint32_t>(objectIndex) % 32);
}

uint32_t PointCacheNode::ComputeObjectMask(const RenderManager& renderManager) const
{
    return ComputeObjectMask(m_objectsInput, renderManager);
}

PointCacheNode* PointCacheNode::FindForConsumer(const Core::NodeInput& input, const RenderContext* context)
{
    if (!context)
        return nullptr;
    const auto accepts = [context](Core::BaseNode* node) {
        if (!node || !node->IsKindOf(kTypeId))
            return false;
        const auto* cache = static_cast<const PointCacheNode*>(node);
        return cache->m_enabled && cache->IsActiveAtTime(context->m_time);
    };
    PointCacheNode* found = nullptr;
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
        if (accepts(input.GetNode(i)))
            found = static_cast<PointCacheNode*>(input.GetNode(i));
    if (found)
        return found;
    for (uint32_t i = 0; i < context->m_pointCaches.GetCount(); ++i)
        if (accepts(*context->m_pointCaches.At(i)))
            found = static_cast<PointCacheNode*>(*context->m_pointCaches.At(i));
    return found;
}

uint32_t PointCacheNode::ComputeObjectMask(const ObjectNodeInput& objects, const RenderManager& renderManager)
{
    if (objects.GetConnectionCount() == 0)
        return 0xFFFFFFFFu;
    uint32_t mask = 0;
    for (uint32_t c = 0; c < objects.GetConnectionCount(); ++c) {
        const Core::BaseNode* connected = objects.GetNode(c);
        if (!connected)
            continue;
        for (uint32_t i = 0; i < renderManager.m_allElements.GetCount(); ++i) {
            const RenderElement* element = *renderManager.m_allElements.At(i);
            if (!element || !element->m_ownerNode)
                continue;
            bool match = element->m_ownerNode == connected;
            if (!match)
                if (const auto* owner = dynamic_cast<const Scenegraph::BaseNode*>(element->m_ownerNode))
                    for (uint32_t p = 0; p < owner->GetParents().GetCount() && !match; ++p)
                        match = owner->GetParents().At(p) == connected;
            if (match)
                mask |= ObjectMaskBit(element->GetObjectIndex());
        }
    }
    return mask;
}

uint32_t PointCacheNode::DominantAxis(float nx, float ny, float nz)
{
    const float x = std::abs(nx), y = std::abs(ny), z = std::abs(nz);
    if (x > y && z <= x)
        return 0;
    if (x <= y && z <= y)
        return 1;
    return 2;
}

// ---- node ------------------------------------------------------------------------------------

PointCacheNode::PointCacheNode()
{
    m_renderJob = new PointCacheNodeRenderJob(this);
    m_applyLightingJob = new PointCacheNodeApplyLightingJob(this);
    m_renderAOJob = new PointCacheNodeRenderAOJob(this);
    // Particle trails are among the object kinds already; Voronoi nodes are added here.
    m_objectsInput.AddAcceptedType(Scenegraph::NodeTypePrime("Fwd::Voronoi2DNode"));
    m_lightingLayer.m_owner = this;
    m_pointGeometry = new BaseGeometry();
    m_pointGeometry->m_topology = BaseGeometry::kTopologyPointList;
    m_octreeGeometry = new BaseGeometry();
    m_octreeGeometry->m_topology = BaseGeometry::kTopologyTriangleList;
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = PointCacheShared::g_effect.Acquire();
        m_quad = PointCacheShared::g_quad.Acquire();
        m_generateDrawCall = new D3D11::GenerateDrawCall();
        m_drawArgs = new D3D11::DrawIndirectArgumentBuffer();
        m_drawArgs->Create(0, nullptr);
    }
    m_shader = m_defaultShader;
}

PointCacheNode::~PointCacheNode()
{
    OnInactive();
    PointCacheShared::GiveBack(m_cellOffsetCounts);
    PointCacheShared::GiveBack(m_coarseCellOffsetCounts);
    PointCacheShared::g_effect.Release(m_defaultShader);
    m_shader = nullptr;
    PointCacheShared::g_quad.Release(m_quad);
    for (RenderJob** job : {reinterpret_cast<RenderJob**>(&m_renderJob), reinterpret_cast<RenderJob**>(&m_applyLightingJob),
                            reinterpret_cast<RenderJob**>(&m_renderAOJob)}) {
        if (*job) {
            if (auto* j = dynamic_cast<PointCacheNodeRenderJob*>(*job))
                j->m_node = nullptr;
            if (auto* j = dynamic_cast<PointCacheNodeApplyLightingJob*>(*job))
                j->m_node = nullptr;
            if (auto* j = dynamic_cast<PointCacheNodeRenderAOJob*>(*job))
                j->m_node = nullptr;
            (*job)->Release();
            *job = nullptr;
        }
    }
    if (m_pointGeometry)
        m_pointGeometry->Release();
    if (m_octreeGeometry)
        m_octreeGeometry->Release();
    if (m_dispatchArgs)
        m_dispatchArgs->Release();
    if (m_drawArgs)
        m_drawArgs->Release();
    if (m_generateDrawCall)
        m_generateDrawCall->Release();
    if (m_debugText)
        m_debugText->Release();
    m_lightingLayer.ReleaseTargets();
}

void PointCacheNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    if (m_boundingBoxInput.GetConnectionCount() != 0)
        return;
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
    m_boxDrawer.Draw(static_cast<RenderContext&>(sceneContext), m_boxDrawer.m_boxLines, m_world, colour);
}

uint32_t PointCacheNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_objectsInput);
    out.Add(&m_boundingBoxInput);
    return Node::GetInputs(out);
}

uint32_t PointCacheNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_pointDensity);
    return out.GetCount();
}

bool PointCacheNode::OnInactive()
{
    ReleasePointBuffers();
    PointCacheShared::GiveBack(m_hierarchyTexture);
    PointCacheShared::GiveBack(m_aoInteractions);
    PointCacheShared::GiveBack(m_aoLightInteractions);
    m_pointsGenerated = 0;
    m_pointsLit = 0;
    return Node::OnInactive();
}

void PointCacheNode::ReleasePointBuffers()
{
    PointCacheShared::GiveBack(m_lightResultBuffer);
    PointCacheShared::GiveBack(m_pointBuffer);
    PointCacheShared::GiveBack(m_pointCountBuffer);
    PointCacheShared::GiveBack(m_pointCountCopy);
}

void PointCacheNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    if (!m_shader)
        m_shader = m_defaultShader;
    m_gridResolution = ClampGridResolution(m_gridResolution);
    if (!m_shader)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);

    context.m_pointCaches.PushBack(this);
    m_targetLayer = context.m_currentRenderLayer;
    manager.m_motionVectors = 1;

    manager.AddPreRenderJob(context, m_renderJob);
    if (RenderPass* pass = manager.FindRenderPass(RenderPass::kDeferredGBuffer)) {
        pass->AddPreJob(context, m_applyLightingJob);
        pass->AddPostJob(context, m_renderAOJob);
    }

    const uint32_t cells = OctreeCellsPerAxis(m_gridResolution, m_debugRenderLevel);
    m_octreeGeometry->m_vertexCount = cells * cells * cells * 36;
    m_octreeGeometry->m_primitiveCount = cells * cells * cells * 12;

    if (!m_showPoints)
        return;
    if (m_debugRenderLevel <= 0) {
        m_pointGeometry->m_vertexCount = kPointViewVertices;
        m_pointGeometry->m_primitiveCount = kPointViewVertices;
        if (EffectDrawcall* draw = manager.AddEffectDrawcall(context, m_pointGeometry, m_shader)) {
            draw->m_techniqueName = "VisualisePoints";
            draw->m_passTechniques[0] = {kDebugPass, m_shader->GetTechniqueByName("VisualisePoints")};
            draw->m_passTechniqueCount = 1;
            draw->m_indirectArguments = m_drawArgs;
            draw->m_ownerNode = this;
            // The callback draws the points from the indirect arguments, then the text.
            draw->m_callback = [](RenderContext& c, void* data) { static_cast<PointCacheNode*>(data)->DrawPointView(c); };
            draw->m_callbackData = this;
        }
    } else if (EffectDrawcall* draw = manager.AddEffectDrawcall(context, m_octreeGeometry, m_shader)) {
        draw->m_techniqueName = "VisualiseOctree";
        draw->m_passTechniques[0] = {kDebugPass, m_shader->GetTechniqueByName("VisualiseOctree")};
        draw->m_passTechniqueCount = 1;
        draw->m_ownerNode = this;
        draw->SetInt("DEBUGRENDERLEVEL", m_debugRenderLevel - 1);
    }
}

// ---- generation -------------------------------------------------------------------------------

void PointCacheNode::GeneratePointCache(RenderContext& context, RenderManager& renderManager)
{
    if (!m_shader)
        m_shader = m_defaultShader;
    if (!m_shader || renderManager.m_usedLayers.GetCount() == 0)
        return;
    const uint32_t mask = ComputeObjectMask(renderManager);
    m_shader->SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    m_shader->SetBySemantic("RENDEREDMATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    m_shader->SetBySemantic("AFFECTINGOBJECTMASK", mask);
    if (m_dynamic || !m_pointsGenerated) {
        GeneratePoints(context, renderManager);
        AssignPointsToCells(context, renderManager);
    }
}

void PointCacheNode::GeneratePoints(RenderContext& context, RenderManager& renderManager)
{
    PointCacheShared::TimerScope timer("PBGI_GeneratePoints");
    ReleasePointBuffers();
    if (m_dispatchArgs) {
        m_dispatchArgs->Release();
        m_dispatchArgs = nullptr;
    }
    const Core::BaseNode* box = m_boundingBoxInput.GetConnectionCount() ? m_boundingBoxInput.GetNode(0) : nullptr;
    m_gridToWorld = box ? box->m_world : m_world;
    Core::MatrixInverse(m_worldToGrid, m_gridToWorld, 0, nullptr);

    D3D11::StructuredBuffer* points = RenderObjectsToPoints(context, renderManager);
    D3D11::RenderTargetCache* cache = PointCacheShared::Cache();
    if (points && cache) {
        m_pointBuffer = points;
        m_pointCountBuffer = cache->LockStructuredBuffer(4, 4, false, false);
        m_pointCountCopy = cache->LockStructuredBuffer(4, 4, false, false);
        if (!m_pointCountBuffer || !m_pointCountCopy || !m_generateDrawCall) {
            ReleasePointBuffers();
            return;
        }
        // The raw appended count goes to the copy first; it can exceed the capacity.
        m_pointBuffer->CopyCounterTo(m_pointCountCopy);
        if (m_showPoints) {
            if (const auto* words = static_cast<const uint32_t*>(m_pointCountCopy->LockDebugBuffer())) {
                m_numPointsRequested = static_cast<int32_t>(words[0]);
                m_pointCountCopy->GetDebugBuffer()->Unlock();
            }
            std::snprintf(m_debugTextLine, sizeof(m_debugTextLine), "%d req, %d buffer", m_numPointsRequested,
                          static_cast<int32_t>(m_maxNumPoints));
        }
        // Every consumer reads as many points as the counts say: both are clamped to the
        // buffer's capacity.
        m_generateDrawCall->MultiplyCountLiteral(m_pointCountBuffer, m_pointCountCopy, 1, 0, m_maxNumPoints);
        m_generateDrawCall->MultiplyCountLiteral(m_pointCountCopy, m_pointCountBuffer, 1, 0, m_maxNumPoints);
        m_dispatchArgs = new D3D11::DrawIndirectArgumentBuffer();
        if (!m_dispatchArgs->Create(2, nullptr)) {
            m_dispatchArgs->Release();
            m_dispatchArgs = nullptr;
        } else {
            m_generateDrawCall->GenerateDispatch(m_dispatchArgs, m_pointCountBuffer, 0, kPointsPerGroup,
                                                 m_maxNumPoints);
        }
    }
    BindPointBuffers();
}

void PointCacheNode::BindPointBuffers()
{
    m_shader->SetBySemantic("POINTBUFFER", m_pointBuffer);
    m_shader->SetBySemantic("POINTCOUNTBUFFER", m_pointCountBuffer);
    m_shader->SetBySemantic("MAXGROUPSPERDIMENSION", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
}

D3D11::StructuredBuffer* PointCacheNode::RenderObjectsToPoints(RenderContext& context, RenderManager& renderManager)
{
    PointCacheShared::TimerScope timer("GenerateFieldMeshVoxels");
    if (m_maxNumPoints == 0)
        return nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = PointCacheShared::Cache();
    if (!device || !cache)
        return nullptr;

    MultiViewSet savedViews;
    MultiViewSet::Save(savedViews, context.m_activeMultiViewSet);
    context.m_activeMultiViewSet.m_count = 0;
    const Core::Matrix4 savedWorld = context.m_world;
    const Core::Matrix4 savedView = context.m_view;
    const Core::Matrix4 savedProjection = context.m_projection;

    context.m_world = Core::Matrix4();
    context.m_view = m_worldToGrid;
    Core::Matrix4 projection;
    projection.m[2][2] = 0.5f;
    projection.m[3][2] = 0.5f;
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();

    const uint32_t r = RasterSize(m_pointDensity.GetValue());
    // A buffer with a hidden counter: the pass takes a slot per pixel and drops the records
    // past the capacity while the counter keeps counting.
    D3D11::StructuredBuffer* points = cache->LockStructuredBuffer(m_maxNumPoints, kPointStride, false, true);
    bool rendered = false;
    Gpu::Context* gpuContext = device->GetDeviceContext();
    if (points && gpuContext) {
        points->ResetCounter();
        context.m_voxelPointBuffer = points;
        // Nothing reads the rasterised surface: no attachment, only a sample count for the
        // rasteriser, as many of the eight as the device has.
        device->PushRenderTargets(nullptr, 0, nullptr, false);
        gpuContext->OMSetEmptyTargetSampleCount(RasterSampleCount());
        Gpu::Viewport viewports[3];
        Gpu::Rect scissors[3];
        for (uint32_t i = 0; i < 3; ++i) {
            viewports[i] = Gpu::Viewport{0.0f, 0.0f, static_cast<float>(r), static_cast<float>(r), 0.0f, 0.0f};
            scissors[i] = Gpu::Rect{0, 0, static_cast<int32_t>(r), static_cast<int32_t>(r)};
        }
        gpuContext->RSSetViewports(3, viewports);
        gpuContext->RSSetScissorRects(3, scissors);

        Scenegraph::CameraState camera;
        context.SaveCamera(camera);
        Core::BaseNode* savedCamera = context.m_cameraNode;
        context.m_cameraNode = nullptr;
        const uint8_t savedIncludeAll = renderManager.m_includeAll;
        renderManager.m_includeAll = 1;

        if (m_objectsInput.GetConnectionCount() != 0) {
            for (uint32_t c = 0; c < m_objectsInput.GetConnectionCount(); ++c) {
                Core::BaseNode* node = m_objectsInput.GetNode(c);
                auto* sceneNode = dynamic_cast<Scenegraph::BaseNode*>(node);
                if (!sceneNode || !sceneNode->m_enabled ||
                    !node->IsActiveAt(context.m_time - node->GetStartTime()))
                    continue;
                const double time = context.m_time;
                context.m_world = Core::Matrix4();
                renderManager.RenderElementsForNode(context, node, kGeneratePointsPass, true, true);
                for (uint32_t i = 0; i < renderManager.m_allElements.GetCount(); ++i) {
                    RenderElement* element = *renderManager.m_allElements.At(i);
                    auto* owner = element ? dynamic_cast<Scenegraph::BaseNode*>(element->m_ownerNode) : nullptr;
                    if (owner && owner != node)
                        for (uint32_t p = 0; p < owner->GetParents().GetCount(); ++p)
                            if (owner->GetParents().At(p) == node) {
                                element->Render(context, renderManager, kGeneratePointsPass);
                                break;
                            }
                }
                context.m_time = time;
                rendered = true;
            }
        } else if (renderManager.BuildBufferedDrawcallList(context, kGeneratePointsPass) != 0) {
            PointCacheShared::TimerScope drawTimer("RenderBufferedDrawcalls");
            renderManager.RenderBufferedDrawcalls(context, kGeneratePointsPass);
            rendered = true;
        }

        // The point buffer leaves the pixel stage's outputs so that the sort can read it.
        device->GetDeviceContext()->OMSetRenderTargetsAndUnorderedAccessViews(
            Gpu::KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr, nullptr, 0, 0, nullptr, nullptr);
        renderManager.m_includeAll = savedIncludeAll;
        context.m_cameraNode = savedCamera;
        context.RestoreCamera(camera);
        gpuContext->OMSetEmptyTargetSampleCount(1);
        device->PopRenderTargets();
    }
    context.m_world = savedWorld;
    context.m_view = savedView;
    context.m_projection = savedProjection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    context.m_voxelTarget = nullptr;
    context.m_voxelNormalTarget = nullptr;
    context.m_voxelPointBuffer = nullptr;
    context.m_objectDeformContext.Init();
    MultiViewSet::Restore(context.m_activeMultiViewSet, savedViews);
    if (!rendered) {
        PointCacheShared::GiveBack(points);
        return nullptr;
    }
    return points;
}

void PointCacheNode::WritePointDrawArgs()
{
    if (m_generateDrawCall && m_drawArgs && m_pointCountBuffer)
        m_generateDrawCall->GenerateDraw(m_drawArgs, m_pointCountBuffer, 0, 1, m_maxNumPoints);
}

void PointCacheNode::AssignPointsToCells(RenderContext& context, RenderManager&)
{
    PointCacheShared::GiveBack(m_coarseCellOffsetCounts);
    PointCacheShared::GiveBack(m_cellOffsetCounts);
    D3D11::RenderTargetCache* cache = PointCacheShared::Cache();
    if (!m_pointBuffer || !cache || !m_shader)
        return;
    BaseShader& effect = *m_shader;
    const uint32_t count = m_pointBuffer->GetElementCount();
    const uint32_t a = m_coarseGridResolution;
    const uint32_t n = m_gridResolution;

    // One level of the counting sort over a c^3 grid: count, offsets, assignment into a new
    // buffer that replaces the point buffer. Answers the offset volume, or null.
    auto sortLevel = [&](uint32_t c, bool fine) -> D3D11::VolumeTexture* {
        D3D11::VolumeTexture* counts = cache->LockVolumeTexture(c, c, c, PointCacheShared::kFormatR32Uint, PointCacheShared::kFormatR32Uint, 1, true);
        D3D11::VolumeTexture* offsets =
            cache->LockVolumeTexture(c, c, c, PointCacheShared::kFormatR32G32Uint, PointCacheShared::kFormatR32G32Uint, 1, true);
        D3D11::StructuredBuffer* counter = nullptr;
        D3D11::VolumeTexture* coarseCounter = nullptr;
        D3D11::StructuredBuffer* sorted = nullptr;
        bool ok = counts && offsets;
        if (ok) {
            PointCacheShared::TimerScope t(fine ? "PBGI_CountPointsInCells" : "PBGI_CountPointsInCellsCoarse");
            counts->ClearUAV(0);
            BindPointBuffers();
            effect.SetBySemantic("WORLDTOGRID", m_worldToGrid);
            effect.SetBySemantic("GRIDTOWORLD", m_gridToWorld);
            PointCacheShared::SetVolumeUAV(effect, "RWCELLCOUNTBUFFER", counts);
            PointCacheShared::SetFloat3(effect, "GRIDRESOLUTION", static_cast<float>(c));
            PointCacheShared::DispatchIndirect(effect, context, "CountPointsInCells", m_dispatchArgs);
            PointCacheShared::SetVolumeUAV(effect, "RWCELLCOUNTBUFFER", nullptr);
            PointCacheShared::SetVolume(effect, "CELLCOUNTBUFFER", counts);
        }
        if (ok && !fine) {
            PointCacheShared::TimerScope t("PBGI_GenerateCellOffsetsCoarse");
            counter = cache->LockStructuredBuffer(4, 4, false, false);
            ok = counter != nullptr;
            if (ok) {
                counter->ClearUAV(0);
                effect.SetBySemantic("RWCOUNTERBUFFER", counter->GetUAV());
                PointCacheShared::SetVolumeUAV(effect, "RWCELLOFFSETCOUNTBUFFER", offsets);
                PointCacheShared::Dispatch(effect, context, "GenerateCellOffsets", (c + 3) / 4, (c + 3) / 4, (c + 3) / 4);
            }
        } else if (ok) {
            PointCacheShared::TimerScope t("PBGI_GenerateCellOffsets");
            coarseCounter = cache->LockVolumeTexture(a, a, a, PointCacheShared::kFormatR32Uint, PointCacheShared::kFormatR32Uint, 1, true);
            ok = coarseCounter != nullptr;
            if (ok) {
                coarseCounter->ClearUAV(0);
                PointCacheShared::SetVolumeUAV(effect, "RWCOARSECOUNTERBUFFER", coarseCounter);
                PointCacheShared::SetVolume(effect, "COARSECELLOFFSETCOUNTBUFFER", m_coarseCellOffsetCounts);
                PointCacheShared::SetVolumeUAV(effect, "RWCELLOFFSETCOUNTBUFFER", offsets);
                PointCacheShared::Dispatch(effect, context, "GenerateCellOffsets2", (c + 3) / 4, (c + 3) / 4, (c + 3) / 4);
            }
        }
        if (ok) {
            PointCacheShared::TimerScope t(fine ? "PBGI_AssignPointsToCells" : "PBGI_AssignPointsToCellsCoarse");
            PointCacheShared::SetVolumeUAV(effect, "RWCELLOFFSETCOUNTBUFFER", nullptr);
            PointCacheShared::SetVolumeUAV(effect, "RWCOARSECOUNTERBUFFER", nullptr);
            PointCacheShared::SetVolume(effect, "CELLOFFSETCOUNTBUFFER", offsets);
            counts->ClearUAV(0);
            PointCacheShared::SetVolumeUAV(effect, "RWCELLCOUNTBUFFER", counts);
            sorted = cache->LockStructuredBuffer(count, kPointStride, false, false);
            ok = sorted != nullptr;
            if (ok) {
                effect.SetBySemantic("RWPOINTBUFFER", sorted->GetUAV());
                PointCacheShared::DispatchIndirect(effect, context, "AssignPointsToCells", m_dispatchArgs);
                effect.SetBySemantic("RWPOINTBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
                PointCacheShared::SetVolumeUAV(effect, "RWCELLCOUNTBUFFER", nullptr);
            }
        }
        PointCacheShared::GiveBack(counts);
        PointCacheShared::GiveBack(counter);
        PointCacheShared::GiveBack(coarseCounter);
        if (!ok) {
            PointCacheShared::GiveBack(offsets);
            PointCacheShared::GiveBack(sorted);
            return nullptr;
        }
        PointCacheShared::GiveBack(m_pointBuffer);
        m_pointBuffer = sorted;
        return offsets;
    };

    m_coarseCellOffsetCounts = sortLevel(a, false);
    if (!m_coarseCellOffsetCounts)
        return;
    m_cellOffsetCounts = sortLevel(n, true);
    if (!m_cellOffsetCounts)
        return;

    PointCacheShared::SetVolume(effect, "CELLOFFSETCOUNTBUFFER", m_cellOffsetCounts);
    effect.SetBySemantic("POINTBUFFER", m_pointBuffer);
    effect.SetBySemantic("RWPOINTBUFFER", m_pointBuffer->GetUAV());
    effect.SetBySemantic("RWPOINTCOUNTBUFFER", m_pointCountBuffer ? m_pointCountBuffer->GetUAV() : nullptr);
    WritePointDrawArgs();
    m_pointsGenerated = 1;
}

// ---- lighting ---------------------------------------------------------------------------------

void PointCacheNode::ApplyLighting(RenderContext& context, RenderManager& renderManager)
{
    if (!m_pointBuffer || !m_applyLighting || !(m_dynamic || !m_pointsLit) || !m_shader)
        return;
    D3D11::RenderTargetCache* cache = PointCacheShared::Cache();
    DeferredRenderer* renderer = renderManager.GetDeferredRenderer();
    if (!cache)
        return;
    PointCacheShared::GiveBack(m_lightResultBuffer);
    m_lightingLayer.ReleaseTargets();
    m_lightingLayer.m_sizeOverride[0] = kLightingLayerSize;
    m_lightingLayer.m_sizeOverride[1] = kLightingLayerSize;
    m_lightingLayer.m_owner = this;
    if (RenderLayer* drawn = context.m_currentRenderLayer) {
        m_lightingLayer.m_useLighting = drawn->m_useLighting;
        m_lightingLayer.m_specularScale = drawn->m_specularScale;
        m_lightingLayer.m_albedoColourBlend = drawn->m_albedoColourBlend;
    }

    D3D11::StructuredBuffer* results =
        cache->LockStructuredBuffer(m_pointBuffer->GetElementCount(), kLightResultStride, false, false);
    if (!results)
        return;
    results->ClearUAV(0);

    const Core::Matrix4 savedView = context.m_view;
    context.m_view = m_worldToGrid;
    context.UpdateViewProjectionMatrices();
    m_shader->SetBySemantic("GRIDTOWORLD", m_gridToWorld);
    // The renderer's ray-hit kernels place the decoded grid positions with this matrix.
    if (renderer)
        if (BaseShader* lighting = renderer->m_csBuffersShader.Use())
            lighting->SetBySemantic("GRIDTOWORLD", m_gridToWorld);
    if (renderer)
        renderer->LightRayResults(results, context, renderManager, m_pointBuffer, m_pointCountBuffer,
                                  m_lightingLayer, 1);
    context.m_view = savedView;
    context.UpdateViewProjectionMatrices();
    m_lightingLayer.ReleaseTargets();

    m_lightResultBuffer = results;
    m_shader->SetBySemantic("LIGHTRESULTBUFFER", m_lightResultBuffer);
    m_shader->SetBySemantic("POINTBUFFER", m_pointBuffer);
    m_shader->SetBySemantic("POINTCOUNTBUFFER", m_pointCountBuffer);
    m_shader->SetBySemantic("WORLDTOGRID", m_worldToGrid);
    m_shader->SetBySemantic("GRIDTOWORLD", m_gridToWorld);
    WritePointDrawArgs();
    m_shader->SetBySemantic("RWLIGHTRESULTBUFFER", m_lightResultBuffer->GetUAV());
    // Occlusion between points reads a hierarchy of the unoccluded light and darkens the
    // light results; the final hierarchy is built from the darkened ones.
    if (m_renderAO) {
        AccumulateCellPointsOctree(context);
        RenderAO(context, renderManager);
    }
    AccumulateCellPointsOctree(context);
    m_pointsLit = 1;
}

void PointCacheNode::RenderAO(RenderContext& context, RenderManager& renderManager)
{
    PointCacheShared::GiveBack(m_aoInteractions);
    PointCacheShared::GiveBack(m_aoLightInteractions);
    const Core::BaseNode* box = m_boundingBoxInput.GetConnectionCount() ? m_boundingBoxInput.GetNode(0) : nullptr;
    m_gridToWorld = box ? box->m_world : m_world;
    Core::MatrixInverse(m_worldToGrid, m_gridToWorld, 0, nullptr);
    D3D11::RenderTargetCache* cache = PointCacheShared::Cache();
    if (m_maxNumPoints == 0 || !cache)
        return;
    const uint32_t b = m_gridResolution / 2;
    m_aoInteractions = cache->LockVolumeTexture(b, b, b, PointCacheShared::kFormatR32Uint, PointCacheShared::kFormatR32Uint, 1, true);
    m_aoLightInteractions =
        cache->LockVolumeTexture(b, b, b, PointCacheShared::kFormatR32Float, PointCacheShared::kFormatR32Float, 1, true);
    if (!m_aoInteractions || !m_aoLightInteractions || !m_shader) {
        PointCacheShared::GiveBack(m_aoInteractions);
        PointCacheShared::GiveBack(m_aoLightInteractions);
        return;
    }
    m_aoInteractions->ClearUAV(0);
    BaseShader& effect = *m_shader;
    effect.SetBySemantic("GRIDTOWORLD", m_gridToWorld);
    effect.SetBySemantic("WORLDTOGRID", m_worldToGrid);
    PointCacheShared::SetVolume(effect, "HIERARCHYTEXTURE", m_hierarchyTexture);
    PointCacheShared::SetVolumeUAV(effect, "RWINTERACTIONSRSLTBUFFER", m_aoInteractions);
    PointCacheShared::SetVolumeUAV(effect, "RWINTERACTIONSLIGHTRSLTBUFFER", m_aoLightInteractions);
    {
        PointCacheShared::TimerScope t("PointCache_RenderAOGenerate");
        PointCacheShared::DispatchIndirect(effect, context, "GenerateAOInteractions", m_dispatchArgs);
    }
    {
        PointCacheShared::TimerScope t("PointCache_RenderAOResolve");
        PointCacheShared::SetVolumeUAV(effect, "RWINTERACTIONSRSLTBUFFER", nullptr);
        PointCacheShared::SetVolume(effect, "INTERACTIONSRSLTBUFFER", m_aoInteractions);
        PointCacheShared::Dispatch(effect, context, "ResolveAOInteractions", (b + 3) / 4, (b + 3) / 4, (b + 3) / 4);
    }
    {
        PointCacheShared::TimerScope t("PointCache_ApplyAOResultsToPoints");
        PointCacheShared::SetVolumeUAV(effect, "RWINTERACTIONSLIGHTRSLTBUFFER", nullptr);
        PointCacheShared::SetVolume(effect, "INTERACTIONSLIGHTRSLTBUFFER", m_aoLightInteractions);
        effect.SetBySemantic("RWLIGHTRESULTBUFFER", m_lightResultBuffer ? m_lightResultBuffer->GetUAV() : nullptr);
        PointCacheShared::DispatchIndirect(effect, context, "ApplyAOResultsToPoints", m_dispatchArgs);
    }
    ApplyAOResults(context, renderManager);
}

void PointCacheNode::AccumulateCellPointsOctree(RenderContext& context)
{
    PointCacheShared::TimerScope timer("PBGI_AccumulateCellPointsOctree");
    PointCacheShared::GiveBack(m_hierarchyTexture);
    D3D11::RenderTargetCache* cache = PointCacheShared::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!m_shader || !cache || !device || !m_shader->GetTechniqueByName("GenerateHierarchyLevel0") ||
        !m_shader->GetTechniqueByName("GenerateHierarchyLevel"))
        return;
    BaseShader& effect = *m_shader;
    const uint32_t n = m_gridResolution;
    const uint32_t levels = HierarchyLevelCount(n);
    D3D11::VolumeTexture* result = cache->LockVolumeTexture(n, n, n, PointCacheShared::kFormatR32Uint, PointCacheShared::kFormatR32Uint, levels, false);
    if (!result)
        return;
    for (uint32_t j = 0; j < levels; ++j) {
        const uint32_t c = n >> j;
        D3D11::VolumeTexture* level = cache->LockVolumeTexture(c, c, c, PointCacheShared::kFormatR32Uint, PointCacheShared::kFormatR32Uint, 1, true);
        if (!level) {
            PointCacheShared::GiveBack(result);
            return;
        }
        effect.SetBySemantic("POINTBUFFER", m_pointBuffer);
        PointCacheShared::SetVolumeUAV(effect, "RWHIERARCHYTEXTURE", level);
        if (j > 0) {
            if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("HIERARCHYTEXTURE")) {
                const auto& views = result->GetLevelShaderViews();
                p->SetShaderResourceView(j - 1 < views.GetCount() ? *views.At(j - 1) : nullptr);
            }
        }
        PointCacheShared::Dispatch(effect, context, j == 0 ? "GenerateHierarchyLevel0" : "GenerateHierarchyLevel", (c + 3) / 4,
                 (c + 3) / 4, (c + 3) / 4);
        PointCacheShared::SetVolumeUAV(effect, "RWHIERARCHYTEXTURE", nullptr);
        if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("HIERARCHYTEXTURE"))
            p->SetShaderResourceView(nullptr);
        device->GetDeviceContext()->CopySubresourceRegion(result->GetTexture3D(), j, 0, 0, 0, level->GetTexture3D(),
                                                          0, nullptr);
        PointCacheShared::GiveBack(level);
    }
    m_hierarchyTexture = result;
    PointCacheShared::SetVolume(effect, "HIERARCHYTEXTURE", m_hierarchyTexture);
}

void PointCacheNode::ApplyAOResults(RenderContext& context, RenderManager& renderManager)
{
    if (!m_renderAO || !m_shader)
        return;
    RenderLayer* layer = m_targetLayer;
    if (!layer && renderManager.m_usedLayers.GetCount() != 0)
        layer = *renderManager.m_usedLayers.At(0);
    D3D11::RenderTargetCache* cache = PointCacheShared::Cache();
    if (!layer || !layer->m_normalBuffer || !layer->m_tileInfoBuffer || !layer->GetTileDispatchArgs() || !cache ||
        !m_generateDrawCall)
        return;
    BaseShader& effect = *m_shader;
    effect.SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("RENDEREDMATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("AFFECTINGOBJECTMASK", 0xFFFFFFFFu);
    effect.SetBySemantic("WORLDTOGRID", m_worldToGrid);
    effect.SetBySemantic("MAXGROUPSPERDIMENSION", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
    layer->BindBuffers(context, effect);

    const uint32_t tiles = std::max(layer->m_tileInfoBuffer->GetElementCount(), 1u);
    D3D11::StructuredBuffer* activeTiles = cache->LockStructuredBuffer(tiles, 4, false, true);
    D3D11::RawBuffer* raw = cache->LockRawBuffer(16);
    auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
    if (activeTiles && raw && arguments->Create(2, nullptr)) {
        activeTiles->ResetCounter();
        effect.SetBySemantic("RWACTIVETILEBUFFER", activeTiles->GetUAV());
        PointCacheShared::DispatchIndirect(effect, context, "AnalyseTilesForAO", layer->GetTileDispatchArgs());
        effect.SetBySemantic("RWACTIVETILEBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        activeTiles->CopyCounterToRawBuffer(raw);
        m_generateDrawCall->GenerateDispatchRaw(arguments, raw, 1, PointCacheShared::kMaxActiveTileGroups);
        effect.SetBySemantic("ACTIVETILEBUFFER", activeTiles);
        PointCacheShared::SetVolume(effect, "INTERACTIONSLIGHTRSLTBUFFER", m_aoLightInteractions);
        PointCacheShared::TimerScope t("PointCache_ApplyAOResults");
        PointCacheShared::DispatchIndirect(effect, context, "ApplyAOResults", arguments);
        effect.SetBySemantic("ACTIVETILEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    }
    arguments->Release();
    PointCacheShared::GiveBack(activeTiles);
    PointCacheShared::GiveBack(raw);
}

void PointCacheNode::DrawPointView(RenderContext& context)
{
    if (!m_shader || !m_drawArgs)
        return;
    if (D3D11::ShaderTechnique* t = m_shader->GetTechniqueByName("VisualisePoints"))
        if (m_shader->SelectTechnique(t))
            m_pointGeometry->DrawIndirect(context, *m_shader, *m_drawArgs);
    DrawDebugText(context);
}

void PointCacheNode::DrawDebugText(RenderContext& context)
{
    if (!m_showPoints || !m_shader)
        return;
    if (m_quad)
        if (D3D11::ShaderTechnique* t = m_shader->GetTechniqueByName("ClearBg"))
            if (m_shader->SelectTechnique(t))
                m_quad->Draw(context, *m_shader);
    if (!m_debugText) {
        m_debugText = new D3D11::BitmapText();
        if (!m_debugText->Create("Courier New", 16)) {
            m_debugText->Release();
            m_debugText = nullptr;
            return;
        }
    }
    if (m_debugTextLine[0]) {
        Core::Colour colour;
        colour.r = 0.6f;
        colour.g = 1.0f;
        colour.b = 0.6f;
        colour.a = 1.0f;
        m_debugText->AddText(m_debugTextLine, Core::Vector2(-0.4f, -0.9f), 16.0f, colour);
    }
    m_debugText->Render();
}

} // namespace Orvane::Fwd

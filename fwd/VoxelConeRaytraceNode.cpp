#include "fwd/VoxelConeRaytraceNode.h"

#include "Core/Math/Sobol.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/KinectMeshNode.h"
#include "fwd/PointCacheNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/TextNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectNode.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace VoxelConeShared {

using ComputePass::Cache;
using ComputePass::GiveBack;
using ComputePass::TimerScope;

SharedBuiltInEffect<BaseShader> g_effect("VoxelConeRaytraceShader");

void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat(value);
}

void SetVector4(BaseShader& effect, const char* semantic, const Core::Vector4& value)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVector4(value);
}

void SetVolume(BaseShader& effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVolumeTexture(volume);
}

void SetTexture(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetTexture(texture);
}

void SetCube(BaseShader& effect, const char* semantic, D3D11::TextureArray* cube)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetTextureArray(cube);
}

// A w x h x d tree with a render target per level: kTreeMips levels, fewer when the volume
// is too small to halve that often (a 16^3 point-cache hierarchy has five).
D3D11::VolumeTexture* BorrowTree(uint32_t width, uint32_t height, uint32_t depth, uint32_t format)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache)
        return nullptr;
    return cache->LockVolumeTexture(width, height, depth, format, format,
                                    VoxelConeRaytraceNode::TreeMipCount(std::max({width, height, depth})), false);
}

D3D11::VolumeTexture* BorrowVoxelVolume(uint32_t edge)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache)
        return nullptr;
    D3D11::VolumeTexture* volume =
        cache->LockVolumeTexture(edge, edge, edge, VoxelConeRaytraceNode::kFormatR32Uint,
                                 VoxelConeRaytraceNode::kFormatR32Uint, 1, true);
    if (volume)
        volume->ClearUAV(0);
    return volume;
}

// Clears every level of a tree to 0.
void ClearTree(D3D11::VolumeTexture* tree)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!tree || !device)
        return;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < tree->GetLevelRenderTargets().GetCount(); ++i)
        if (D3D11::RenderTarget* target = *tree->GetLevelRenderTargets().At(i))
            if (target->GetView())
                device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), zero);
}

// The shared 1 x 1 white cube used when no environment map is connected.
D3D11::TextureArray* g_whiteCube = nullptr;

D3D11::TextureArray* AcquireWhiteCube()
{
    if (g_whiteCube) {
        g_whiteCube->AddRef();
        return g_whiteCube;
    }
    Gpu::Texture2DDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 6;
    desc.Format = VoxelConeRaytraceNode::kFormatRGBA8Unorm;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.MiscFlags = Gpu::RESOURCE_MISC_TEXTURECUBE;
    const uint32_t texels[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    auto* cube = new D3D11::TextureArray();
    if (!cube->CreateFromDesc(desc, texels, 4, 0)) {
        cube->Release();
        return nullptr;
    }
    g_whiteCube = cube;
    return cube;
}

void ReleaseWhiteCube(D3D11::TextureArray*& cube)
{
    if (!cube)
        return;
    if (cube == g_whiteCube && cube->GetRefCount() == 1)
        g_whiteCube = nullptr;
    cube->Release();
    cube = nullptr;
}

} // namespace VoxelConeShared

namespace VC = VoxelConeShared;

// ---- jobs ------------------------------------------------------------------------------------

VoxelConeGeneratorRenderJob::~VoxelConeGeneratorRenderJob() = default;

void VoxelConeGeneratorRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->GenerateVoxelTrees(context, renderManager);
}

VoxelConeRaytraceRenderJob::~VoxelConeRaytraceRenderJob() = default;

void VoxelConeRaytraceRenderJob::ApplyLayerLighting(RenderContext& context, RenderManager& renderManager,
                                                    RenderLayer& layer)
{
    if (m_node)
        m_node->ApplyLayerLighting(context, renderManager, layer);
}

void VoxelConeRaytraceRenderJob::ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context,
                                                        RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                                        D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                                        uint32_t sampleKind)
{
    if (m_node)
        m_node->ApplyRayResultLighting(output, context, renderManager, samples, sampleCount, layer, sampleKind);
}

// ---- settings rules --------------------------------------------------------------------------

void VoxelConeRaytraceNode::SampleDirection(uint32_t index, float out[4])
{
    const float u = Core::Sobol::Sample(index, 0, 0);
    const float v = Core::Sobol::Sample(index, 1, 0);
    const float angle = kSampleAngleScale * u;
    const float r = std::sqrt(v);
    float x = std::cos(angle) * r;
    float y = std::sin(angle) * r;
    float z = std::sqrt(std::max(0.0f, 1.0f - v)) + 0.05f;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = 1.0f;
}

void VoxelConeRaytraceNode::FillSampleDirections(float out[kSampleDirectionCount * 4])
{
    for (uint32_t i = 0; i < kSampleDirectionCount; ++i) {
        const uint32_t row = i / kSampleTextureWidth;
        const uint32_t column = i % kSampleTextureWidth;
        SampleDirection(i, out + (row * kSampleTextureWidth + column) * 4);
    }
}

void VoxelConeRaytraceNode::ConeTable(float out[kConeCount][4])
{
    out[0][0] = 0.0f;
    out[0][1] = 1.0f;
    out[0][2] = 0.0f;
    out[0][3] = 1.0f;
    constexpr float kTwoPi = 6.2831855f;
    for (uint32_t k = 1; k < kConeCount; ++k) {
        const float a = static_cast<float>(k - 1) / 9.0f * kTwoPi;
        const float s = std::sin(a);
        const float c = std::cos(a);
        const float length = std::sqrt(s * s + 0.3337373f + c * c);
        out[k][0] = s / length;
        out[k][1] = 0.5777f / length;
        out[k][2] = c / length;
        out[k][3] = 0.7f;
    }
}

float VoxelConeRaytraceNode::ClampConeRadius(float value) { return std::clamp(value, 0.05f, 1.0f); }
float VoxelConeRaytraceNode::ClampMaxRayDistance(float value) { return std::clamp(value, 0.01f, 10.0f); }
float VoxelConeRaytraceNode::ClampRayStartOffset(float value) { return std::clamp(value, 0.01f, 100.0f); }

uint32_t VoxelConeRaytraceNode::ClampReflectionMaxSteps(uint32_t value)
{
    return std::clamp(value, kMinReflectionSteps, kMaxReflectionSteps);
}

uint32_t VoxelConeRaytraceNode::UpdateReflectionMaxSteps()
{
    m_reflectionMaxSteps = ClampReflectionMaxSteps(m_reflectionMaxSteps);
    return m_reflectionMaxSteps;
}

uint32_t VoxelConeRaytraceNode::TreeMipCount(uint32_t edge)
{
    uint32_t levels = 1;
    while (levels < kTreeMips && (edge >> levels) != 0)
        ++levels;
    return levels;
}

Core::Matrix4 VoxelConeRaytraceNode::BoxToGridTransform()
{
    Core::Matrix4 t = Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f);
    t.SetTranslation(0.5f, 0.5f, 0.5f);
    return t;
}

Core::Matrix4 VoxelConeRaytraceNode::BoxMatrixFromBounds(const Core::BoundingBox& bounds)
{
    // No bounds at all: the cube -1..1 rather than the inverted sentinel box, whose inverse
    // is not a number.
    if (bounds.min.x > bounds.max.x || bounds.min.y > bounds.max.y || bounds.min.z > bounds.max.z)
        return Core::Matrix4();
    const float hx = (bounds.max.x - bounds.min.x) * 0.5f * 1.05f + 0.1f;
    const float hy = (bounds.max.y - bounds.min.y) * 0.5f * 1.05f + 0.1f;
    const float hz = (bounds.max.z - bounds.min.z) * 0.5f * 1.05f + 0.1f;
    Core::Matrix4 m = Core::Matrix4::Scaling(hx, hy, hz);
    m.SetTranslation((bounds.max.x + bounds.min.x) * 0.5f, (bounds.max.y + bounds.min.y) * 0.5f,
                     (bounds.max.z + bounds.min.z) * 0.5f);
    return m;
}

Core::BoundingBox VoxelConeRaytraceNode::ComputeObjectBounds() const
{
    Core::BoundingBox joined;
    for (uint32_t i = 0; i < m_objectsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_objectsInput.GetNode(i);
        if (!node)
            continue;
        Core::BoundingBox local;
        bool contributes = false;
        if (node->IsKindOf(OrvaneResource::ObjectNode::kPrime)) {
            auto* object = static_cast<OrvaneResource::ObjectNode*>(node);
            if (const OrvaneResource::ObjectLayer* layer = object->GetCurrentLayer()) {
                local = Core::BoundingBox(
                    Core::Vector3(layer->m_boundsMin[0], layer->m_boundsMin[1], layer->m_boundsMin[2]),
                    Core::Vector3(layer->m_boundsMax[0], layer->m_boundsMax[1], layer->m_boundsMax[2]));
                contributes = true;
            }
        } else if (auto* primitive = dynamic_cast<Primitive3DNode*>(node)) {
            if (primitive->HasBounds())
                primitive->GetLocalBounds(local);
            else
                local = Core::BoundingBox(Core::Vector3(-1.0f, -1.0f, -1.0f), Core::Vector3(1.0f, 1.0f, 1.0f));
            contributes = true;
        } else if (auto* text = dynamic_cast<TextNode*>(node)) {
            if (const BaseGeometry* geometry = text->GetGeometry()) {
                local = Core::BoundingBox(
                    Core::Vector3(geometry->m_boundsMin[0], geometry->m_boundsMin[1], geometry->m_boundsMin[2]),
                    Core::Vector3(geometry->m_boundsMax[0], geometry->m_boundsMax[1], geometry->m_boundsMax[2]));
                contributes = true;
            }
        } else if (auto* kinect = dynamic_cast<KinectMeshNode*>(node)) {
            kinect->GetLocalBounds(local);
            contributes = true;
        }
        if (contributes)
            joined = Core::BoundingBox::Union(joined, Core::BoundingBox::Transformed(local, node->m_world));
    }
    return joined;
}

Core::Matrix4 VoxelConeRaytraceNode::ComputeBoxMatrix() const
{
    if (m_boundingBoxInput.GetConnectionCount() != 0)
        if (const Core::BaseNode* box = m_boundingBoxInput.GetNode(0))
            return box->m_world;
    return BoxMatrixFromBounds(ComputeObjectBounds());
}

Core::Matrix4 VoxelConeRaytraceNode::PointCacheWorldToGrid(const PointCacheNode& pointCache)
{
    return pointCache.m_worldToGrid * BoxToGridTransform();
}

// ---- node ------------------------------------------------------------------------------------

VoxelConeRaytraceNode::VoxelConeRaytraceNode()
{
    m_pointCacheInput.AddAcceptedType(PointCacheNode::kPrime);
    m_environmentMapInput.AddAcceptedType(EnvironmentMapNode::kTypeId);
    m_lightingJob = new VoxelConeRaytraceRenderJob(this);
    m_generatorJob = new VoxelConeGeneratorRenderJob(this);
    m_sliceGeometry = new BaseGeometry();
    m_sliceGeometry->m_topology = BaseGeometry::kTopologyTriangleList;
    m_voxelViewGeometry = new BaseGeometry();
    m_voxelViewGeometry->m_topology = BaseGeometry::kTopologyTriangleList;
    m_pointGeometry = new BaseGeometry();
    m_pointGeometry->m_topology = BaseGeometry::kTopologyPointList;
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = VC::g_effect.Acquire();
        m_whiteCube = VC::AcquireWhiteCube();
        m_generateDrawCall = new D3D11::GenerateDrawCall();
        m_boxDrawer = new BoundingBoxDrawer();

        float texels[kSampleDirectionCount * 4];
        FillSampleDirections(texels);
        Gpu::Texture2DDesc desc;
        desc.Width = kSampleTextureWidth;
        desc.Height = kSampleTextureHeight;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = kFormatRGBA32Float;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        m_sampleDirections = new D3D11::Texture();
        if (!m_sampleDirections->CreateFromDesc(desc, texels, kSampleTextureWidth * 4 * sizeof(float), 0)) {
            m_sampleDirections->Release();
            m_sampleDirections = nullptr;
        }
    }
    m_shader = m_defaultShader;
}

VoxelConeRaytraceNode::~VoxelConeRaytraceNode()
{
    ReleaseTrees();
    if (m_generatorJob) {
        m_generatorJob->m_node = nullptr;
        m_generatorJob->Release();
        m_generatorJob = nullptr;
    }
    if (m_lightingJob) {
        m_lightingJob->m_node = nullptr;
        m_lightingJob->Release();
        m_lightingJob = nullptr;
    }
    VC::g_effect.Release(m_defaultShader);
    m_shader = nullptr;
    VC::ReleaseWhiteCube(m_whiteCube);
    if (m_dispatchArgs)
        m_dispatchArgs->Release();
    if (m_drawArgs)
        m_drawArgs->Release();
    if (m_generateDrawCall)
        m_generateDrawCall->Release();
    if (m_sampleDirections)
        m_sampleDirections->Release();
    for (BaseGeometry* geometry : {m_sliceGeometry, m_voxelViewGeometry, m_pointGeometry})
        if (geometry)
            geometry->Release();
    delete m_boxDrawer;
}

uint32_t VoxelConeRaytraceNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_objectsInput);
    out.Add(&m_boundingBoxInput);
    out.Add(&m_environmentMapInput);
    out.Add(&m_pointCacheInput);
    out.Add(&m_affectedObjectsInput);
    return BaseNode::GetInputs(out);
}

uint32_t VoxelConeRaytraceNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    BaseNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* e : {&m_brightness, &m_pointBrightness, &m_envmapBrightness, &m_reflectionBrightness,
                                    &m_diffuseBrightness, &m_coneRadius, &m_maxRayDistance, &m_rayStartOffset,
                                    &m_distanceIntensityBoost, &m_minRoughness, &m_maxRoughness})
        out.Add(e);
    return out.GetCount();
}

void VoxelConeRaytraceNode::ReleaseTrees()
{
    VC::GiveBack(m_occlusionTree);
    for (D3D11::VolumeTexture*& tree : m_axisTrees)
        VC::GiveBack(tree);
}

bool VoxelConeRaytraceNode::OnInactive()
{
    ReleaseTrees();
    return BaseNode::OnInactive();
}

void VoxelConeRaytraceNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    // The bake nodes fill the excluded objects again later in the frame.
    m_excludedObjectMask[0] = m_excludedObjectMask[1] = m_excludedObjectMask[2] = m_excludedObjectMask[3] = 0;
    if (!m_enabled)
        return;
    if (!m_shader)
        m_shader = m_defaultShader;
    if (!m_shader)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (RenderPass* pass = manager.FindRenderPass(RenderPass::kDeferredGBuffer))
        pass->AddPostJob(context, m_generatorJob);
    m_lightingJob->AddRenderLayer(context.m_currentRenderLayer);
    manager.AddLightingJob(m_lightingJob);

    if (m_viewVoxels) {
        const uint32_t mip = static_cast<uint32_t>(std::clamp(m_showMipLevel, 0, 31));
        const uint32_t n = m_gridResolution >> mip;
        m_voxelViewGeometry->m_vertexCount = 36u * n * n * n;
        m_voxelViewGeometry->m_primitiveCount = 12u * n * n * n;
        if (EffectDrawcall* draw = manager.AddEffectDrawcall(context, m_voxelViewGeometry, m_shader)) {
            draw->m_techniqueName = "VisualiseOctree";
            draw->m_passTechniques[0] = {kDebugPass, m_shader->GetTechniqueByName("VisualiseOctree")};
            draw->m_passTechniqueCount = 1;
            draw->m_ownerNode = this;
            draw->SetInt("DEBUGMIPLEVEL", m_showMipLevel);
            draw->SetInt("DEBUGAXIS", m_showAxis);
        }
    }
}

PointCacheNode* VoxelConeRaytraceNode::FindPointCache(RenderContext& context) const
{
    return PointCacheNode::FindForConsumer(m_pointCacheInput, &context);
}

void VoxelConeRaytraceNode::GenerateVoxelTrees(RenderContext& context, RenderManager& renderManager)
{
    if (m_dynamic)
        ReleaseTrees();
    if (!m_shader || renderManager.m_usedLayers.GetCount() == 0)
        return;
    BaseShader& effect = *m_shader;
    PointCacheNode* pointCache = FindPointCache(context);
    VC::SetFloat(effect, "DISTANCEBOOST", m_distanceIntensityBoost.GetValue() + 1.0f);
    VC::SetFloat(effect, "MINVOXELDIAMETER", 0.5f / static_cast<float>(std::max(m_gridResolution, 1u)));
    VC::SetFloat(effect, "MAXVOXELDIAMETER", kMaxVoxelDiameter);
    effect.SetBySemantic("GRIDRESOLUTION", m_gridResolution);

    VC::TimerScope timer("GenerateVoxelTrees");
    if (m_mode < kModeDiffuseBounce) {
        if (!m_occlusionTree) {
            if (pointCache) {
                m_occlusionTree = BuildOcclusionTreeFromPointCache(*pointCache);
            } else {
                D3D11::VolumeTexture* colours = nullptr;
                D3D11::VolumeTexture* voxels = RenderVoxels(colours, context, renderManager, m_gridResolution);
                if (voxels)
                    m_occlusionTree = BuildOcclusionTreeFromVoxels(voxels);
                VC::GiveBack(voxels);
                VC::GiveBack(colours);
            }
        }
    } else if (!m_axisTrees[0]) {
        if (pointCache) {
            BuildColourTreesFromPointCache(*pointCache, m_gridResolution);
        } else {
            D3D11::VolumeTexture* colours = nullptr;
            D3D11::VolumeTexture* voxels = RenderVoxels(colours, context, renderManager, m_gridResolution);
            if (voxels)
                BuildColourTreesFromVoxels(voxels, colours, m_gridResolution);
            VC::GiveBack(voxels);
            VC::GiveBack(colours);
        }
    }
}

D3D11::VolumeTexture* VoxelConeRaytraceNode::RenderVoxels(D3D11::VolumeTexture*& colourVolume, RenderContext& context,
                                                          RenderManager& renderManager, uint32_t resolution)
{
    (void)renderManager;
    colourVolume = nullptr;
    // The grid box and the matrices that map it onto the voxel volumes.
    const Core::Matrix4 box = ComputeBoxMatrix();
    Core::Matrix4 worldToBox;
    Core::MatrixInverse(worldToBox, box, false, nullptr);
    m_worldToGrid = worldToBox * BoxToGridTransform();

    // Everything the voxel pass changes is put back afterwards.
    Scenegraph::CameraState savedCamera;
    context.SaveCamera(savedCamera);
    MultiViewSet savedViews;
    MultiViewSet::Save(savedViews, context.m_activeMultiViewSet);
    const Core::Matrix4 savedWorld = context.m_world;
    const Core::Matrix4 savedView = context.m_view;
    const Core::Matrix4 savedProjection = context.m_projection;
    Core::BaseNode* savedCameraNode = context.m_cameraNode;
    const int32_t savedViewCount = context.m_activeMultiViewSet.m_count;
    RenderLayer* savedLayer = context.m_currentRenderLayer;
    context.m_currentRenderLayer = nullptr;
    context.m_objectDeformContext.Init();

    // The box cube is the clip volume: x and y as they are, z from -1..1 to 0..1.
    Core::Matrix4 projection;
    projection.m[2][2] = 0.5f;
    projection.m[3][2] = 0.5f;
    context.m_view = worldToBox;
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();

    colourVolume = VC::BorrowVoxelVolume(resolution);
    D3D11::VolumeTexture* voxels = VC::BorrowVoxelVolume(resolution);
    if (!colourVolume || !voxels) {
        VC::GiveBack(colourVolume);
        VC::GiveBack(voxels);
    }
    context.m_cameraNode = nullptr;
    context.m_activeMultiViewSet.m_count = 0;
    // The objects are drawn into the volumes by the uber-shader's voxel pass (-26) once that
    // pass writes the shared voxel records; until then the volumes stay cleared.

    context.m_world = savedWorld;
    context.m_view = savedView;
    context.m_projection = savedProjection;
    context.m_cameraNode = savedCameraNode;
    context.m_activeMultiViewSet.m_count = savedViewCount;
    context.m_currentRenderLayer = savedLayer;
    context.m_objectDeformContext.Init();
    context.RestoreCamera(savedCamera);
    MultiViewSet::Restore(context.m_activeMultiViewSet, savedViews);
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    return voxels;
}

D3D11::VolumeTexture* VoxelConeRaytraceNode::BuildOcclusionTreeFromPointCache(PointCacheNode& pointCache)
{
    if (!pointCache.m_hierarchyTexture || !pointCache.m_pointBuffer || !m_shader)
        return nullptr;
    BaseShader& effect = *m_shader;
    m_worldToGrid = PointCacheWorldToGrid(pointCache);
    effect.SetBySemantic("POINTCACHELIGHTRESULTBUFFER", pointCache.m_lightResultBuffer);
    effect.SetBySemantic("POINTCACHEPOINTBUFFER", pointCache.m_pointBuffer);
    effect.SetBySemantic("POINTCACHECOUNTBUFFER", pointCache.m_pointCountBuffer);
    VC::SetVolume(effect, "POINTCACHEHIERARCHYTEXTURE", pointCache.m_hierarchyTexture);
    const Gpu::Texture3DDesc& desc = pointCache.m_hierarchyTexture->GetDesc();
    D3D11::VolumeTexture* tree = VC::BorrowTree(desc.Width, desc.Height, desc.Depth, kFormatR11G11B10Float);
    if (tree)
        ++m_treeBuildCount;
    return tree;
}

D3D11::VolumeTexture* VoxelConeRaytraceNode::BuildOcclusionTreeFromVoxels(D3D11::VolumeTexture* voxels)
{
    if (!voxels || !m_shader)
        return nullptr;
    VC::SetVolume(*m_shader, "RENDEREDVOXELBUFFER", voxels);
    const uint32_t edge = voxels->GetDesc().Width;
    D3D11::VolumeTexture* tree = VC::BorrowTree(edge, edge, edge, kFormatR11G11B10Float);
    if (tree)
        ++m_treeBuildCount;
    return tree;
}

void VoxelConeRaytraceNode::BorrowAxisTrees(uint32_t resolution, uint32_t format)
{
    for (D3D11::VolumeTexture*& tree : m_axisTrees) {
        VC::GiveBack(tree);
        tree = VC::BorrowTree(resolution, resolution, resolution, format);
        VC::ClearTree(tree);
    }
    if (m_axisTrees[0])
        ++m_treeBuildCount;
}

void VoxelConeRaytraceNode::BuildColourTreesFromVoxels(D3D11::VolumeTexture* voxels, D3D11::VolumeTexture* colours,
                                                       uint32_t resolution)
{
    if (!m_shader)
        return;
    BaseShader& effect = *m_shader;
    VC::SetVolume(effect, "RENDEREDVOXELBUFFER", voxels);
    VC::SetVolume(effect, "RENDEREDVOXELCOLOURBUFFER", colours);
    effect.SetBySemantic("AXISSIZE", resolution);
    BorrowAxisTrees(resolution, kFormatRGBA16Float);
}

void VoxelConeRaytraceNode::BuildColourTreesFromPointCache(PointCacheNode& pointCache, uint32_t resolution)
{
    if (!pointCache.m_pointBuffer || !m_shader)
        return;
    BaseShader& effect = *m_shader;
    m_worldToGrid = PointCacheWorldToGrid(pointCache);
    effect.SetBySemantic("POINTCACHELIGHTRESULTBUFFER", pointCache.m_lightResultBuffer);
    effect.SetBySemantic("POINTCACHEPOINTBUFFER", pointCache.m_pointBuffer);
    effect.SetBySemantic("POINTCACHECOUNTBUFFER", pointCache.m_pointCountCopy);
    effect.SetBySemantic("AXISSIZE", resolution);
    effect.SetBySemantic("POINTTOVOXELTRANSFORM", pointCache.m_gridToWorld * m_worldToGrid);
    BorrowAxisTrees(resolution, m_voxelFormat != 0 ? kFormatRGBA16Float : kFormatRGBA8Unorm);
}

D3D11::TextureArray* VoxelConeRaytraceNode::GetEnvironmentCube() const
{
    if (m_environmentMapInput.GetConnectionCount() == 0)
        return nullptr;
    Core::BaseNode* node = m_environmentMapInput.GetNode(0);
    if (!node || !node->IsKindOf(EnvironmentMapNode::kTypeId))
        return nullptr;
    return static_cast<EnvironmentMapNode*>(node)->GetCube();
}

void VoxelConeRaytraceNode::SetShaderParameters(RenderContext& context, RenderManager& renderManager)
{
    if (!m_shader)
        return;
    BaseShader& effect = *m_shader;
    VC::SetFloat(effect, "DISTANCEBOOST", m_distanceIntensityBoost.GetValue() + 1.0f);
    VC::SetFloat(effect, "MINVOXELDIAMETER", 0.5f / static_cast<float>(std::max(m_gridResolution, 1u)));
    VC::SetFloat(effect, "MAXVOXELDIAMETER", kMaxVoxelDiameter);
    effect.SetBySemantic("GRIDRESOLUTION", m_gridResolution);
    VC::SetVolume(effect, "VOXELTREETEXTURE", m_occlusionTree ? m_occlusionTree : m_axisTrees[0]);
    const char* treeSemantics[kAxisTreeCount] = {"VOXELTREETEXTURE0", "VOXELTREETEXTURE1", "VOXELTREETEXTURE2",
                                                 "VOXELTREETEXTURE3", "VOXELTREETEXTURE4", "VOXELTREETEXTURE5"};
    for (uint32_t t = 0; t < kAxisTreeCount; ++t)
        VC::SetVolume(effect, treeSemantics[t], m_axisTrees[t]);
    VC::SetFloat(effect, "REFLECTIONBRIGHTNESS", m_reflectionBrightness.GetValue());
    VC::SetFloat(effect, "DIFFUSEBRIGHTNESS", m_diffuseBrightness.GetValue());
    VC::SetFloat(effect, "MINROUGHNESS", m_minRoughness.GetValue());
    VC::SetFloat(effect, "MAXROUGHNESS", m_maxRoughness.GetValue());
    float cones[kConeCount][4];
    ConeTable(cones);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("CONEVECTORS"))
        p->SetFloat4Array(&cones[0][0], kConeCount);
    effect.SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("RENDEREDMATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    Core::Matrix4 gridToWorld;
    Core::MatrixInverse(gridToWorld, m_worldToGrid, false, nullptr);
    effect.SetBySemantic("WORLDTOGRIDTRANSFORM", m_worldToGrid);
    effect.SetBySemantic("GRIDTOWORLDTRANSFORM", gridToWorld);
    effect.SetBySemantic("NORMALWORLDTOGRIDTRANSFORM", gridToWorld.Transposed());
    effect.SetBySemantic("NORMALGRIDTOWORLDTRANSFORM", m_worldToGrid.Transposed());
    VC::SetFloat(effect, "BRIGHTNESS", m_brightness.GetValue());
    VC::SetFloat(effect, "CONERADIUS", ClampConeRadius(m_coneRadius.GetValue()));
    VC::SetFloat(effect, "RAYSTARTOFFSET", ClampRayStartOffset(m_rayStartOffset.GetValue()));
    const float maxDistance = ClampMaxRayDistance(m_maxRayDistance.GetValue());
    VC::SetFloat(effect, "MAXRAYDISTANCE", maxDistance);
    VC::SetFloat(effect, "INVMAXRAYDISTANCE", 1.0f / maxDistance);
    effect.SetBySemantic("NUMSAMPLES", m_sampleCount);
    const Core::Vector3 eye = Core::TransformPoint(context.m_eyePosition, m_worldToGrid);
    VC::SetVector4(effect, "GRIDSPACECAMERAPOSITION", Core::Vector4(eye.x, eye.y, eye.z, 1.0f));
    VC::SetTexture(effect, "SAMPLEDIRECTIONTEXTURE", m_sampleDirections);
    D3D11::TextureArray* environment = GetEnvironmentCube();
    VC::SetCube(effect, "CUBEENVMAP", environment ? environment : m_whiteCube);
    VC::SetFloat(effect, "ENVMAPBRIGHTNESS", m_envmapBrightness.GetValue());
    VC::SetFloat(effect, "MATERIALCOLOURBLENDAMOUNT", m_mode != kModeAmbientOcclusion ? 1.0f : 0.0f);
    effect.SetBySemantic("GLOSSYCONEMAXSTEPS", UpdateReflectionMaxSteps());
}

// The lighting passes read the trees through the tracing effect's techniques; a node
// without an effect, a layer or trees adds nothing.
void VoxelConeRaytraceNode::ApplyLayerLighting(RenderContext& context, RenderManager& renderManager,
                                               RenderLayer& layer)
{
    (void)layer;
    if (!m_shader || (!m_occlusionTree && !m_axisTrees[0]))
        return;
    SetShaderParameters(context, renderManager);
}

void VoxelConeRaytraceNode::ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context,
                                                   RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                                   D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                                   uint32_t sampleKind)
{
    (void)samples;
    (void)sampleCount;
    (void)sampleKind;
    if (!m_shader || !output || (!m_occlusionTree && !m_axisTrees[0]))
        return;
    const Core::Vector3 savedEye = context.m_eyePosition;
    context.m_eyePosition = layer.GetCameraPosition();
    SetShaderParameters(context, renderManager);
    context.m_eyePosition = savedEye;
}

void VoxelConeRaytraceNode::DrawHelpers(Scenegraph::RenderContext& sceneContext)
{
    if (!m_boxDrawer || !m_boxDrawer->m_boxLines)
        return;
    Core::Matrix4 gridToWorld;
    Core::MatrixInverse(gridToWorld, m_worldToGrid, false, nullptr);
    Core::Matrix4 boxToGrid = BoxToGridTransform();
    const float colour[4] = {0.8f, 0.9f, 1.0f, 1.0f};
    m_boxDrawer->Draw(static_cast<RenderContext&>(sceneContext), m_boxDrawer->m_boxLines, boxToGrid * gridToWorld,
                      colour);
}

} // namespace Orvane::Fwd

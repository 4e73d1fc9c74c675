#include "fwd/ObjectLayerSDF.h"

#include "Core/Math/Vector.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace LayerSDF {

SharedBuiltInEffect<BaseShader> g_sdfShader("SDFShader");
ComputePass::SharedQuad g_quad;

BaseGeometry* AcquireQuad()
{
    return D3D11::RenderDevice::GetD3D11Instance() ? g_quad.Acquire() : nullptr;
}

void ReleaseQuad(BaseGeometry*& quad) { g_quad.Release(quad); }

class GpuSection {
public:
    explicit GpuSection(const char* name) : m_timer(D3D11::GetGPUTimer())
    {
        if (m_timer)
            m_timer->Begin(name, nullptr);
    }
    ~GpuSection()
    {
        if (m_timer)
            m_timer->End();
    }
    GpuSection(const GpuSection&) = delete;
    GpuSection& operator=(const GpuSection&) = delete;

private:
    D3D11::GPUTimer* m_timer;
};

void SetVolume(BaseShader& effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVolumeTexture(volume);
}

void SetVector(BaseShader& effect, const char* semantic, float x, float y, float z)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVector3(Core::Vector3(x, y, z));
}

// Draws the quad once per slice into the volume's slices with the technique.
void DrawSlices(RenderContext& context, BaseShader& effect, BaseGeometry& quad, D3D11::VolumeTexture& target,
                const char* technique)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::ShaderTechnique* t = effect.GetTechniqueByName(technique);
    D3D11::RenderTarget* rt = target.GetRenderTarget();
    if (!device || !t || !rt || !device->PushRenderTargets(&rt, 1, nullptr, false))
        return;
    const float size = static_cast<float>(ObjectLayerSDF::kSize);
    device->SetViewport(0.0f, size, size);
    effect.SelectTechnique(t);
    quad.DrawInstanced(context, effect, nullptr, ObjectLayerSDF::kSize);
    device->GetDeviceContext()->IASetInputLayout(nullptr);
    device->PopRenderTargets();
}

} // namespace LayerSDF

ObjectLayerSDF::ObjectLayerSDF()
{
    m_quad = LayerSDF::AcquireQuad();
    m_effect = LayerSDF::g_sdfShader.Acquire();
}

ObjectLayerSDF::~ObjectLayerSDF()
{
    ReleaseVolumes();
    LayerSDF::ReleaseQuad(m_quad);
    LayerSDF::g_sdfShader.Release(m_effect);
}

void ObjectLayerSDF::ReleaseVolumes()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (D3D11::VolumeTexture** volume : {&m_distanceVolume, &m_colourVolume, &m_uvVolume}) {
        if (*volume && cache)
            cache->UnlockVolumeTexture(*volume);
        *volume = nullptr;
    }
}

void ObjectLayerSDF::Build(RenderContext& context, ObjectLayer* layer, float margin)
{
    ReleaseVolumes();
    // Recorded before anything can fail, so that the cache finds this record again rather
    // than appending a new one at every request.
    m_layer = layer;
    m_width = m_height = m_depth = kSize;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!m_effect || !m_effect->GetEffect() || !layer || !cache)
        return;
    BaseShader& effect = *m_effect;
    layer->EnsureGPUData();

    // The unit cube onto the padded bounds, and back.
    float minimum[3], size[3];
    for (int i = 0; i < 3; ++i) {
        minimum[i] = layer->m_boundsMin[i] - margin;
        size[i] = (layer->m_boundsMax[i] + margin) - minimum[i];
    }
    Core::Matrix4 box = Core::Matrix4::Scaling(size[0], size[1], size[2]);
    box.SetTranslation(minimum[0], minimum[1], minimum[2]);
    m_worldToSDF = Core::Matrix4::Inverse(box);
    effect.SetBySemantic("SDFTRANSFORM", m_worldToSDF);

    const float inv = 1.0f / static_cast<float>(kSize);
    effect.SetBySemantic("SLICECOUNT", kSize);
    const float side = static_cast<float>(kSize);
    LayerSDF::SetVector(effect, "SDFSIZE", side, side, side);
    LayerSDF::SetVector(effect, "INVSDFSIZE", inv, inv, inv);
    effect.SetBySemantic("SDFWIDTH", kSize);
    effect.SetBySemantic("SDFHEIGHT", kSize);
    effect.SetBySemantic("SDFDEPTH", kSize);
    effect.SetBySemantic("ENABLEDEFORMERS", 0u);
    effect.SetBySemantic("USESIGNEDDISTANCES", 1u);

    // The parts into the slice words.
    D3D11::VolumeTexture* slices =
        cache->LockVolumeTexture(kSize, kSize, kSize, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
    if (!slices)
        return;
    slices->ClearUAV(0xFFFFFFF0u);
    effect.SetBySemantic("RWSLICETEXTURE", slices->GetUAV());
    D3D11::RenderTarget* colour = cache->LockRenderTarget(static_cast<int32_t>(kSize), static_cast<int32_t>(kSize),
                                                          Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (colour && device->PushRenderTargets(&colour, 1, nullptr, false)) {
        LayerSDF::GpuSection section("RenderGeometryToSDF");
        device->SetViewport(0.0f, side, side);
        // The parts read the layer's own buffers, as the other object passes do.
        ObjectDeformContext saved;
        ObjectDeformContext::Assign(saved, context.m_objectDeformContext);
        ObjectDeformContext& deform = context.m_objectDeformContext;
        deform.m_objectPositionBuffer = layer->GetBuffer(ObjectLayer::kPositionBuffer);
        deform.m_sourcePositionBuffer = layer->GetBuffer(ObjectLayer::kPositionBuffer);
        deform.m_indexBuffer = layer->GetBuffer(ObjectLayer::kTriangleIndexBuffer);
        if (D3D11::ShaderTechnique* technique = effect.GetTechniqueByName("RenderGeometry")) {
            effect.SelectTechnique(technique);
            for (OrvaneResource::Mesh* part : layer->m_meshes) {
                auto* mesh = dynamic_cast<Mesh*>(part);
                if (!mesh)
                    continue;
                mesh->CopyMaterialDescription(context);
                if (MeshGeometry* geometry = mesh->GetMeshGeometry()) {
                    geometry->BindDrawParameters(context, effect);
                    context.m_sceneTriangleIndexOffset += geometry->m_numTriangles;
                }
            }
        }
        ObjectDeformContext::Assign(context.m_objectDeformContext, saved);
        Gpu::Context* deviceContext = device->GetDeviceContext();
        deviceContext->IASetInputLayout(nullptr);
        // The slice words are read next: they must not stay bound for output.
        deviceContext->OMSetRenderTargetsAndUnorderedAccessViews(Gpu::KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr,
                                                                 nullptr, 0, 0, nullptr, nullptr);
        device->PopRenderTargets();
    }
    effect.SetBySemantic("RWSLICETEXTURE", static_cast<Gpu::UnorderedAccessView*>(nullptr));

    auto lockTarget = [&]() {
        return cache->LockVolumeTexture(kSize, kSize, kSize, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, false);
    };
    // The words into signed distances.
    LayerSDF::SetVolume(effect, "SLICETEXTURE", slices);
    D3D11::VolumeTexture* current = lockTarget();
    if (current && m_quad)
        LayerSDF::DrawSlices(context, effect, *m_quad, *current, "CopySlicesToVolume");
    LayerSDF::SetVolume(effect, "SLICETEXTURE", nullptr);

    // The surface spread outwards, one voxel a pass.
    if (current && m_quad && effect.GetTechniqueByName("BlurOutSlices")) {
        LayerSDF::GpuSection section("BlurOutSDFSlices");
        for (uint32_t pass = 0; pass < std::min(kBlurPasses, 64u); ++pass) {
            D3D11::VolumeTexture* next = lockTarget();
            if (!next)
                break;
            LayerSDF::SetVolume(effect, "SLICEVOLUMETEXTURE", current);
            LayerSDF::DrawSlices(context, effect, *m_quad, *next, "BlurOutSlices");
            LayerSDF::SetVolume(effect, "SLICEVOLUMETEXTURE", nullptr);
            cache->UnlockVolumeTexture(current);
            current = next;
        }
    }

    // The sign sweeps along z, forwards then backwards.
    for (const char* sweep : {"ValidateDistanceField", "ValidateDistanceFieldReverse"}) {
        D3D11::ShaderTechnique* technique = effect.GetTechniqueByName(sweep);
        if (!current || !technique)
            continue;
        D3D11::VolumeTexture* next =
            cache->LockVolumeTexture(kSize, kSize, kSize, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true);
        if (!next)
            break;
        LayerSDF::SetVolume(effect, "SLICEVOLUMETEXTURE", current);
        effect.SetBySemantic("RWSLICEVOLUMETEXTURE", next->GetUAV());
        effect.SelectTechnique(technique);
        effect.DispatchCompute(context, kSize / 8, kSize / 8, 1);
        effect.SetBySemantic("RWSLICEVOLUMETEXTURE", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        LayerSDF::SetVolume(effect, "SLICEVOLUMETEXTURE", nullptr);
        cache->UnlockVolumeTexture(current);
        current = next;
    }

    for (const char* semantic : {"SLICEVOLUMETEXTURE", "COLOURVOLUMETEXTURE", "UVVOLUMETEXTURE", "SLICETEXTURE"})
        LayerSDF::SetVolume(effect, semantic, nullptr);
    for (const char* semantic : {"SLICECOLOURTEXTURE", "SLICEUVTEXTURE"})
        if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
            p->SetShaderResourceView(nullptr);
    m_distanceVolume = current;
    cache->UnlockVolumeTexture(slices);
    if (colour)
        cache->UnlockRenderTarget(colour);
}

std::vector<ObjectLayerSDF*>& ObjectLayerSDFCache::Records()
{
    static std::vector<ObjectLayerSDF*> records;
    return records;
}

ObjectLayerSDF* ObjectLayerSDFCache::Get(ObjectLayer* layer)
{
    std::vector<ObjectLayerSDF*>& records = Records();
    for (ObjectLayerSDF* record : records)
        if (record->m_layer == layer && record->m_width == ObjectLayerSDF::kSize &&
            record->m_height == ObjectLayerSDF::kSize && record->m_depth == ObjectLayerSDF::kSize)
            return record;

    // The layer drops its records when it goes.
    ObjectLayer::SetDistanceVolumeCacheRemoval(&ObjectLayerSDFCache::Remove);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    const bool bracket = device && !device->IsInFrame();
    if (bracket)
        device->BeginFrame();
    auto* record = new ObjectLayerSDF();
    RenderContext context;
    record->Build(context, layer, 0.2f);
    if (records.capacity() == 0)
        records.reserve(16);
    records.push_back(record);
    if (bracket)
        device->EndFrame();
    return record;
}

void ObjectLayerSDFCache::Remove(const ObjectLayer* layer)
{
    std::vector<ObjectLayerSDF*>& records = Records();
    for (auto it = records.begin(); it != records.end();) {
        if ((*it)->m_layer == layer) {
            delete *it;
            it = records.erase(it);
        } else {
            ++it;
        }
    }
}

void ObjectLayerSDFCache::Clear()
{
    std::vector<ObjectLayerSDF*>& records = Records();
    for (ObjectLayerSDF* record : records)
        delete record;
    records.clear();
    FreeStorage();
}

void ObjectLayerSDFCache::FreeStorage()
{
    // Only an empty array: its records are owned through it.
    if (Records().empty())
        std::vector<ObjectLayerSDF*>().swap(Records());
}

uint32_t ObjectLayerSDFCache::GetCount()
{
    return static_cast<uint32_t>(Records().size());
}

} // namespace Orvane::Fwd

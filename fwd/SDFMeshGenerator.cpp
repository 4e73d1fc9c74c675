#include "fwd/SDFMeshGenerator.h"

#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace SDFMesh {

constexpr const char* kModule = "Fwd\\SDFMeshGenerator";

SharedBuiltInEffect<BaseShader> g_sdfMeshShader("SDFMeshShader");

// Opens a GPU timer section for the scope (nothing while profiling is off).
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

uint32_t Groups(uint32_t size, uint32_t perGroup)
{
    return (size + perGroup - 1) / perGroup;
}

float RowLength(const Core::Matrix4& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

// The effect's parameters of one call, set by semantic when the effect has them.
class Parameters {
public:
    explicit Parameters(BaseShader& effect) : m_effect(effect) {}

    void Buffer(const char* semantic, D3D11::StructuredBuffer* buffer) { m_effect.SetBySemantic(semantic, buffer); }
    void UInt(const char* semantic, uint32_t value) { m_effect.SetBySemantic(semantic, value); }
    void Float(const char* semantic, float value) { BaseShader::SetFloatIfPresent(&m_effect, semantic, value); }
    void Matrix(const char* semantic, const Core::Matrix4& matrix) { m_effect.SetBySemantic(semantic, matrix); }
    void Volume(const char* semantic, D3D11::VolumeTexture* volume)
    {
        if (D3D11::ShaderParam* p = m_effect.GetParameterBySemantic(semantic))
            p->SetVolumeTexture(volume);
    }
    void Writable(const char* semantic, D3D11::VolumeTexture* volume)
    {
        m_effect.SetBySemantic(semantic, volume ? volume->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
    }
    void Texture(const char* semantic, Core::BaseTexture* texture)
    {
        if (D3D11::ShaderParam* p = m_effect.GetParameterBySemantic(semantic))
            p->SetTexture(dynamic_cast<D3D11::Texture*>(texture));
    }
    void Sizes(uint32_t w, uint32_t h, uint32_t d)
    {
        UInt("SDFWIDTH", w);
        UInt("SDFHEIGHT", h);
        UInt("SDFDEPTH", d);
        if (D3D11::ShaderParam* p = m_effect.GetParameterBySemantic("INVSDFSIZE"))
            p->SetVector3(Core::Vector3(1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h),
                                        1.0f / static_cast<float>(d)));
        if (D3D11::ShaderParam* p = m_effect.GetParameterBySemantic("SDFSIZE"))
            p->SetVector3(Core::Vector3(static_cast<float>(w), static_cast<float>(h), static_cast<float>(d)));
    }

private:
    BaseShader& m_effect;
};

// Selects the technique and dispatches it; false when the effect has no such technique.
bool Run(BaseShader& effect, RenderContext& context, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    D3D11::ShaderTechnique* t = effect.GetTechniqueByName(technique);
    if (!t)
        return false;
    effect.SelectTechnique(t);
    effect.DispatchCompute(context, x, y, z);
    return true;
}

// The largest sample count up to 8 that the device offers for the rasterisation target.
uint32_t RasterSampleCount()
{
    Gpu::Device* device = D3D11::RenderDevice::CurrentDevice();
    for (uint32_t count : {8u, 4u, 2u}) {
        uint32_t levels = 0;
        if (device && device->CheckMultisampleQualityLevels(Gpu::FORMAT_R8G8B8A8_UNORM, count, &levels) >= 0 &&
            levels > 0)
            return count;
    }
    return 1;
}

} // namespace SDFMesh

void SDFMeshOutput::Release()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (D3D11::VolumeTexture** volume : {&m_distanceVolume, &m_colourVolume, &m_uvVolume}) {
        if (*volume && cache)
            cache->UnlockVolumeTexture(*volume);
        *volume = nullptr;
    }
}

SDFMeshGenerator::SDFMeshGenerator()
{
    m_triangleGeometry = new BaseGeometry();
    m_triangleGeometry->m_topology = BaseGeometry::kTopologyTriangleList;
    m_sharedEffect = SDFMesh::g_sdfMeshShader.Acquire();
    m_effect = m_sharedEffect;
}

SDFMeshGenerator::~SDFMeshGenerator()
{
    if (m_triangleGeometry)
        m_triangleGeometry->Release();
    SDFMesh::g_sdfMeshShader.Release(m_sharedEffect);
    m_effect = nullptr;
}

uint32_t SDFMeshGenerator::JumpFloodPassCount(uint32_t width)
{
    uint32_t k = 1;
    while ((1ull << k) < width && k < 16)
        ++k;
    return k;
}

SDFMeshGenerator::PyramidPlan SDFMeshGenerator::PlanPyramid(uint32_t width, uint32_t height, uint32_t depth)
{
    PyramidPlan plan;
    PyramidPlan::Size size{width, height, depth};
    if (width >= 5) {
        while (size.m_height > 4 && size.m_depth > 4) {
            const uint32_t before = size.m_width;
            size = {size.m_width / 2, size.m_height / 2, size.m_depth / 2};
            plan.m_down.push_back(size);
            // Levels narrower than 5 voxels are not worth another step.
            if (before < 10)
                break;
        }
    }
    for (uint32_t level = static_cast<uint32_t>(plan.m_down.size()); level-- > 0;) {
        size = {size.m_width * 2, size.m_height * 2, size.m_depth * 2};
        plan.m_up.push_back({size, level});
    }
    return plan;
}

Core::Matrix4 SDFMeshGenerator::VolumeBox(const float bounds[6], const Core::Matrix4& world)
{
    float half = 0.0f;
    float centre[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (bounds[i] + bounds[i + 3]) * 0.5f;
        half = std::max(half, (bounds[i + 3] - bounds[i]) * 0.5f);
    }
    const float s = half * 1.05f + 0.1f;
    Core::Matrix4 box = Core::Matrix4::Scaling(s, s, s);
    box.SetTranslation(centre[0], centre[1], centre[2]);
    return box * world;
}

bool SDFMeshGenerator::Generate(SDFMeshOutput& output, const ObjectRenderData& data, RenderContext& context,
                                uint32_t width, uint32_t height, uint32_t depth, bool signedDistances,
                                const Core::Matrix4* box, bool colours, bool uvs, bool jumpFlood)
{
    if (!m_sharedEffect && (m_sharedEffect = SDFMesh::g_sdfMeshShader.Acquire()) != nullptr && !m_effect)
        m_effect = m_sharedEffect;
    if (!m_effect)
        m_effect = m_sharedEffect;
    BaseShader* effect = m_effect;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!effect || !effect->GetEffect() || !cache)
        return false;
    if (!data.m_positionBuffer || !data.m_indexBuffer || data.m_triangleCount == 0)
        return false;
    if (data.m_bounds[0] > data.m_bounds[3])
        return false;
    if (width == 0 || height == 0 || depth == 0)
        return false;
    // A surface word names at most 1,048,575 triangles; larger meshes would alias.
    if (data.m_triangleCount > kMaxTriangles) {
        ORV_LOG(1, SDFMesh::kModule) << "Generate: " << data.m_triangleCount << " triangles, at most "
                                     << kMaxTriangles;
        return false;
    }

    // The volume box and the matrices between the object, the volume and the world.
    const Core::Matrix4 sdfToWorld = box ? *box : VolumeBox(data.m_bounds, data.m_transform);
    const Core::Matrix4 objectToVolume = data.m_transform * Core::Matrix4::Inverse(sdfToWorld);
    SDFMesh::Parameters params(*effect);
    params.Matrix("WORLDTOSDFTRANSFORM", objectToVolume);
    params.Matrix("SDFTOWORLDTRANSFORM", sdfToWorld);

    m_triangleGeometry->m_primitiveCount = data.m_triangleCount;
    m_triangleGeometry->m_vertexCount = data.m_triangleCount * 3;
    SDFMesh::GpuSection section("GenerateObjectDistanceField");

    D3D11::VolumeTexture* surface =
        cache->LockVolumeTexture(width, height, depth, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
    if (!surface)
        return false;
    surface->ClearUAV(0xFFFFFFFFu);

    D3D11::StructuredBuffer* normals = data.m_vertexNormalBuffer;
    const bool packedNormals = normals && normals->GetStride() == 4;
    params.Buffer("VERTEXPOSITIONBUFFER", data.m_positionBuffer);
    params.Buffer("VERTEXNORMALBUFFER", normals && normals->GetStride() == 16 ? normals : nullptr);
    params.Buffer("PACKEDVERTEXNORMALBUFFER", packedNormals ? normals : nullptr);
    params.Buffer("INDEXBUFFER", data.m_indexBuffer);
    D3D11::StructuredBuffer* perIndexUVs = data.m_uvBuffers[0];
    params.Buffer("UVBUFFER", perIndexUVs ? perIndexUVs : data.m_vertexUVBuffer);
    params.UInt("PERINDEXUVS", perIndexUVs ? 1u : 0u);
    params.Texture("MESHCOLOURTEXTURE", data.m_firstTexture);
    params.Float("MESHCOLOURTEXTUREWEIGHT", data.m_firstTexture ? 1.0f : 0.0f);
    params.Sizes(width, height, depth);
    params.Writable("RWDISTANCEVOLUMETEXTURE", surface);

    // Rasterisation: three viewports at the origin, one per dominant axis, over a colour
    // target that only gives the rasteriser its extent.
    const uint32_t side = std::max(width, std::max(height, depth));
    D3D11::RenderTarget* raster = cache->LockRenderTarget(static_cast<int32_t>(side), static_cast<int32_t>(side),
                                                          Gpu::FORMAT_R8G8B8A8_UNORM, SDFMesh::RasterSampleCount());
    if (raster && device->PushRenderTargets(&raster, 1, nullptr, false)) {
        raster->Clear(0);
        Gpu::Viewport viewports[3];
        const float sizes[3][2] = {{static_cast<float>(depth), static_cast<float>(height)},
                                   {static_cast<float>(width), static_cast<float>(depth)},
                                   {static_cast<float>(width), static_cast<float>(height)}};
        for (int i = 0; i < 3; ++i) {
            viewports[i].Width = sizes[i][0];
            viewports[i].Height = sizes[i][1];
            viewports[i].MinDepth = 0.0f;
            viewports[i].MaxDepth = 0.0f;
        }
        Gpu::Context* deviceContext = device->GetDeviceContext();
        Gpu::Viewport saved[16];
        uint32_t savedCount = 16;
        deviceContext->RSGetViewports(&savedCount, saved);
        deviceContext->RSSetViewports(3, viewports);
        if (D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("RenderTriangles")) {
            effect->SelectTechnique(technique);
            m_triangleGeometry->Draw(context, *effect);
            // The layout belongs to the effect, which may go before the next draw binds another.
            deviceContext->IASetInputLayout(nullptr);
        }
        // The surface volume is read by the next passes: it must not stay bound for output.
        deviceContext->OMSetRenderTargetsAndUnorderedAccessViews(Gpu::KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr,
                                                                 nullptr, 0, 0, nullptr, nullptr);
        deviceContext->RSSetViewports(savedCount, saved);
        device->PopRenderTargets();
    }
    if (raster)
        cache->UnlockRenderTarget(raster);
    params.Writable("RWDISTANCEVOLUMETEXTURE", nullptr);

    const bool spreads = effect->GetTechniqueByName("DownsampleDistanceField") &&
                         effect->GetTechniqueByName("UpsampleDistanceField") &&
                         effect->GetTechniqueByName("GrowDistanceField") && effect->GetTechniqueByName("JumpFlood");
    if (!spreads) {
        output.Release();
        output.m_distanceVolume = surface;
        output.m_sdfToWorld = sdfToWorld;
        context.m_objectDeformContext.Init();
        return true;
    }

    auto lockSurface = [&](uint32_t w, uint32_t h, uint32_t d) {
        return cache->LockVolumeTexture(w, h, d, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
    };
    auto lockFloat = [&]() {
        return cache->LockVolumeTexture(width, height, depth, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true);
    };
    D3D11::VolumeTexture* current = surface;
    D3D11::VolumeTexture* field = nullptr;
    D3D11::VolumeTexture* uvVolume = nullptr;
    D3D11::VolumeTexture* colourVolume = nullptr;

    // The final pass: float distances (and UVs and colours) of the current surface words,
    // then the two sign sweeps.
    auto finish = [&](float threshold) {
        field = lockFloat();
        if (uvs)
            uvVolume = cache->LockVolumeTexture(width, height, depth, Gpu::FORMAT_R16G16_FLOAT,
                                                Gpu::FORMAT_R16G16_FLOAT, 1, true);
        if (colours)
            colourVolume = cache->LockVolumeTexture(width, height, depth, Gpu::FORMAT_R8G8B8A8_UNORM,
                                                    Gpu::FORMAT_R8G8B8A8_UNORM, 1, true);
        params.Writable("RWSDFTEXTURE", field);
        params.Writable("RWSDFPOSITIONTEXTURE", nullptr);
        params.Writable("RWSDFUVTEXTURE", uvVolume);
        params.Writable("RWSDFCOLOURTEXTURE", colourVolume);
        params.Volume("DISTANCEVOLUMETEXTURE", current);
        params.Sizes(width, height, depth);
        params.UInt("USESIGNEDDISTANCES", signedDistances ? 1u : 0u);
        SDFMesh::Run(*effect, context,
                     packedNormals ? "GenerateDistanceFieldPackedNormals" : "GenerateDistanceFieldFloatNormals",
                     SDFMesh::Groups(width, 4), SDFMesh::Groups(height, 4), SDFMesh::Groups(depth, 4));
        params.Writable("RWSDFUVTEXTURE", nullptr);
        params.Writable("RWSDFCOLOURTEXTURE", nullptr);
        params.Volume("DISTANCEVOLUMETEXTURE", nullptr);
        if (signedDistances) {
            params.Float("THRESHOLD", threshold);
            for (const char* sweep : {"ValidateDistanceField", "ValidateDistanceFieldReverse"}) {
                if (!effect->GetTechniqueByName(sweep))
                    continue;
                D3D11::VolumeTexture* next = lockFloat();
                if (!next)
                    break;
                params.Writable("RWSDFTEXTURE", next);
                params.Volume("SDFTEXTURE", field);
                SDFMesh::Run(*effect, context, sweep, SDFMesh::Groups(width, 8), SDFMesh::Groups(height, 8), 1);
                params.Volume("SDFTEXTURE", nullptr);
                cache->UnlockVolumeTexture(field);
                field = next;
            }
        }
        params.Writable("RWSDFTEXTURE", nullptr);
        cache->UnlockVolumeTexture(current);
        current = nullptr;
    };

    if (jumpFlood) {
        const uint32_t passes = JumpFloodPassCount(width);
        {
            SDFMesh::GpuSection flood("JumpFlood");
            for (uint32_t j = 1; j <= passes; ++j) {
                D3D11::VolumeTexture* next = lockSurface(width, height, depth);
                if (!next) {
                    cache->UnlockVolumeTexture(current);
                    return false;
                }
                params.Volume("DISTANCEVOLUMETEXTURE", current);
                params.Writable("RWDISTANCEVOLUMETEXTURE", next);
                params.UInt("STEPWIDTH", 1u << (passes - j));
                SDFMesh::Run(*effect, context, "JumpFlood", SDFMesh::Groups(width, 4), SDFMesh::Groups(height, 4),
                             SDFMesh::Groups(depth, 4));
                params.Volume("DISTANCEVOLUMETEXTURE", nullptr);
                params.Writable("RWDISTANCEVOLUMETEXTURE", nullptr);
                cache->UnlockVolumeTexture(current);
                current = next;
            }
        }
        const float longest = std::max(SDFMesh::RowLength(sdfToWorld, 0),
                                       std::max(SDFMesh::RowLength(sdfToWorld, 1), SDFMesh::RowLength(sdfToWorld, 2)));
        finish(2.0f * longest);
    } else {
        params.Matrix("SDFTOWORLDTRANSFORM", Core::Matrix4::Identity());
        const PyramidPlan plan = PlanPyramid(width, height, depth);
        std::vector<D3D11::VolumeTexture*> levels{surface};
        bool failed = false;
        for (const PyramidPlan::Size& size : plan.m_down) {
            D3D11::VolumeTexture* down = lockSurface(size.m_width, size.m_height, size.m_depth);
            D3D11::VolumeTexture* grown = lockSurface(size.m_width, size.m_height, size.m_depth);
            if (!down || !grown) {
                for (D3D11::VolumeTexture* v : {down, grown})
                    if (v)
                        cache->UnlockVolumeTexture(v);
                failed = true;
                break;
            }
            params.Sizes(size.m_width, size.m_height, size.m_depth);
            const uint32_t gx = SDFMesh::Groups(size.m_width, 4);
            const uint32_t gy = SDFMesh::Groups(size.m_height, 4);
            const uint32_t gz = SDFMesh::Groups(size.m_depth, 4);
            params.Volume("DISTANCEVOLUMETEXTURE", levels.back());
            params.Writable("RWDISTANCEVOLUMETEXTURE", down);
            SDFMesh::Run(*effect, context, "DownsampleDistanceField", gx, gy, gz);
            params.Volume("DISTANCEVOLUMETEXTURE", down);
            params.Writable("RWDISTANCEVOLUMETEXTURE", grown);
            SDFMesh::Run(*effect, context, "GrowDistanceField", gx, gy, gz);
            params.Volume("DISTANCEVOLUMETEXTURE", nullptr);
            params.Writable("RWDISTANCEVOLUMETEXTURE", nullptr);
            cache->UnlockVolumeTexture(down);
            levels.push_back(grown);
        }
        if (failed) {
            for (D3D11::VolumeTexture* v : levels)
                cache->UnlockVolumeTexture(v);
            return false;
        }
        // The coarsest level is current; every up step reads the stored level one finer.
        current = levels.back();
        for (const PyramidPlan::UpStep& step : plan.m_up) {
            const PyramidPlan::Size& size = step.m_size;
            D3D11::VolumeTexture* next = lockSurface(size.m_width, size.m_height, size.m_depth);
            if (!next) {
                failed = true;
                break;
            }
            params.Sizes(size.m_width, size.m_height, size.m_depth);
            params.Volume("DISTANCEVOLUMETEXTURE", levels[step.m_storedLevel]);
            params.Volume("PREVDISTANCEVOLUMETEXTURE", current);
            params.Writable("RWDISTANCEVOLUMETEXTURE", next);
            SDFMesh::Run(*effect, context, "UpsampleDistanceField", SDFMesh::Groups(size.m_width, 4),
                         SDFMesh::Groups(size.m_height, 4), SDFMesh::Groups(size.m_depth, 4));
            params.Volume("DISTANCEVOLUMETEXTURE", nullptr);
            params.Volume("PREVDISTANCEVOLUMETEXTURE", nullptr);
            params.Writable("RWDISTANCEVOLUMETEXTURE", nullptr);
            if (current != levels.back())
                cache->UnlockVolumeTexture(current);
            current = next;
        }
        // The stored levels go back; the current volume (level 0 itself when nothing went
        // down) stays for the final pass.
        for (D3D11::VolumeTexture* v : levels)
            if (v != current)
                cache->UnlockVolumeTexture(v);
        if (failed) {
            cache->UnlockVolumeTexture(current);
            return false;
        }
        const float threshold =
            2.0f * std::sqrt(1.0f / static_cast<float>(width * width) + 1.0f / static_cast<float>(height * height) +
                             1.0f / static_cast<float>(depth * depth));
        finish(threshold);
    }

    output.Release();
    output.m_distanceVolume = field;
    output.m_uvVolume = uvVolume;
    output.m_colourVolume = colourVolume;
    output.m_sdfToWorld = sdfToWorld;
    context.m_objectDeformContext.Init();
    return field != nullptr;
}

} // namespace Orvane::Fwd

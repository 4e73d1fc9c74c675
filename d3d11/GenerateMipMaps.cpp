#include "d3d11/GenerateMipMaps.h"

#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Orvane::D3D11 {

namespace {

// The destination image takes the format of the bound view. Loads are clamped to the
// valid source so the last column and row of odd or 1-texel levels read no stale texels.
const char kMipMapsEffectSource[] = R"(
Texture2D<float4> SrcTexture : SRCTEXTURE;
[[spv::format_unknown]] RWTexture2D<float4> RWDstTexture : RWDSTTEXTURE;
uint2 DstSize : DSTSIZE;
float2 SrcSize : SRCSIZE;

[numthreads(8, 8, 1)]
void BoxFilterCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= DstSize.x || id.y >= DstSize.y)
        return;
    // floor(id / DstSize * SrcSize) in exact integer arithmetic: no rounding below a texel edge.
    int2 s = int2((id.xy * uint2(SrcSize)) / DstSize);
    int2 last = int2(SrcSize) - int2(1, 1);
    float4 sum = SrcTexture.Load(int3(min(s, last), 0));
    sum += SrcTexture.Load(int3(min(s + int2(1, 0), last), 0));
    sum += SrcTexture.Load(int3(min(s + int2(0, 1), last), 0));
    sum += SrcTexture.Load(int3(min(s + int2(1, 1), last), 0));
    RWDstTexture[id.xy] = sum * 0.25;
}

technique11 GenerateMipBoxFilter { pass P0 { SetComputeShader(CompileShader(cs_5_0, BoxFilterCS())); } }
)";

constexpr uint32_t kMinSize = 4;

bool RefusedFormat(uint32_t format)
{
    return format >= 70 && format <= 99;
}

} // namespace

Shader* GenerateMipMaps::s_sharedShader = nullptr;

GenerateMipMaps::GenerateMipMaps()
{
    RenderDevice::Register(this);
    if (s_sharedShader) {
        s_sharedShader->AddRef();
    } else {
        s_sharedShader = new Shader();
        if (s_sharedShader->Preprocess("GenerateMipsShader", kMipMapsEffectSource, sizeof(kMipMapsEffectSource) - 1, nullptr,
                                       nullptr)) {
            const std::string& text = s_sharedShader->GetPreprocessed();
            s_sharedShader->CompileAndCreate("GenerateMipsShader", text.c_str(), text.size(), 0);
        }
    }
    m_shader = s_sharedShader;
}

GenerateMipMaps::~GenerateMipMaps()
{
    RenderDevice::Unregister(this);
    if (m_shader && m_shader->Release() == 0 && s_sharedShader == m_shader)
        s_sharedShader = nullptr;
    m_shader = nullptr;
}

uint32_t GenerateMipMaps::LevelCount(uint32_t width, uint32_t height, uint32_t maxLevels)
{
    if (width < kMinSize || height < kMinSize)
        return 0;
    uint32_t levels = 1;
    while (width > kMinSize || height > kMinSize) {
        width >>= 1;
        height >>= 1;
        ++levels;
    }
    return std::min(levels, maxLevels);
}

Texture* GenerateMipMaps::CreateMipMapped(Texture* source, uint32_t maxLevels)
{
    if (!m_shader || !m_shader->GetEffect() || !source)
        return nullptr;
    const Gpu::Texture2DDesc& sourceDesc = source->GetDesc();
    const uint32_t levels = LevelCount(sourceDesc.Width, sourceDesc.Height, maxLevels);
    if (levels == 0)
        return nullptr;
    Gpu::Texture2DDesc desc = sourceDesc;
    desc.MipLevels = levels;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* texture = new Texture();
    if (!texture->CreateFromDesc(desc, nullptr, 0, 0) || !Generate(texture, source)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

bool GenerateMipMaps::Generate(Texture* destination, Texture* source)
{
    if (!m_shader || !m_shader->GetEffect() || !destination || !source || !source->GetTexture2D() ||
        !destination->GetTexture2D())
        return false;
    const Gpu::Texture2DDesc& sourceDesc = source->GetDesc();
    if (sourceDesc.Width < kMinSize || sourceDesc.Height < kMinSize || RefusedFormat(sourceDesc.Format))
        return false;
    ShaderTechnique* technique = m_shader->GetTechniqueByName("GenerateMipBoxFilter");
    if (!technique)
        return false;
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!cache || !context)
        return false;

    ShaderParam* srcTexture = m_shader->GetParameterBySemantic("SRCTEXTURE");
    ShaderParam* dstTexture = m_shader->GetParameterBySemantic("RWDSTTEXTURE");
    ShaderParam* dstSize = m_shader->GetParameterBySemantic("DSTSIZE");
    ShaderParam* srcSize = m_shader->GetParameterBySemantic("SRCSIZE");
    m_shader->SelectTechnique(technique);
    auto setSrcSize = [srcSize](uint32_t w, uint32_t h) {
        if (srcSize) {
            const float size[2] = {static_cast<float>(w), static_cast<float>(h)};
            srcSize->SetRawValue(size, sizeof(size));
        }
    };
    setSrcSize(sourceDesc.Width, sourceDesc.Height);

    GPUTimer* timer = device->GetGPUTimer();
    if (timer)
        timer->Begin("GenerateMips", nullptr);

    uint32_t w = std::max(sourceDesc.Width / 2, 1u);
    uint32_t h = std::max(sourceDesc.Height / 2, 1u);
    Texture* a = cache->LockTexture(w, h, sourceDesc.Format, 0, 1, true, 0);
    Texture* b = cache->LockTexture(w, h, sourceDesc.Format, 0, 1, true, 0);

    context->CopySubresourceRegion(destination->GetTexture2D(), 0, 0, 0, 0, source->GetTexture2D(), 0, nullptr);
    const uint32_t levels = destination->GetDesc().MipLevels;
    for (uint32_t level = 1; level < levels && a && b; ++level) {
        if (srcTexture)
            srcTexture->SetTexture(level == 1 ? source : b);
        if (dstTexture)
            dstTexture->SetUnorderedAccessView(a->GetUAV());
        if (dstSize) {
            const uint32_t size[2] = {w, h};
            dstSize->SetRawValue(size, sizeof(size));
        }
        m_shader->SelectTechnique(technique);
        const uint32_t passes = m_shader->GetNumPasses();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            if (m_shader->ApplyPass(pass))
                context->Dispatch((w + 7) / 8, (h + 7) / 8, 1);
            m_shader->EndPass();
        }
        m_shader->End();
        setSrcSize(w, h);
        Gpu::Box box;
        box.left = 0;
        box.top = 0;
        box.front = 0;
        box.right = w;
        box.bottom = h;
        box.back = 1;
        context->CopySubresourceRegion(destination->GetTexture2D(), level, 0, 0, 0, a->GetTexture2D(), 0, &box);
        std::swap(a, b);
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    // Nothing of this pass stays bound in the effect.
    if (srcTexture)
        srcTexture->SetTexture(nullptr);
    if (dstTexture)
        dstTexture->SetUnorderedAccessView(nullptr);
    if (a)
        cache->UnlockTexture(a);
    if (b)
        cache->UnlockTexture(b);
    if (timer)
        timer->End();
    return a != nullptr && b != nullptr;
}

} // namespace Orvane::D3D11

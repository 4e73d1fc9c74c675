#include "fwd/GPUFFT.h"

#include "Core/Math/FFT.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "platform/gpu/Format.h"

#include <cmath>
#include <string>

namespace Orvane::Fwd {

namespace {

// The five effects of one source, each compiled with its size as FFT_SIZE.
struct FFTEffectFamily {
    FFTEffectFamily()
    {
        const char* body = nullptr;
        uint32_t bodySize = 0;
        const bool found = FindBuiltInEffectSource("GPUFFTShader", &body, &bodySize);
        for (uint32_t i = 0; i < GPUFFT::kSizeCount; ++i) {
            const std::string size = std::to_string(GPUFFT::kSizes[i]);
            m_names[i] = "GPUFFT" + size + "Shader";
            m_sources[i] = "#define FFT_SIZE " + size + "\r\n" + (found ? std::string(body, bodySize) : std::string());
            m_effects.emplace_back(m_names[i].c_str(), m_sources[i].c_str());
        }
    }
    std::string m_names[GPUFFT::kSizeCount];
    std::string m_sources[GPUFFT::kSizeCount];
    std::vector<SharedBuiltInEffect<BaseShader>> m_effects;
};

FFTEffectFamily& Family()
{
    static FFTEffectFamily family;
    return family;
}

int SizeIndex(uint32_t size)
{
    for (uint32_t i = 0; i < GPUFFT::kSizeCount; ++i)
        if (GPUFFT::kSizes[i] == size)
            return static_cast<int>(i);
    return -1;
}

uint32_t StageCount(uint32_t size)
{
    return static_cast<uint32_t>(static_cast<float>(std::log(static_cast<double>(size)) / std::log(2.0)));
}

} // namespace

GPUFFT::GPUFFT()
{
    for (uint32_t i = 0; i < kSizeCount; ++i)
        m_effects[i] = Family().m_effects[i].Acquire();
}

GPUFFT::~GPUFFT()
{
    for (uint32_t i = 0; i < kSizeCount; ++i)
        Family().m_effects[i].Release(m_effects[i]);
    for (ButterflyTable& table : m_tables)
        if (table.m_texture)
            table.m_texture->Release();
}

BaseShader* GPUFFT::GetSharedEffect(uint32_t size)
{
    const int index = SizeIndex(size);
    return index < 0 ? nullptr : Family().m_effects[index].Get();
}

std::vector<float> GPUFFT::ButterflyTexels(uint32_t size)
{
    const uint32_t stages = StageCount(size);
    std::vector<float> texels(static_cast<size_t>(size) * stages * 4);
    constexpr double kTwoPi = 6.283185307179586;
    for (uint32_t s = 0; s < stages; ++s) {
        const uint32_t d = 2u << s;
        const uint32_t h = d / 2;
        for (uint32_t j = 0; j < size; ++j) {
            uint32_t top = (j & ~(d - 1)) + (j & (h - 1));
            uint32_t bottom = top + h;
            if (s == 0) {
                top = Core::ReverseBits(top, stages);
                bottom = Core::ReverseBits(bottom, stages);
            }
            const double theta = static_cast<double>(j & (d - 1)) * kTwoPi / static_cast<double>(d);
            float* texel = &texels[(static_cast<size_t>(s) * size + j) * 4];
            texel[0] = static_cast<float>(top);
            texel[1] = static_cast<float>(bottom);
            texel[2] = static_cast<float>(std::cos(theta));
            texel[3] = static_cast<float>(-std::sin(theta));
        }
    }
    return texels;
}

D3D11::Texture* GPUFFT::CreateButterflyTexture(uint32_t size)
{
    if (SizeIndex(size) < 0)
        return nullptr;
    const std::vector<float> texels = ButterflyTexels(size);
    auto* texture = new D3D11::Texture();
    if (!texture->Create(size, StageCount(size), 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(), size * 16, 0,
                         false, 0)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

D3D11::Texture* GPUFFT::GetButterflyTexture(uint32_t passKind, uint32_t size)
{
    for (const ButterflyTable& table : m_tables)
        if (table.m_size == size && table.m_passKind == passKind)
            return table.m_texture;
    D3D11::Texture* texture = CreateButterflyTexture(size);
    if (!texture)
        return nullptr;
    m_tables.push_back({texture, size, StageCount(size), passKind});
    return texture;
}

bool GPUFFT::ButterflyPass(RenderContext& context, uint32_t passKind, uint32_t direction, uint32_t size,
                           uint32_t lines, D3D11::Texture* sourceReal, D3D11::Texture* sourceImaginary,
                           D3D11::Texture* targetReal, D3D11::Texture* targetImaginary)
{
    const int index = SizeIndex(size);
    if (index < 0 || !m_effects[index] || !sourceReal || !sourceImaginary || !targetReal || !targetImaginary ||
        !targetReal->GetUAV() || !targetImaginary->GetUAV())
        return false;
    BaseShader& effect = *m_effects[index];
    D3D11::ShaderTechnique* technique =
        effect.GetTechniqueByName(direction == 1 ? "ButterflySLMInverse" : "ButterflySLMForward");
    D3D11::Texture* table = technique ? GetButterflyTexture(passKind, size) : nullptr;
    if (!table || !effect.SelectTechnique(technique))
        return false;
    const auto setTexture = [&](const char* semantic, D3D11::Texture* texture) {
        if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
            param->SetTexture(texture);
    };
    setTexture("BUTTERFLYTEXTURE", table);
    effect.SetBySemantic("BUTTERFLYCOUNT", StageCount(size));
    if (D3D11::ShaderParam* rowPass = effect.GetParameterBySemantic("ISROWPASS"))
        rowPass->SetBool(passKind == 0);
    setTexture("TEXTURESOURCER", sourceReal);
    setTexture("TEXTURESOURCEI", sourceImaginary);
    effect.SetBySemantic("RWTEXTURETARGETR", targetReal->GetUAV());
    effect.SetBySemantic("RWTEXTURETARGETI", targetImaginary->GetUAV());
    effect.DispatchCompute(context, 1, lines, 1);
    return true;
}

bool GPUFFT::Transform2D(RenderContext& context, uint32_t direction, D3D11::Texture* real,
                         D3D11::Texture* imaginary)
{
    if (!real || !imaginary || !real->GetUAV() || !imaginary->GetUAV())
        return false;
    const uint32_t width = real->GetDesc().Width;
    const uint32_t height = real->GetDesc().Height;
    // Both sizes are checked before anything runs: a half-done transform would leave the
    // inputs overwritten by unwritten temporaries.
    if (SizeIndex(width) < 0 || SizeIndex(height) < 0 || imaginary->GetDesc().Width != width ||
        imaginary->GetDesc().Height != height || !m_effects[SizeIndex(width)] || !m_effects[SizeIndex(height)])
        return false;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return false;
    const uint32_t realFormat = real->GetDesc().Format;
    const uint32_t imaginaryFormat = imaginary->GetDesc().Format;
    D3D11::Texture* tempReal = cache->LockTexture(width, height, realFormat, 0, 1, true, 0);
    D3D11::Texture* tempImaginary = cache->LockTexture(width, height, imaginaryFormat, 0, 1, true, 0);
    bool done = false;
    if (tempReal && tempImaginary &&
        ButterflyPass(context, 0, direction, width, height, real, imaginary, tempReal, tempImaginary))
        done = ButterflyPass(context, 1, direction, height, width, tempReal, tempImaginary, real, imaginary);
    if (tempReal)
        cache->UnlockTexture(tempReal);
    if (tempImaginary)
        cache->UnlockTexture(tempImaginary);
    return done;
}

} // namespace Orvane::Fwd

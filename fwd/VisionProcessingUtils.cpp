#include "fwd/VisionProcessingUtils.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

SharedBuiltInEffect<BaseShader> g_visionEffect("VisionProcessingShader");

} // namespace

VisionProcessingUtils::VisionProcessingUtils() = default;

VisionProcessingUtils::~VisionProcessingUtils() { g_visionEffect.Release(m_effect); }

bool VisionProcessingUtils::AcquireEffect()
{
    if (!m_effect && D3D11::RenderDevice::GetD3D11Instance())
        m_effect = g_visionEffect.Acquire();
    return m_effect != nullptr;
}

bool VisionProcessingUtils::Draw(const char* technique, D3D11::Texture* texture, D3D11::Texture* edge)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    Gpu::Context* gpu = device ? device->GetDeviceContext() : nullptr;
    if (!gpu || !AcquireEffect())
        return false;
    D3D11::ShaderTechnique* selected = m_effect->GetTechniqueByName(technique);
    if (!selected || !m_effect->SelectTechnique(selected))
        return false;
    D3D11::ShaderParam* input = m_effect->GetParameterBySemantic("INPUTTEXTURE");
    if (input)
        input->SetTexture(texture);
    D3D11::ShaderParam* edgeParam = m_effect->GetParameterBySemantic("EDGETEXTURE");
    if (edgeParam)
        edgeParam->SetTexture(edge);
    gpu->IASetInputLayout(nullptr);
    gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const uint32_t passes = m_effect->GetNumPasses();
    for (uint32_t i = 0; i < passes; ++i) {
        if (!m_effect->ApplyPass(i))
            continue;
        gpu->Draw(3, 0);
        m_effect->EndPass();
    }
    // The textures may become targets next.
    if (input || edgeParam) {
        if (input)
            input->SetTexture(nullptr);
        if (edgeParam)
            edgeParam->SetTexture(nullptr);
        if (passes > 0 && m_effect->ApplyPass(0))
            m_effect->EndPass();
    }
    return passes > 0;
}

void VisionProcessingUtils::CopyToScreen(D3D11::Texture* texture, RenderContext&)
{
    if (texture)
        Draw("CopyToScreen", texture);
}

void VisionProcessingUtils::CopyToScreenBlend(D3D11::Texture* texture, RenderContext&)
{
    if (texture)
        Draw("CopyToScreenBlend", texture);
}

void VisionProcessingUtils::CopyAlphaToScreen(D3D11::Texture* texture, RenderContext&)
{
    if (texture)
        Draw("CopyAlphaToScreen", texture);
}

bool VisionProcessingUtils::CopyTarget(D3D11::RenderTarget* target, D3D11::Texture* source, RenderContext&, bool flipX,
                                       bool flipY)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !target || !source || !AcquireEffect())
        return false;
    D3D11::RenderTarget* targets[1] = {target};
    device->PushRenderTargets(targets, 1, nullptr, false);
    const char* technique = flipX ? (flipY ? "CopyTargetFlipXY" : "CopyTargetFlipX")
                                  : (flipY ? "CopyTargetFlipY" : "CopyTarget");
    const bool drawn = Draw(technique, source);
    device->PopRenderTargets();
    return drawn;
}

bool VisionProcessingUtils::DrawOnTarget(D3D11::RenderTarget* target, const char* technique,
                                         D3D11::Texture* texture, D3D11::Texture* edge)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !target)
        return false;
    D3D11::RenderTarget* targets[1] = {target};
    if (!device->PushRenderTargets(targets, 1, nullptr, false))
        return false;
    const bool drawn = Draw(technique, texture, edge);
    device->PopRenderTargets();
    return drawn;
}

bool VisionProcessingUtils::InvertAlphaInPlace(D3D11::RenderTarget* target, RenderContext&)
{
    return DrawOnTarget(target, "InvertAlphaInPlace", nullptr, nullptr);
}

bool VisionProcessingUtils::BlendTarget(D3D11::RenderTarget* target, D3D11::Texture* texture, RenderContext& context,
                                        int32_t blendMode, const float tint[4], bool useAlpha)
{
    if (!target || !texture || !AcquireEffect())
        return false;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* colour = tint ? tint : white;
    if (D3D11::ShaderParam* param = m_effect->GetParameterBySemantic("COLOUR0"))
        param->SetFloat4(colour[0], colour[1], colour[2], colour[3]);
    m_effect->SetBySemantic("USEALPHACHANNEL", useAlpha ? 1 : 0);
    if (D3D11::ShaderParam* state = m_effect->GetParameterByName("CurrentBlendState")) {
        // Without a render manager the effect's own state (alpha blending) stays.
        if (context.m_renderManager) {
            const uint32_t mode =
                static_cast<uint32_t>(std::clamp(blendMode, 0, static_cast<int32_t>(RenderManager::kBlendModeCount) - 1));
            state->SetBlendState(context.m_renderManager->GetBlendState(mode));
        }
    }
    return DrawOnTarget(target, "BlendTarget", texture, nullptr);
}

bool VisionProcessingUtils::CopyToAlphaInPlace(D3D11::RenderTarget* target, D3D11::Texture* alpha, RenderContext&)
{
    if (!alpha)
        return false;
    return DrawOnTarget(target, "CopyToAlphaInPlace", nullptr, alpha);
}

bool VisionProcessingUtils::BlendTargetWithMask(D3D11::RenderTarget* target, D3D11::Texture* input,
                                                D3D11::Texture* mask, RenderContext&, const float tint[4])
{
    if (!target || !input || !mask || !AcquireEffect())
        return false;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* colour = tint ? tint : white;
    if (D3D11::ShaderParam* param = m_effect->GetParameterBySemantic("COLOUR0"))
        param->SetFloat4(colour[0], colour[1], colour[2], colour[3]);
    m_effect->SetBySemantic("USEALPHACHANNEL", 1);
    return DrawOnTarget(target, "BlendTargetWithMask", input, mask);
}

D3D11::RenderTarget* VisionProcessingUtils::SpreadGutterPixels(D3D11::Texture* source, uint32_t count,
                                                               RenderContext&)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || !source || count == 0 || !AcquireEffect())
        return nullptr;
    if (!m_effect->GetTechniqueByName("SpreadGutterPixels"))
        return nullptr;
    const Gpu::Texture2DDesc& desc = source->GetDesc();
    const uint32_t passes = std::min<uint32_t>(count, 64);
    D3D11::RenderTarget* previous = nullptr;
    D3D11::Texture* input = source;
    for (uint32_t i = 0; i < passes; ++i) {
        D3D11::RenderTarget* target = cache->LockRenderTarget(static_cast<int32_t>(desc.Width),
                                                              static_cast<int32_t>(desc.Height), desc.Format, 1);
        if (!target)
            break;
        if (!DrawOnTarget(target, "SpreadGutterPixels", input, nullptr)) {
            cache->UnlockRenderTarget(target);
            break;
        }
        if (previous)
            cache->UnlockRenderTarget(previous);
        previous = target;
        input = target->GetTexture();
    }
    return previous;
}

D3D11::RenderTarget* VisionProcessingUtils::CompressUVAnimation(D3D11::Texture* /*texture*/,
                                                                RenderContext& /*context*/, int32_t /*mode*/,
                                                                int32_t /*first*/, int32_t /*second*/)
{
    return nullptr;
}

bool VisionProcessingUtils::CopyFromHAPQ(D3D11::RenderTarget* /*target*/, D3D11::Texture* /*texture*/,
                                         RenderContext& /*context*/, bool /*flipX*/, bool /*flipY*/)
{
    return false;
}

} // namespace Orvane::Fwd

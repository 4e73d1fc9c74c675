#include "fwd/VisionProcessingUtils.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"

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

bool VisionProcessingUtils::Draw(const char* technique, D3D11::Texture* texture)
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
    gpu->IASetInputLayout(nullptr);
    gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const uint32_t passes = m_effect->GetNumPasses();
    for (uint32_t i = 0; i < passes; ++i) {
        if (!m_effect->ApplyPass(i))
            continue;
        gpu->Draw(3, 0);
        m_effect->EndPass();
    }
    // The texture may become a target next.
    if (input) {
        input->SetTexture(nullptr);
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

bool VisionProcessingUtils::InvertAlphaInPlace(D3D11::RenderTarget* target, RenderContext&)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !target || !AcquireEffect())
        return false;
    D3D11::RenderTarget* targets[1] = {target};
    device->PushRenderTargets(targets, 1, nullptr, false);
    const bool drawn = Draw("InvertAlphaInPlace", nullptr);
    device->PopRenderTargets();
    return drawn;
}

} // namespace Orvane::Fwd

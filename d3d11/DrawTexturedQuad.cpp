#include "d3d11/DrawTexturedQuad.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "d3d11/DrawTexturedQuadShader.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "platform/gpu/Context.h"

#include <string>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\DrawTexturedQuad";
constexpr const char* kTexturedQuadEffect = "DrawTexturedQuadShader";
} // namespace

DrawTexturedQuad::DrawTexturedQuad()
{
    RenderDevice::Register(this);
}

DrawTexturedQuad::~DrawTexturedQuad()
{
    RenderDevice::Unregister(this);
    if (m_shader)
        m_shader->Release();
    m_shader = nullptr;
}

bool DrawTexturedQuad::Create()
{
    if (m_shader) {
        ORV_LOG(1, kModule) << "DrawTexturedQuad already created.";
        return false;
    }
    auto* shader = new Shader();
    if (shader->Preprocess(kTexturedQuadEffect, kDrawTexturedQuadShaderSource, kDrawTexturedQuadShaderSourceSize, nullptr,
                           nullptr)) {
        const std::string& text = shader->GetPreprocessed();
        shader->CompileAndCreate(kTexturedQuadEffect, text.c_str(), text.size(), 0);
    }
    // A shader whose source failed keeps its place: every draw then finds no effect.
    m_shader = shader;
    return true;
}

void DrawTexturedQuad::RenderQuad(Texture* texture, const Core::Vector2& scale, const Core::Vector2& offset,
                                  bool linear, const Core::Colour& borderColour, bool outputAlphaAsRGB, bool flipX,
                                  bool flipY)
{
    if (!m_shader || !m_shader->GetEffect())
        return;
    SetTexture(texture);
    SetVector2("SCALE", scale);
    SetVector2("OFFSET", offset);
    SetVector4("BORDERCOLOUR", borderColour.r, borderColour.g, borderColour.b, borderColour.a);
    SetInt("OUTPUTALPHAASRGB", outputAlphaAsRGB ? 1 : 0);
    SetInt("FLIPXUV", flipX ? 1 : 0);
    SetInt("FLIPYUV", flipY ? 1 : 0);
    Draw(linear ? "RenderQuadLinear" : "RenderQuadPoint");
}

void DrawTexturedQuad::RenderQuadTransformed(Texture* texture, const Core::Matrix4& transform,
                                             const Core::Colour& quadColour, const Core::Colour& borderColour)
{
    if (!m_shader || !m_shader->GetEffect())
        return;
    SetTexture(texture);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("TRANSFORM"))
        param->SetMatrix(transform);
    SetVector4("QUADCOLOUR", quadColour.r, quadColour.g, quadColour.b, quadColour.a);
    SetVector4("BORDERCOLOUR", borderColour.r, borderColour.g, borderColour.b, borderColour.a);
    Draw("RenderQuadTransformPoint");
}

void DrawTexturedQuad::RenderRect(Texture* texture, const Core::Vector4& sourceRect, const Core::Vector4& destRect)
{
    if (!m_shader || !m_shader->GetEffect())
        return;
    SetTexture(texture);
    SetVector4("SOURCERECT", sourceRect.x, sourceRect.y, sourceRect.z, sourceRect.w);
    SetVector4("DESTRECT", destRect.x, destRect.y, destRect.z, destRect.w);
    Draw("RenderRectPoint");
}

void DrawTexturedQuad::RenderClearAlphaQuad(const Core::Vector2& scale, const Core::Vector2& offset,
                                            const Core::Colour& colour)
{
    if (!m_shader || !m_shader->GetEffect())
        return;
    SetVector2("SCALE", scale);
    SetVector2("OFFSET", offset);
    SetVector4("BORDERCOLOUR", colour.r, colour.g, colour.b, colour.a);
    Draw("RenderClearAlphaQuad");
}

void DrawTexturedQuad::RenderUntexturedQuadBlend(const Core::Vector2& scale, const Core::Vector2& offset,
                                                 const Core::Colour& colour)
{
    if (!m_shader || !m_shader->GetEffect())
        return;
    SetVector2("SCALE", scale);
    SetVector2("OFFSET", offset);
    SetVector4("BORDERCOLOUR", colour.r, colour.g, colour.b, colour.a);
    Draw("RenderUntexturedQuadBlend");
}

void DrawTexturedQuad::RenderRectUntextured(const Core::Vector4& destRect, const Core::Colour& colour)
{
    if (!m_shader || !m_shader->GetEffect())
        return;
    SetVector4("DESTRECT", destRect.x, destRect.y, destRect.z, destRect.w);
    SetVector4("BORDERCOLOUR", colour.r, colour.g, colour.b, colour.a);
    Draw("RenderRectUntextured");
}

// --- helpers -------------------------------------------------------------------------------

void DrawTexturedQuad::Draw(const char* techniqueName)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    ShaderTechnique* technique = m_shader->GetTechniqueByName(techniqueName);
    if (!context || !technique)
        return;
    m_shader->SelectTechnique(technique);
    context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const uint32_t passes = m_shader->GetNumPasses();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        const ShaderPassRecord* record = technique->m_passes.At(pass);
        InputLayout* layout = m_shader->GetInputLayout(nullptr, 0, record->inputSignature, record->inputSignatureSize);
        if (!layout) {
            ORV_LOG(1, kModule) << "Error: shader pass has NULL input layout.";
            continue;
        }
        context->IASetInputLayout(layout->GetLayout());
        if (m_shader->ApplyPass(pass))
            context->Draw(6, 0);
        m_shader->EndPass();
    }
    m_shader->End();
}

void DrawTexturedQuad::SetTexture(Texture* texture)
{
    if (ShaderParam* param = m_shader->GetParameterBySemantic("TEXTUREMAP"))
        param->SetTexture(texture);
}

void DrawTexturedQuad::SetVector2(const char* semantic, const Core::Vector2& value)
{
    if (ShaderParam* param = m_shader->GetParameterBySemantic(semantic))
        param->SetVector2(value);
}

void DrawTexturedQuad::SetVector4(const char* semantic, float x, float y, float z, float w)
{
    if (ShaderParam* param = m_shader->GetParameterBySemantic(semantic))
        param->SetFloat4(x, y, z, w);
}

void DrawTexturedQuad::SetInt(const char* semantic, int32_t value)
{
    if (ShaderParam* param = m_shader->GetParameterBySemantic(semantic))
        param->SetInt(value);
}

} // namespace Orvane::D3D11

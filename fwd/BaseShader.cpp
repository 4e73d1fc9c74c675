#include "fwd/BaseShader.h"

#include "Core/Math/Matrix.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderSemantics.h"
#include "platform/gpu/Context.h"

namespace Orvane::Fwd {

ShaderTestHook* BaseShader::s_testHook = nullptr;

BaseShader::BaseShader() = default;

BaseShader::~BaseShader() = default;

bool BaseShader::OnEffectCreated()
{
    CollectSemanticBindings(nullptr);
    for (uint32_t i = 0; i < GetNumTechniques(); ++i)
        if (D3D11::ShaderTechnique* technique = GetTechniqueByIndex(i))
            CollectSemanticBindings(technique);
    for (uint32_t i = 0; i < GetNumParameters(); ++i) {
        D3D11::ShaderParam* param = GetParameterByIndex(i);
        if (!param)
            continue;
        // emplace never replaces: the first parameter of a key stays the one found.
        if (param->GetName())
            m_nameMap.emplace(param->GetName(), param);
        if (param->GetSemantic())
            m_semanticMap.emplace(param->GetSemantic(), param);
    }
    return true;
}

void BaseShader::CollectSemanticBindings(D3D11::ShaderTechnique* technique)
{
    SemanticBindingList& list = technique ? technique->m_semanticBindings : m_bindings;
    list.Clear();
    for (D3D11::ShaderParam* param : m_params) {
        if (!param || !param->GetSemantic())
            continue;
        const uint32_t id = LookupShaderSemantic(param->GetSemantic());
        if (id != kSemanticNone)
            list.PushBack(SemanticBinding{id, param});
    }
}

D3D11::ShaderParam* BaseShader::GetParameterBySemantic(std::string_view semantic) const
{
    const auto it = m_semanticMap.find(semantic);
    D3D11::ShaderParam* param = it != m_semanticMap.end() ? it->second : nullptr;
    Report(ShaderEvent::kLookupBySemantic, semantic, param != nullptr);
    return param;
}

D3D11::ShaderParam* BaseShader::GetParameterByName(std::string_view name) const
{
    const auto it = m_nameMap.find(name);
    D3D11::ShaderParam* param = it != m_nameMap.end() ? it->second : nullptr;
    Report(ShaderEvent::kLookupByName, name, param != nullptr);
    return param;
}

// ---------------------------------------------------------------------------------------
// Setters by semantic
// ---------------------------------------------------------------------------------------

namespace {

template <typename Set>
void SetFound(D3D11::ShaderParam* param, Set&& set)
{
    if (param)
        set(*param);
}

} // namespace

void BaseShader::SetBySemantic(const char* semantic, Gpu::UnorderedAccessView* view)
{
    D3D11::ShaderParam* param = GetParameterBySemantic(semantic);
    Report(ShaderEvent::kSetBySemantic, semantic ? semantic : "", param != nullptr);
    SetFound(param, [&](D3D11::ShaderParam& p) { p.SetUnorderedAccessView(view); });
}

void BaseShader::SetBySemantic(const char* semantic, D3D11::StructuredBuffer* buffer)
{
    D3D11::ShaderParam* param = GetParameterBySemantic(semantic);
    Report(ShaderEvent::kSetBySemantic, semantic ? semantic : "", param != nullptr);
    SetFound(param, [&](D3D11::ShaderParam& p) { p.SetStructuredBuffer(buffer); });
}

void BaseShader::SetBySemantic(const char* semantic, const Core::Matrix4& matrix)
{
    D3D11::ShaderParam* param = GetParameterBySemantic(semantic);
    Report(ShaderEvent::kSetBySemantic, semantic ? semantic : "", param != nullptr);
    SetFound(param, [&](D3D11::ShaderParam& p) { p.SetMatrix(matrix); });
}

void BaseShader::SetBySemantic(const char* semantic, uint32_t value)
{
    D3D11::ShaderParam* param = GetParameterBySemantic(semantic);
    Report(ShaderEvent::kSetBySemantic, semantic ? semantic : "", param != nullptr, nullptr, value);
    SetFound(param, [&](D3D11::ShaderParam& p) { p.SetUInt(value); });
}

void BaseShader::SetBySemantic(const char* semantic, int32_t value)
{
    D3D11::ShaderParam* param = GetParameterBySemantic(semantic);
    Report(ShaderEvent::kSetBySemantic, semantic ? semantic : "", param != nullptr, nullptr,
           static_cast<uint32_t>(value));
    SetFound(param, [&](D3D11::ShaderParam& p) { p.SetInt(value); });
}

void BaseShader::SetFloatIfPresent(BaseShader* effect, const char* semantic, float value)
{
    if (!effect)
        return;
    D3D11::ShaderParam* param = effect->GetParameterBySemantic(semantic);
    effect->Report(ShaderEvent::kSetBySemantic, semantic ? semantic : "", param != nullptr);
    if (param)
        param->SetFloat(value);
}

// ---------------------------------------------------------------------------------------
// Techniques and dispatches
// ---------------------------------------------------------------------------------------

bool BaseShader::SelectTechnique(D3D11::ShaderTechnique* technique)
{
    const char* name = technique ? technique->GetName() : nullptr;
    Report(ShaderEvent::kSelectTechnique, name ? name : "", technique != nullptr, technique);
    return D3D11::Shader::SelectTechnique(technique);
}

void BaseShader::DispatchCompute(RenderContext& context, uint32_t x, uint32_t y, uint32_t z)
{
    RunPasses(context, x, y, z, nullptr);
}

void BaseShader::DispatchComputeIndirect(RenderContext& context, D3D11::DrawIndirectArgumentBuffer& arguments)
{
    RunPasses(context, 0, 0, 0, &arguments);
}

void BaseShader::RunPasses(RenderContext& context, uint32_t x, uint32_t y, uint32_t z,
                           D3D11::DrawIndirectArgumentBuffer* arguments)
{
    // An effect that failed to create was reported then; its dispatches do nothing.
    if (!m_effect)
        return;
    RenderContext::ApplyStandardSemantics(context, m_bindings);
    Report(ShaderEvent::kApplyStandardSemantics, {}, true);
    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    const uint32_t passes = GetNumPasses();
    for (uint32_t i = 0; i < passes; ++i) {
        ApplyPass(i);
        Report(ShaderEvent::kApplyPass, {}, true, nullptr, i);
        if (arguments) {
            arguments->Dispatch();
            Report(ShaderEvent::kDispatchIndirect, {}, true, arguments, i);
        } else {
            if (deviceContext)
                deviceContext->Dispatch(x, y, z);
            Report(ShaderEvent::kDispatch, {}, true, nullptr, x, y, z);
        }
        EndPass();
        Report(ShaderEvent::kEndPass, {}, true, nullptr, i);
    }
    End();
}

void BaseShader::NotifyDraw(uint32_t elementCount, uint32_t instanceCount) const
{
    Report(ShaderEvent::kDraw, {}, true, nullptr, elementCount, instanceCount);
}

void BaseShader::Report(ShaderEvent::Kind kind, std::string_view key, bool found, const void* object, uint32_t a,
                        uint32_t b, uint32_t c) const
{
    if (!s_testHook)
        return;
    ShaderEvent event{kind, this, key, found, {a, b, c}, object};
    s_testHook->OnShaderEvent(event);
}

} // namespace Orvane::Fwd

#include "d3d11/ShaderParam.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Curve.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Shader.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"

#include <vector>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\ShaderParam";

template <typename T>
T* Valid(T* typed)
{
    return typed && typed->IsValid() ? typed : nullptr;
}
} // namespace

bool ShaderParam::Create(Shader* shader, Fx::Variable* variable)
{
    ORV_ASSERT(kModule, m_variable == 0) << "ShaderParam allready created";
    if (!shader) {
        ORV_FAIL(kModule) << "ShaderParam.Create: invalid shader";
        return false;
    }
    if (!variable) {
        ORV_LOG_AT(2, kModule, __LINE__, "variable != 0") << "ShaderParam.Create: invalid handle";
        return false;
    }
    m_shader = shader;
    m_variable = variable;
    m_desc = Fx::VariableDesc();
    variable->GetDesc(&m_desc);
    return true;
}

bool ShaderParam::CheckShader() const
{
    ORV_ASSERT(kModule, m_shader != 0) << "ShaderParam.Set: invalid shader";
    return m_shader != nullptr;
}

Fx::ScalarVariable* ShaderParam::Scalar() const
{
    return CheckShader() && m_variable ? Valid(m_variable->AsScalar()) : nullptr;
}

Fx::VectorVariable* ShaderParam::Vector() const
{
    return CheckShader() && m_variable ? Valid(m_variable->AsVector()) : nullptr;
}

Fx::MatrixVariable* ShaderParam::Matrix() const
{
    return CheckShader() && m_variable ? Valid(m_variable->AsMatrix()) : nullptr;
}

Fx::ShaderResourceVariable* ShaderParam::Resource() const
{
    return CheckShader() && m_variable ? Valid(m_variable->AsShaderResource()) : nullptr;
}

void ShaderParam::Register(uint32_t kind)
{
    if (m_boundKinds == 0 && m_shader)
        m_shader->AddBoundResource(this);
    m_boundKinds |= kind;
}

void ShaderParam::SetBool(bool value)
{
    if (auto* s = Scalar())
        s->SetBool(value);
}

void ShaderParam::SetFloat(float value)
{
    if (auto* s = Scalar())
        s->SetFloat(value);
}

void ShaderParam::SetDouble(double value)
{
    if (auto* s = Scalar())
        s->SetFloat(static_cast<float>(value));
}

void ShaderParam::SetFloatArray(const float* values, uint32_t count)
{
    if (auto* s = Scalar())
        s->SetFloatArray(values, 0, count);
}

void ShaderParam::SetInt(int32_t value)
{
    if (auto* s = Scalar())
        s->SetInt(value);
}

void ShaderParam::SetUInt(uint32_t value)
{
    // The same bits through the signed setter.
    if (auto* s = Scalar())
        s->SetInt(static_cast<int32_t>(value));
}

void ShaderParam::SetIntArray(const int32_t* values, uint32_t count)
{
    if (auto* s = Scalar())
        s->SetIntArray(values, 0, count);
}

void ShaderParam::SetCurve(const Core::SimpleCurve& curve)
{
    auto* s = Scalar();
    if (!s)
        return;
    // All eight point slots go, whatever the curve's point count.
    float values[2 * Core::SimpleCurve::kMaxPoints];
    for (uint32_t i = 0; i < Core::SimpleCurve::kMaxPoints; ++i) {
        values[2 * i] = curve.m_points[i].x;
        values[2 * i + 1] = curve.m_points[i].y;
    }
    s->SetFloatArray(values, 0, 2 * Core::SimpleCurve::kMaxPoints);
}

void ShaderParam::SetInt2(int32_t x, int32_t y)
{
    const int32_t v[4] = {x, y, 0, 0};
    SetInt4(v);
}

void ShaderParam::SetInt3(int32_t x, int32_t y, int32_t z)
{
    const int32_t v[4] = {x, y, z, 0};
    SetInt4(v);
}

void ShaderParam::SetInt3U(uint32_t x, uint32_t y, uint32_t z)
{
    const int32_t v[4] = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z), 0};
    SetInt4(v);
}

void ShaderParam::SetInt2One(int32_t x, int32_t y)
{
    const int32_t v[4] = {x, y, 1, 1};
    SetInt4(v);
}

void ShaderParam::SetInt4(const int32_t* values)
{
    if (auto* v = Vector())
        v->SetIntVector(values);
}

void ShaderParam::SetVector2(const Core::Vector2& v)
{
    SetFloat4(v.x, v.y, 0.0f, 0.0f);
}

void ShaderParam::SetVector3(const Core::Vector3& v)
{
    SetFloat4(v.x, v.y, v.z, 0.0f);
}

void ShaderParam::SetVector4(const Core::Vector4& v)
{
    SetFloat4(v.x, v.y, v.z, v.w);
}

void ShaderParam::SetFloat4(float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    if (auto* v = Vector())
        v->SetFloatVector(values);
}

void ShaderParam::SetColour(const Core::Colour& colour)
{
    SetFloat4(colour.r, colour.g, colour.b, colour.a);
}

void ShaderParam::SetColourValue(float r, float g, float b, float a)
{
    SetFloat4(r, g, b, a);
}

void ShaderParam::SetFloat4Array(const float* values, uint32_t count)
{
    auto* v = Vector();
    if (!v)
        return;
    // Our vector arrays take the variable's column count per element: hand over the
    // quadruples repacked to that width.
    const uint32_t columns = m_variable->GetTypeDesc().columns;
    if (columns >= 4 || columns == 0) {
        v->SetFloatVectorArray(values, 0, count);
        return;
    }
    std::vector<float> packed(static_cast<size_t>(count) * columns);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t c = 0; c < columns; ++c)
            packed[static_cast<size_t>(i) * columns + c] = values[4 * static_cast<size_t>(i) + c];
    v->SetFloatVectorArray(packed.data(), 0, count);
}

void ShaderParam::SetMatrix(const Core::Matrix4& matrix)
{
    SetMatrix44(matrix.Data());
}

void ShaderParam::SetMatrix44(const float* values)
{
    if (auto* m = Matrix())
        m->SetMatrix(values);
}

void ShaderParam::SetMatrixArray(const Core::Matrix4* matrices, uint32_t count)
{
    auto* m = Matrix();
    if (!m || count == 0)
        return;
    std::vector<float> values(static_cast<size_t>(count) * 16);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t k = 0; k < 16; ++k)
            values[16 * static_cast<size_t>(i) + k] = matrices[i].Data()[k];
    m->SetMatrixArray(values.data(), 0, count);
}

void ShaderParam::SetResourceView(Gpu::ShaderResourceView* view)
{
    if (auto* r = Resource()) {
        Register(kBoundShaderResource);
        r->SetResource(view);
    }
}

void ShaderParam::SetShaderResourceView(Gpu::ShaderResourceView* view)
{
    SetResourceView(view);
}

void ShaderParam::SetUnorderedAccessView(Gpu::UnorderedAccessView* view)
{
    if (!CheckShader() || !m_variable)
        return;
    if (auto* u = Valid(m_variable->AsUnorderedAccessView())) {
        Register(kBoundUnorderedAccess);
        u->SetUnorderedAccessView(view);
    }
}

void ShaderParam::SetTexture(Texture* texture)
{
    SetResourceView(texture ? texture->GetShaderView() : nullptr);
}

void ShaderParam::SetTextureArray(TextureArray* textureArray)
{
    SetResourceView(textureArray ? textureArray->GetShaderView() : nullptr);
}

void ShaderParam::SetVolumeTexture(VolumeTexture* volume)
{
    SetResourceView(volume ? volume->GetShaderView() : nullptr);
}

void ShaderParam::SetStructuredBuffer(StructuredBuffer* buffer)
{
    auto* r = Resource();
    if (!r)
        return;
    if (buffer && !buffer->GetShaderView())
        ORV_LOG(1, kModule) << "Warning: structured buffer has no shader resource view.";
    Register(kBoundShaderResource);
    r->SetResource(buffer ? buffer->GetShaderView() : nullptr);
}

void ShaderParam::SetRawBuffer(RawBuffer* buffer)
{
    auto* r = Resource();
    if (!r)
        return;
    if (buffer && !buffer->GetShaderView())
        ORV_LOG(1, kModule) << "Warning: raw buffer has no shader resource view.";
    Register(kBoundShaderResource);
    r->SetResource(buffer ? buffer->GetShaderView() : nullptr);
}

void ShaderParam::SetRenderTarget(RenderTarget* target)
{
    ORV_LOG(1, kModule) << "Setting a render target parameter - are you sure you want to do this?";
    if (!CheckShader() || !m_variable)
        return;
    if (auto* t = Valid(m_variable->AsRenderTargetView()))
        t->SetRenderTarget(target ? target->GetView() : nullptr);
}

void ShaderParam::SetConstantBuffer(ConstantBuffer* buffer)
{
    if (!CheckShader() || !m_variable)
        return;
    if (auto* c = Valid(m_variable->AsConstantBuffer()))
        c->SetConstantBuffer(buffer ? buffer->GetBuffer() : nullptr);
}

void ShaderParam::SetSampler(Gpu::SamplerState* sampler)
{
    if (!CheckShader() || !m_variable)
        return;
    if (auto* s = Valid(m_variable->AsSampler()))
        s->SetSampler(0, sampler);
}

void ShaderParam::SetRasterizerState(Gpu::RasterizerState* state)
{
    if (!CheckShader() || !m_variable)
        return;
    if (auto* s = Valid(m_variable->AsRasterizer()))
        s->SetRasterizerState(0, state);
}

void ShaderParam::SetBlendState(Gpu::BlendState* state)
{
    if (!CheckShader() || !m_variable)
        return;
    if (auto* s = Valid(m_variable->AsBlend()))
        s->SetBlendState(0, state);
}

void ShaderParam::SetDepthStencilState(Gpu::DepthStencilState* state)
{
    if (!CheckShader() || !m_variable)
        return;
    if (auto* s = Valid(m_variable->AsDepthStencil()))
        s->SetDepthStencilState(0, state);
}

void ShaderParam::SetRawValue(const void* data, uint32_t bytes)
{
    if (CheckShader() && m_variable)
        m_variable->SetRawValue(data, 0, bytes);
}

void ShaderParam::SetUnsupported()
{
    CheckShader();
}

} // namespace Orvane::D3D11

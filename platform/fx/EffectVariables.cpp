// Variables of a run-time effect and their typed interfaces: numeric values go into the
// HLSL-layout shadow of their constant buffer, converted to the variable's component type;
// views and state objects are held (one reference each) until the next pass apply binds them.
#include "platform/fx/Effect.h"
#include "platform/fx/EffectRuntime.h"

#include "platform/gpu/Resource.h"
#include "platform/gpu/State.h"
#include "platform/gpu/View.h"

#include <cmath>
#include <cstring>

namespace Orvane::Fx {

namespace {

// Component type of a numeric value handed to a setter.
enum class Source : uint8_t { Float, Int, UInt, Bool };

uint32_t FloatBits(float f)
{
    uint32_t w = 0;
    std::memcpy(&w, &f, 4);
    return w;
}

float BitsFloat(uint32_t w)
{
    float f = 0.0f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Float to integer as a C conversion would do it, with NaN and out-of-range values
// saturated instead of undefined.
int32_t FloatToInt(float f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.0f)
        return 2147483647;
    if (f <= -2147483648.0f)
        return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(f);
}

uint32_t FloatToUInt(float f)
{
    if (std::isnan(f))
        return 0;
    if (f < 0.0f) // negative values wrap as a conversion through int does
        return static_cast<uint32_t>(FloatToInt(f));
    if (f >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(f);
}

// One 32-bit component of the variable's type from a source value (given as its bits).
uint32_t Convert(VariableType destination, Source source, uint32_t bits)
{
    switch (destination) {
    case VariableType::Float:
        switch (source) {
        case Source::Float: return bits;
        case Source::Int: return FloatBits(static_cast<float>(static_cast<int32_t>(bits)));
        case Source::UInt: return FloatBits(static_cast<float>(bits));
        case Source::Bool: return FloatBits(bits != 0 ? 1.0f : 0.0f);
        }
        break;
    case VariableType::Int:
        switch (source) {
        case Source::Float: return static_cast<uint32_t>(FloatToInt(BitsFloat(bits)));
        case Source::Int:
        case Source::UInt: return bits; // the same bits
        case Source::Bool: return bits != 0 ? 1u : 0u;
        }
        break;
    case VariableType::UInt:
        switch (source) {
        case Source::Float: return FloatToUInt(BitsFloat(bits));
        case Source::Int:
        case Source::UInt: return bits;
        case Source::Bool: return bits != 0 ? 1u : 0u;
        }
        break;
    case VariableType::Bool:
        if (source == Source::Float)
            return BitsFloat(bits) != 0.0f ? 1u : 0u;
        return bits != 0 ? 1u : 0u;
    default: break;
    }
    return bits;
}

float ToFloat(VariableType type, uint32_t bits)
{
    switch (type) {
    case VariableType::Int: return static_cast<float>(static_cast<int32_t>(bits));
    case VariableType::UInt: return static_cast<float>(bits);
    case VariableType::Bool: return bits != 0 ? 1.0f : 0.0f;
    default: return BitsFloat(bits);
    }
}

int32_t ToInt(VariableType type, uint32_t bits)
{
    switch (type) {
    case VariableType::Float: return FloatToInt(BitsFloat(bits));
    case VariableType::Bool: return bits != 0 ? 1 : 0;
    default: return static_cast<int32_t>(bits);
    }
}

template <typename T>
uint32_t Bits(const T& value)
{
    if constexpr (std::is_same_v<T, float>)
        return FloatBits(value);
    else if constexpr (std::is_same_v<T, bool>)
        return value ? 1u : 0u;
    else
        return static_cast<uint32_t>(value);
}

template <typename T>
constexpr Source SourceOf()
{
    if constexpr (std::is_same_v<T, float>)
        return Source::Float;
    else if constexpr (std::is_same_v<T, bool>)
        return Source::Bool;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return Source::UInt;
    else
        return Source::Int;
}

void Put(uint8_t* at, uint32_t word)
{
    std::memcpy(at, &word, 4);
}

uint32_t Get(const uint8_t* at)
{
    uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return word;
}

template <typename T>
void Assign(T*& slot, T* value)
{
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

// Writes `count` elements of `components` values each, from element `offset` on.
template <typename T>
bool WriteElements(uint8_t* bytes, VariableType type, uint32_t elements, uint32_t stride,
                   uint32_t components, const T* data, uint32_t offset, uint32_t count)
{
    if (bytes == nullptr || data == nullptr || offset > elements || count > elements - offset)
        return false;
    for (uint32_t e = 0; e < count; ++e)
        for (uint32_t c = 0; c < components; ++c)
            Put(bytes + (offset + e) * stride + 4 * c,
                Convert(type, SourceOf<T>(), Bits(data[e * components + c])));
    return true;
}

} // namespace

// Layout access for the helpers of this file.
struct VariableAccess {
    static uint8_t* Bytes(Variable* v) { return v->Bytes(); }
    static uint32_t Elements(const Variable* v) { return v->ElementCount(); }
    static uint32_t Stride(const Variable* v) { return v->Stride(); }
};

// ---- variable ------------------------------------------------------------------------------

Variable::Variable(Effect* effect, int32_t variableIndex, int32_t bufferIndex, VariableKind kind)
    : m_effect(effect), m_index(variableIndex), m_buffer(bufferIndex), m_kind(kind)
{
    TypedVariable* interfaces[] = {&m_scalar,        &m_vector,          &m_matrix,
                                   &m_shaderResource, &m_unorderedAccess, &m_renderTarget,
                                   &m_constantBufferInterface, &m_sampler, &m_blend,
                                   &m_depthStencil,  &m_rasterizer};
    const VariableKind kinds[] = {VariableKind::Scalar,          VariableKind::Vector,
                                  VariableKind::Matrix,          VariableKind::ShaderResource,
                                  VariableKind::UnorderedAccess, VariableKind::RenderTargetView,
                                  VariableKind::ConstantBuffer,  VariableKind::Sampler,
                                  VariableKind::Blend,           VariableKind::DepthStencil,
                                  VariableKind::Rasterizer};
    for (size_t i = 0; i < std::size(interfaces); ++i) {
        interfaces[i]->m_variable = this;
        interfaces[i]->m_valid = kinds[i] == kind;
    }
}

Variable::~Variable()
{
    for (auto* v : m_views)
        Gpu::SafeRelease(v);
    for (auto* v : m_uavs)
        Gpu::SafeRelease(v);
    Gpu::SafeRelease(m_renderTargetView);
    for (auto* list : {&m_samplers, &m_bodySamplers})
        for (auto* s : *list)
            Gpu::SafeRelease(s);
    for (auto* list : {&m_blends, &m_bodyBlends})
        for (auto* s : *list)
            Gpu::SafeRelease(s);
    for (auto* list : {&m_depthStencils, &m_bodyDepthStencils})
        for (auto* s : *list)
            Gpu::SafeRelease(s);
    for (auto* list : {&m_rasterizers, &m_bodyRasterizers})
        for (auto* s : *list)
            Gpu::SafeRelease(s);
}

bool Variable::GetDesc(VariableDesc* desc) const
{
    if (desc == nullptr || !IsValid())
        return false;
    *desc = VariableDesc{};
    if (m_index < 0) {
        const ConstantBufferDesc& cb = m_effect->m_reflection.constantBuffers[m_buffer];
        desc->Name = cb.name.c_str();
        if (cb.explicitBindPoint >= 0) {
            desc->Flags = VariableFlagExplicitBindPoint;
            desc->ExplicitBindPoint = static_cast<uint32_t>(cb.explicitBindPoint);
        }
        return true;
    }
    const EffectVariable& v = m_effect->m_reflection.variables[m_index];
    desc->Name = v.name.c_str();
    desc->Semantic = v.semantic.empty() ? nullptr : v.semantic.c_str();
    desc->Flags = v.flags;
    desc->Annotations = static_cast<uint32_t>(v.annotations.size());
    desc->BufferOffset = v.constantBuffer >= 0 ? v.hlslOffset : 0;
    desc->ExplicitBindPoint = v.explicitBindPoint >= 0 ? static_cast<uint32_t>(v.explicitBindPoint) : 0;
    return true;
}

const TypeDesc& Variable::GetTypeDesc() const
{
    static const TypeDesc none;
    if (m_index < 0)
        return none;
    return m_effect->m_reflection.variables[m_index].type;
}

uint32_t Variable::GetAnnotationCount() const
{
    return m_index < 0 ? 0 : static_cast<uint32_t>(m_effect->m_reflection.variables[m_index].annotations.size());
}

const Annotation* Variable::GetAnnotationByIndex(uint32_t index) const
{
    if (m_index < 0)
        return nullptr;
    return Detail::AnnotationAt(m_effect->m_reflection.variables[m_index].annotations, index);
}

const Annotation* Variable::GetAnnotationByName(const char* name) const
{
    if (m_index < 0)
        return nullptr;
    return Detail::AnnotationNamed(m_effect->m_reflection.variables[m_index].annotations, name);
}

uint8_t* Variable::Bytes()
{
    if (m_index < 0 || m_buffer < 0)
        return nullptr;
    return m_effect->ShadowOf(static_cast<uint32_t>(m_buffer)) + m_effect->m_reflection.variables[m_index].hlslOffset;
}

const uint8_t* Variable::Bytes() const
{
    return const_cast<Variable*>(this)->Bytes();
}

uint32_t Variable::Size() const
{
    return Bytes() ? GetTypeDesc().hlslSize : 0;
}

uint32_t Variable::ElementCount() const
{
    const uint32_t elements = GetTypeDesc().elements;
    return elements == 0 ? 1 : elements;
}

uint32_t Variable::Stride() const
{
    const TypeDesc& t = GetTypeDesc();
    return t.elements == 0 ? t.hlslSize : t.hlslStride;
}

void Variable::MarkDirty()
{
    if (m_buffer >= 0)
        m_effect->MarkDirty(static_cast<uint32_t>(m_buffer));
}

bool Variable::SetRawValue(const void* data, uint32_t offset, uint32_t count)
{
    uint8_t* bytes = Bytes();
    const uint32_t size = Size();
    if (bytes == nullptr || (data == nullptr && count > 0) || offset > size || count > size - offset)
        return false;
    if (count > 0)
        std::memcpy(bytes + offset, data, count);
    MarkDirty();
    return true;
}

bool Variable::GetRawValue(void* data, uint32_t offset, uint32_t count) const
{
    const uint8_t* bytes = Bytes();
    const uint32_t size = Size();
    if (bytes == nullptr || (data == nullptr && count > 0) || offset > size || count > size - offset)
        return false;
    if (count > 0)
        std::memcpy(data, bytes + offset, count);
    return true;
}

template <typename T>
bool Variable::SetViews(std::vector<T*>& slots, T* const* views, uint32_t offset, uint32_t count)
{
    if (offset > slots.size() || count > slots.size() - offset || (views == nullptr && count > 0))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        Assign(slots[offset + i], views[i]);
    return true;
}

template <typename T>
bool Variable::SetState(std::vector<T*>& states, uint32_t index, T* state)
{
    if (index >= states.size())
        return false;
    Assign(states[index], state);
    return true;
}

template <typename T>
bool Variable::UndoState(std::vector<T*>& states, const std::vector<T*>& bodies, uint32_t index)
{
    if (index >= states.size() || index >= bodies.size())
        return false;
    Assign(states[index], bodies[index]);
    return true;
}

// ---- scalars -------------------------------------------------------------------------------

namespace {

template <typename T>
bool SetScalars(Variable* v, const T* data, uint32_t offset, uint32_t count)
{
    return WriteElements(VariableAccess::Bytes(v), v->GetTypeDesc().type, VariableAccess::Elements(v),
                         VariableAccess::Stride(v), 1, data, offset, count);
}

} // namespace

#define ORV_FX_SCALAR_SET(Name, T)                                                                               \
    bool ScalarVariable::Name(const T* data, uint32_t offset, uint32_t count)                                    \
    {                                                                                                            \
        Variable* v = m_variable;                                                                                \
        if (!m_valid || !SetScalars(v, data, offset, count))                                                     \
            return false;                                                                                        \
        v->MarkDirty();                                                                                          \
        return true;                                                                                             \
    }

ORV_FX_SCALAR_SET(SetFloatArray, float)
ORV_FX_SCALAR_SET(SetIntArray, int32_t)
ORV_FX_SCALAR_SET(SetBoolArray, bool)
#undef ORV_FX_SCALAR_SET

bool ScalarVariable::SetFloat(float value)
{
    return SetFloatArray(&value, 0, 1);
}

bool ScalarVariable::SetInt(int32_t value)
{
    return SetIntArray(&value, 0, 1);
}

bool ScalarVariable::SetUInt(uint32_t value)
{
    Variable* v = m_variable;
    if (!m_valid || !WriteElements(v->Bytes(), v->GetTypeDesc().type, 1, 4, 1, &value, 0, 1))
        return false;
    v->MarkDirty();
    return true;
}

bool ScalarVariable::SetBool(bool value)
{
    return SetBoolArray(&value, 0, 1);
}

bool ScalarVariable::GetFloatArray(float* data, uint32_t offset, uint32_t count) const
{
    const Variable* v = m_variable;
    const uint8_t* bytes = m_valid ? v->Bytes() : nullptr;
    const uint32_t elements = v->ElementCount();
    if (bytes == nullptr || data == nullptr || offset > elements || count > elements - offset)
        return false;
    for (uint32_t e = 0; e < count; ++e)
        data[e] = ToFloat(v->GetTypeDesc().type, Get(bytes + (offset + e) * v->Stride()));
    return true;
}

bool ScalarVariable::GetFloat(float* value) const
{
    return GetFloatArray(value, 0, 1);
}

bool ScalarVariable::GetInt(int32_t* value) const
{
    const uint8_t* bytes = m_valid ? m_variable->Bytes() : nullptr;
    if (bytes == nullptr || value == nullptr)
        return false;
    *value = ToInt(m_variable->GetTypeDesc().type, Get(bytes));
    return true;
}

bool ScalarVariable::GetBool(bool* value) const
{
    const uint8_t* bytes = m_valid ? m_variable->Bytes() : nullptr;
    if (bytes == nullptr || value == nullptr)
        return false;
    *value = Get(bytes) != 0;
    return true;
}

// ---- vectors -------------------------------------------------------------------------------

namespace {

template <typename T>
bool SetVectors(Variable* v, const T* data, uint32_t offset, uint32_t count)
{
    const TypeDesc& t = v->GetTypeDesc();
    return WriteElements(VariableAccess::Bytes(v), t.type, VariableAccess::Elements(v), VariableAccess::Stride(v),
                         t.columns, data, offset, count);
}

} // namespace

bool VectorVariable::SetFloatVector(const float* data)
{
    if (!m_valid || !SetVectors(m_variable, data, 0, 1))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool VectorVariable::SetIntVector(const int32_t* data)
{
    if (!m_valid || !SetVectors(m_variable, data, 0, 1))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool VectorVariable::SetBoolVector(const bool* data)
{
    if (!m_valid || !SetVectors(m_variable, data, 0, 1))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool VectorVariable::SetFloatVectorArray(const float* data, uint32_t offset, uint32_t count)
{
    if (!m_valid || !SetVectors(m_variable, data, offset, count))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool VectorVariable::SetIntVectorArray(const int32_t* data, uint32_t offset, uint32_t count)
{
    if (!m_valid || !SetVectors(m_variable, data, offset, count))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool VectorVariable::GetFloatVector(float* data) const
{
    const uint8_t* bytes = m_valid ? m_variable->Bytes() : nullptr;
    if (bytes == nullptr || data == nullptr)
        return false;
    const TypeDesc& t = m_variable->GetTypeDesc();
    for (uint32_t c = 0; c < t.columns; ++c)
        data[c] = ToFloat(t.type, Get(bytes + 4 * c));
    return true;
}

bool VectorVariable::GetIntVector(int32_t* data) const
{
    const uint8_t* bytes = m_valid ? m_variable->Bytes() : nullptr;
    if (bytes == nullptr || data == nullptr)
        return false;
    const TypeDesc& t = m_variable->GetTypeDesc();
    for (uint32_t c = 0; c < t.columns; ++c)
        data[c] = ToInt(t.type, Get(bytes + 4 * c));
    return true;
}

// ---- matrices ------------------------------------------------------------------------------

namespace {

// Byte offset of HLSL row r, column c in a matrix register block.
uint32_t MatrixOffset(const TypeDesc& t, uint32_t r, uint32_t c)
{
    return t.cls == VariableClass::MatrixRows ? 16 * r + 4 * c : 16 * c + 4 * r;
}

bool SetMatrices(Variable* v, const float* data, uint32_t offset, uint32_t count, bool transpose)
{
    uint8_t* bytes = VariableAccess::Bytes(v);
    const TypeDesc& t = v->GetTypeDesc();
    const uint32_t elements = VariableAccess::Elements(v);
    if (bytes == nullptr || data == nullptr || offset > elements || count > elements - offset)
        return false;
    for (uint32_t e = 0; e < count; ++e) {
        uint8_t* at = bytes + (offset + e) * VariableAccess::Stride(v);
        const float* m = data + 16 * e;
        for (uint32_t r = 0; r < t.rows && r < 4; ++r)
            for (uint32_t c = 0; c < t.columns && c < 4; ++c)
                Put(at + MatrixOffset(t, r, c),
                    Convert(t.type, Source::Float, FloatBits(transpose ? m[4 * c + r] : m[4 * r + c])));
    }
    return true;
}

} // namespace

bool MatrixVariable::SetMatrix(const float* data)
{
    if (!m_valid || !SetMatrices(m_variable, data, 0, 1, false))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool MatrixVariable::SetMatrixArray(const float* data, uint32_t offset, uint32_t count)
{
    if (!m_valid || !SetMatrices(m_variable, data, offset, count, false))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool MatrixVariable::SetMatrixTranspose(const float* data)
{
    if (!m_valid || !SetMatrices(m_variable, data, 0, 1, true))
        return false;
    m_variable->MarkDirty();
    return true;
}

bool MatrixVariable::GetMatrix(float* data) const
{
    const uint8_t* bytes = m_valid ? m_variable->Bytes() : nullptr;
    if (bytes == nullptr || data == nullptr)
        return false;
    const TypeDesc& t = m_variable->GetTypeDesc();
    for (uint32_t i = 0; i < 16; ++i)
        data[i] = 0.0f;
    for (uint32_t r = 0; r < t.rows && r < 4; ++r)
        for (uint32_t c = 0; c < t.columns && c < 4; ++c)
            data[4 * r + c] = ToFloat(t.type, Get(bytes + MatrixOffset(t, r, c)));
    return true;
}

// ---- views ---------------------------------------------------------------------------------

bool ShaderResourceVariable::SetResource(Gpu::ShaderResourceView* view)
{
    return m_valid && m_variable->SetViews(m_variable->m_views, &view, 0, 1);
}

bool ShaderResourceVariable::SetResourceArray(Gpu::ShaderResourceView* const* views, uint32_t offset, uint32_t count)
{
    return m_valid && m_variable->SetViews(m_variable->m_views, views, offset, count);
}

Gpu::ShaderResourceView* ShaderResourceVariable::GetResource() const
{
    return m_valid && !m_variable->m_views.empty() ? m_variable->m_views[0] : nullptr;
}

bool UnorderedAccessViewVariable::SetUnorderedAccessView(Gpu::UnorderedAccessView* view)
{
    return m_valid && m_variable->SetViews(m_variable->m_uavs, &view, 0, 1);
}

bool UnorderedAccessViewVariable::SetUnorderedAccessViewArray(Gpu::UnorderedAccessView* const* views,
                                                              uint32_t offset, uint32_t count)
{
    return m_valid && m_variable->SetViews(m_variable->m_uavs, views, offset, count);
}

Gpu::UnorderedAccessView* UnorderedAccessViewVariable::GetUnorderedAccessView() const
{
    return m_valid && !m_variable->m_uavs.empty() ? m_variable->m_uavs[0] : nullptr;
}

bool RenderTargetViewVariable::SetRenderTarget(Gpu::RenderTargetView* view)
{
    if (!m_valid)
        return false;
    Assign(m_variable->m_renderTargetView, view);
    return true;
}

Gpu::RenderTargetView* RenderTargetViewVariable::GetRenderTarget() const
{
    return m_valid ? m_variable->m_renderTargetView : nullptr;
}

bool ConstantBufferVariable::SetConstantBuffer(Gpu::Buffer* buffer)
{
    if (!m_valid)
        return false;
    m_variable->m_effect->SetExternalBuffer(static_cast<uint32_t>(m_variable->m_buffer), buffer);
    return true;
}

Gpu::Buffer* ConstantBufferVariable::GetConstantBuffer() const
{
    return m_valid ? m_variable->m_effect->BufferOf(static_cast<uint32_t>(m_variable->m_buffer)) : nullptr;
}

// ---- state objects -------------------------------------------------------------------------

bool SamplerVariable::SetSampler(uint32_t index, Gpu::SamplerState* sampler)
{
    return m_valid && m_variable->SetState(m_variable->m_samplers, index, sampler);
}

bool SamplerVariable::UndoSetSampler(uint32_t index)
{
    return m_valid && m_variable->UndoState(m_variable->m_samplers, m_variable->m_bodySamplers, index);
}

Gpu::SamplerState* SamplerVariable::GetSampler(uint32_t index) const
{
    return m_valid && index < m_variable->m_samplers.size() ? m_variable->m_samplers[index] : nullptr;
}

bool BlendVariable::SetBlendState(uint32_t index, Gpu::BlendState* state)
{
    return m_valid && m_variable->SetState(m_variable->m_blends, index, state);
}

bool BlendVariable::UndoSetBlendState(uint32_t index)
{
    return m_valid && m_variable->UndoState(m_variable->m_blends, m_variable->m_bodyBlends, index);
}

Gpu::BlendState* BlendVariable::GetBlendState(uint32_t index) const
{
    return m_valid && index < m_variable->m_blends.size() ? m_variable->m_blends[index] : nullptr;
}

bool DepthStencilVariable::SetDepthStencilState(uint32_t index, Gpu::DepthStencilState* state)
{
    return m_valid && m_variable->SetState(m_variable->m_depthStencils, index, state);
}

bool DepthStencilVariable::UndoSetDepthStencilState(uint32_t index)
{
    return m_valid && m_variable->UndoState(m_variable->m_depthStencils, m_variable->m_bodyDepthStencils, index);
}

Gpu::DepthStencilState* DepthStencilVariable::GetDepthStencilState(uint32_t index) const
{
    return m_valid && index < m_variable->m_depthStencils.size() ? m_variable->m_depthStencils[index] : nullptr;
}

bool RasterizerVariable::SetRasterizerState(uint32_t index, Gpu::RasterizerState* state)
{
    return m_valid && m_variable->SetState(m_variable->m_rasterizers, index, state);
}

bool RasterizerVariable::UndoSetRasterizerState(uint32_t index)
{
    return m_valid && m_variable->UndoState(m_variable->m_rasterizers, m_variable->m_bodyRasterizers, index);
}

Gpu::RasterizerState* RasterizerVariable::GetRasterizerState(uint32_t index) const
{
    return m_valid && index < m_variable->m_rasterizers.size() ? m_variable->m_rasterizers[index] : nullptr;
}

} // namespace Orvane::Fx

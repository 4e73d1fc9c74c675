// Blend, depth-stencil, rasterizer and sampler state objects. Each kind lives in a per-device
// set: creating a state equal to a live one hands out that object again. Samplers carry a GL
// sampler object built once from the description.
#include "platform/gpu/State.h"

#include "Core/System/Log.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/window/GLContext.h"

#include <algorithm>

namespace Orvane::Gpu {

namespace {

#define ORV_STATE_REFUSE(operation) ORV_LOG(1, kGpuModule) << operation << ": "

template <typename T>
void RemoveFrom(std::vector<T*>& list, T* object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

bool ValidBlend(uint32_t f)
{
    return (f >= BLEND_ZERO && f <= BLEND_SRC_ALPHA_SAT) || (f >= BLEND_BLEND_FACTOR && f <= BLEND_INV_SRC1_ALPHA);
}

bool ValidBlendOp(uint32_t op)
{
    return op >= BLEND_OP_ADD && op <= BLEND_OP_MAX;
}

bool ValidCompare(uint32_t f)
{
    return f >= COMPARISON_NEVER && f <= COMPARISON_ALWAYS;
}

bool ValidStencilOp(uint32_t op)
{
    return op >= STENCIL_OP_KEEP && op <= STENCIL_OP_DECR;
}

bool ValidAddress(uint32_t a)
{
    return a >= TEXTURE_ADDRESS_WRAP && a <= TEXTURE_ADDRESS_MIRROR_ONCE;
}

GLenum ToGLAddress(uint32_t mode)
{
    switch (mode) {
    case TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case TEXTURE_ADDRESS_MIRROR_ONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    case TEXTURE_ADDRESS_CLAMP:
    default: return GL_CLAMP_TO_EDGE;
    }
}

// The filter bits the platform defines: point/linear per minification, magnification and
// mip, anisotropic, and the reduction (comparison, minimum, maximum).
bool ValidFilter(uint32_t filter)
{
    const uint32_t base = filter & 0x7F;
    const bool baseOk = base == 0x00 || base == 0x01 || base == 0x04 || base == 0x05 || base == 0x10 || base == 0x11 ||
                        base == 0x14 || base == 0x15 || base == 0x55;
    return baseOk && (filter & ~0x1FFu) == 0;
}

} // namespace

GLenum ToGLCompare(uint32_t func)
{
    switch (func) {
    case COMPARISON_NEVER: return GL_NEVER;
    case COMPARISON_LESS: return GL_LESS;
    case COMPARISON_EQUAL: return GL_EQUAL;
    case COMPARISON_LESS_EQUAL: return GL_LEQUAL;
    case COMPARISON_GREATER: return GL_GREATER;
    case COMPARISON_NOT_EQUAL: return GL_NOTEQUAL;
    case COMPARISON_GREATER_EQUAL: return GL_GEQUAL;
    case COMPARISON_ALWAYS:
    default: return GL_ALWAYS;
    }
}

// Fills a GL sampler object from a description.
void ApplySamplerDesc(GLuint sampler, const SamplerDesc& d)
{
    const bool minLinear = (d.Filter & 0x10) != 0;
    const bool magLinear = (d.Filter & 0x04) != 0;
    const bool mipLinear = (d.Filter & 0x01) != 0;
    const bool anisotropic = (d.Filter & 0x40) != 0;
    const GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                       : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    if (anisotropic && epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(std::max(1u, d.MaxAnisotropy)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(ToGLAddress(d.AddressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(ToGLAddress(d.AddressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(ToGLAddress(d.AddressW)));
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, d.MinLOD);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, d.MaxLOD);
    const bool comparison = (d.Filter & 0x180) == 0x80;
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, comparison ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(ToGLCompare(d.ComparisonFunc)));
}

// ---- objects ----------------------------------------------------------------------------------

BlendState::BlendState(Device* device, const BlendDesc& desc) : DeviceChild(device), m_desc(desc)
{
}

BlendState::~BlendState()
{
    RemoveFrom(GetDeviceNoRef()->Objects().blendStates, this);
}

void BlendState::GetDesc(BlendDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

DepthStencilState::DepthStencilState(Device* device, const DepthStencilDesc& desc) : DeviceChild(device), m_desc(desc)
{
}

DepthStencilState::~DepthStencilState()
{
    RemoveFrom(GetDeviceNoRef()->Objects().depthStencilStates, this);
}

void DepthStencilState::GetDesc(DepthStencilDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

RasterizerState::RasterizerState(Device* device, const RasterizerDesc& desc) : DeviceChild(device), m_desc(desc)
{
}

RasterizerState::~RasterizerState()
{
    RemoveFrom(GetDeviceNoRef()->Objects().rasterizerStates, this);
}

void RasterizerState::GetDesc(RasterizerDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

SamplerState::SamplerState(Device* device, const SamplerDesc& desc)
    : DeviceChild(device), m_desc(desc), m_id(NextObjectId())
{
    glCreateSamplers(1, &m_sampler);
    ApplySamplerDesc(m_sampler, m_desc);
}

SamplerState::~SamplerState()
{
    RemoveFrom(GetDeviceNoRef()->Objects().samplerStates, this);
    if (Platform::GLContext::Exists())
        glDeleteSamplers(1, &m_sampler);
}

void SamplerState::GetDesc(SamplerDesc* desc) const
{
    if (desc)
        *desc = m_desc;
}

// ---- creation ----------------------------------------------------------------------------------

namespace {

// A live state of equal description, with a reference added; null when there is none.
template <typename T, typename D>
T* FindShared(const std::vector<T*>& list, const D& desc)
{
    for (T* state : list) {
        if (state->Desc() == desc) {
            state->AddRef();
            return state;
        }
    }
    return nullptr;
}

bool ValidateBlend(const char* op, const BlendDesc& d)
{
    for (uint32_t i = 0; i < SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        const RenderTargetBlendDesc& rt = d.RenderTarget[i];
        if (!ValidBlend(rt.SrcBlend) || !ValidBlend(rt.DestBlend) || !ValidBlend(rt.SrcBlendAlpha) ||
            !ValidBlend(rt.DestBlendAlpha)) {
            ORV_STATE_REFUSE(op) << "RenderTarget[" << i << "] has a blend factor that is not one";
            return false;
        }
        if (!ValidBlendOp(rt.BlendOp) || !ValidBlendOp(rt.BlendOpAlpha)) {
            ORV_STATE_REFUSE(op) << "RenderTarget[" << i << "] has a blend operation that is not one";
            return false;
        }
        if (rt.RenderTargetWriteMask > COLOR_WRITE_ENABLE_ALL) {
            ORV_STATE_REFUSE(op) << "RenderTarget[" << i << "].RenderTargetWriteMask "
                                 << static_cast<uint32_t>(rt.RenderTargetWriteMask) << " has unknown bits";
            return false;
        }
    }
    return true;
}

bool ValidateDepthStencil(const char* op, const DepthStencilDesc& d)
{
    if (d.DepthWriteMask > DEPTH_WRITE_MASK_ALL || !ValidCompare(d.DepthFunc)) {
        ORV_STATE_REFUSE(op) << "DepthWriteMask " << d.DepthWriteMask << " or DepthFunc " << d.DepthFunc
                             << " is not one";
        return false;
    }
    for (const DepthStencilOpDesc* face : {&d.FrontFace, &d.BackFace}) {
        if (!ValidStencilOp(face->StencilFailOp) || !ValidStencilOp(face->StencilDepthFailOp) ||
            !ValidStencilOp(face->StencilPassOp) || !ValidCompare(face->StencilFunc)) {
            ORV_STATE_REFUSE(op) << "a stencil operation or function is not one";
            return false;
        }
    }
    return true;
}

bool ValidateRasterizer(const char* op, const RasterizerDesc& d)
{
    if (d.FillMode != FILL_WIREFRAME && d.FillMode != FILL_SOLID) {
        ORV_STATE_REFUSE(op) << "FillMode " << d.FillMode << " is not one";
        return false;
    }
    if (d.CullMode < CULL_NONE || d.CullMode > CULL_BACK) {
        ORV_STATE_REFUSE(op) << "CullMode " << d.CullMode << " is not one";
        return false;
    }
    return true;
}

bool ValidateSampler(const char* op, const SamplerDesc& d)
{
    if (!ValidFilter(d.Filter)) {
        ORV_STATE_REFUSE(op) << "Filter 0x" << std::hex << d.Filter << std::dec << " is not one";
        return false;
    }
    if (!ValidAddress(d.AddressU) || !ValidAddress(d.AddressV) || !ValidAddress(d.AddressW)) {
        ORV_STATE_REFUSE(op) << "an address mode is not one";
        return false;
    }
    if ((d.Filter & 0x40) && (d.MaxAnisotropy < 1 || d.MaxAnisotropy > 16)) {
        ORV_STATE_REFUSE(op) << "MaxAnisotropy " << d.MaxAnisotropy << " outside 1..16";
        return false;
    }
    if (!ValidCompare(d.ComparisonFunc)) {
        ORV_STATE_REFUSE(op) << "ComparisonFunc " << d.ComparisonFunc << " is not one";
        return false;
    }
    return true;
}

} // namespace

Result Device::CreateBlendState(const BlendDesc* desc, BlendState** state)
{
    constexpr const char* op = "CreateBlendState";
    if (state)
        *state = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!desc || !ValidateBlend(op, *desc)) {
        if (!desc)
            ORV_STATE_REFUSE(op) << "no description";
        return E_INVALIDARG;
    }
    if (!state)
        return S_FALSE;
    if ((*state = FindShared(m_objects->blendStates, *desc)) != nullptr)
        return S_OK;
    *state = new BlendState(this, *desc);
    m_objects->blendStates.push_back(*state);
    return S_OK;
}

Result Device::CreateDepthStencilState(const DepthStencilDesc* desc, DepthStencilState** state)
{
    constexpr const char* op = "CreateDepthStencilState";
    if (state)
        *state = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!desc || !ValidateDepthStencil(op, *desc)) {
        if (!desc)
            ORV_STATE_REFUSE(op) << "no description";
        return E_INVALIDARG;
    }
    if (!state)
        return S_FALSE;
    if ((*state = FindShared(m_objects->depthStencilStates, *desc)) != nullptr)
        return S_OK;
    *state = new DepthStencilState(this, *desc);
    m_objects->depthStencilStates.push_back(*state);
    return S_OK;
}

Result Device::CreateRasterizerState(const RasterizerDesc* desc, RasterizerState** state)
{
    constexpr const char* op = "CreateRasterizerState";
    if (state)
        *state = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!desc || !ValidateRasterizer(op, *desc)) {
        if (!desc)
            ORV_STATE_REFUSE(op) << "no description";
        return E_INVALIDARG;
    }
    if (!state)
        return S_FALSE;
    if ((*state = FindShared(m_objects->rasterizerStates, *desc)) != nullptr)
        return S_OK;
    *state = new RasterizerState(this, *desc);
    m_objects->rasterizerStates.push_back(*state);
    return S_OK;
}

Result Device::CreateSamplerState(const SamplerDesc* desc, SamplerState** state)
{
    constexpr const char* op = "CreateSamplerState";
    if (state)
        *state = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!desc || !ValidateSampler(op, *desc)) {
        if (!desc)
            ORV_STATE_REFUSE(op) << "no description";
        return E_INVALIDARG;
    }
    if (!state)
        return S_FALSE;
    if ((*state = FindShared(m_objects->samplerStates, *desc)) != nullptr)
        return S_OK;
    *state = new SamplerState(this, *desc);
    m_objects->samplerStates.push_back(*state);
    return S_OK;
}

} // namespace Orvane::Gpu

#undef ORV_STATE_REFUSE

// The run-time effect: creation from container bytes (GPU shaders, state objects and one
// constant buffer per block), lookups, techniques and passes, and pass apply through
// binding plans built once per pass, so an apply does no allocation.
#include "platform/fx/Effect.h"

#include "platform/fx/EffectCompiler.h"
#include "platform/fx/EffectRuntime.h"

#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/State.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fx {

namespace {

constexpr const char* kModule = "Platform\\Fx";

bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

bool IsNumeric(VariableType type)
{
    return type == VariableType::Float || type == VariableType::Int || type == VariableType::UInt ||
           type == VariableType::Bool;
}

VariableKind KindOf(const EffectVariable& v)
{
    const TypeDesc& t = v.type;
    switch (t.cls) {
    case VariableClass::Scalar: return IsNumeric(t.type) ? VariableKind::Scalar : VariableKind::Other;
    case VariableClass::Vector: return IsNumeric(t.type) ? VariableKind::Vector : VariableKind::Other;
    case VariableClass::MatrixRows:
    case VariableClass::MatrixColumns: return IsNumeric(t.type) ? VariableKind::Matrix : VariableKind::Other;
    case VariableClass::Struct: return VariableKind::Struct;
    case VariableClass::Object: break;
    }
    switch (t.type) {
    case VariableType::Texture:
    case VariableType::Texture1D:
    case VariableType::Texture2D:
    case VariableType::Texture3D:
    case VariableType::TextureCube:
    case VariableType::Texture1DArray:
    case VariableType::Texture2DArray:
    case VariableType::Texture2DMS:
    case VariableType::Texture2DMSArray:
    case VariableType::TextureCubeArray:
    case VariableType::Buffer:
    case VariableType::ByteAddressBuffer:
    case VariableType::StructuredBuffer: return VariableKind::ShaderResource;
    case VariableType::RWTexture1D:
    case VariableType::RWTexture1DArray:
    case VariableType::RWTexture2D:
    case VariableType::RWTexture2DArray:
    case VariableType::RWTexture3D:
    case VariableType::RWBuffer:
    case VariableType::RWByteAddressBuffer:
    case VariableType::RWStructuredBuffer:
    case VariableType::AppendStructuredBuffer:
    case VariableType::ConsumeStructuredBuffer: return VariableKind::UnorderedAccess;
    case VariableType::RenderTargetView: return VariableKind::RenderTargetView;
    case VariableType::DepthStencilView: return VariableKind::DepthStencilView;
    case VariableType::Sampler: return VariableKind::Sampler;
    case VariableType::Blend: return VariableKind::Blend;
    case VariableType::DepthStencil: return VariableKind::DepthStencil;
    case VariableType::Rasterizer: return VariableKind::Rasterizer;
    default: return VariableKind::Other;
    }
}

// ---- state descriptions into the GPU layer's records ---------------------------------------

Gpu::SamplerDesc ToGpu(const SamplerDesc& s)
{
    Gpu::SamplerDesc d;
    d.Filter = s.filter;
    d.AddressU = s.addressU;
    d.AddressV = s.addressV;
    d.AddressW = s.addressW;
    d.MipLODBias = s.mipLodBias;
    d.MaxAnisotropy = s.maxAnisotropy;
    d.ComparisonFunc = s.comparisonFunc;
    std::copy(s.borderColor, s.borderColor + 4, d.BorderColor);
    d.MinLOD = s.minLod;
    d.MaxLOD = s.maxLod;
    return d;
}

Gpu::BlendDesc ToGpu(const BlendDesc& s)
{
    Gpu::BlendDesc d;
    d.AlphaToCoverageEnable = s.alphaToCoverageEnable;
    d.IndependentBlendEnable = s.independentBlendEnable;
    for (uint32_t i = 0; i < 8; ++i) {
        const RenderTargetBlendDesc& r = s.renderTarget[i];
        Gpu::RenderTargetBlendDesc& o = d.RenderTarget[i];
        o.BlendEnable = r.blendEnable;
        o.SrcBlend = r.srcBlend;
        o.DestBlend = r.destBlend;
        o.BlendOp = r.blendOp;
        o.SrcBlendAlpha = r.srcBlendAlpha;
        o.DestBlendAlpha = r.destBlendAlpha;
        o.BlendOpAlpha = r.blendOpAlpha;
        o.RenderTargetWriteMask = r.renderTargetWriteMask;
    }
    return d;
}

Gpu::DepthStencilOpDesc ToGpu(const DepthStencilOpDesc& s)
{
    Gpu::DepthStencilOpDesc d;
    d.StencilFailOp = s.stencilFailOp;
    d.StencilDepthFailOp = s.stencilDepthFailOp;
    d.StencilPassOp = s.stencilPassOp;
    d.StencilFunc = s.stencilFunc;
    return d;
}

Gpu::DepthStencilDesc ToGpu(const DepthStencilDesc& s)
{
    Gpu::DepthStencilDesc d;
    d.DepthEnable = s.depthEnable;
    d.DepthWriteMask = s.depthWriteMask;
    d.DepthFunc = s.depthFunc;
    d.StencilEnable = s.stencilEnable;
    d.StencilReadMask = s.stencilReadMask;
    d.StencilWriteMask = s.stencilWriteMask;
    d.FrontFace = ToGpu(s.frontFace);
    d.BackFace = ToGpu(s.backFace);
    return d;
}

Gpu::RasterizerDesc ToGpu(const RasterizerDesc& s)
{
    Gpu::RasterizerDesc d;
    d.FillMode = s.fillMode;
    d.CullMode = s.cullMode;
    d.FrontCounterClockwise = s.frontCounterClockwise;
    d.DepthBias = s.depthBias;
    d.DepthBiasClamp = s.depthBiasClamp;
    d.SlopeScaledDepthBias = s.slopeScaledDepthBias;
    d.DepthClipEnable = s.depthClipEnable;
    d.ScissorEnable = s.scissorEnable;
    d.MultisampleEnable = s.multisampleEnable;
    d.AntialiasedLineEnable = s.antialiasedLineEnable;
    return d;
}

Gpu::Result CreateState(Gpu::Device* device, const SamplerDesc& desc, Gpu::SamplerState** state)
{
    const Gpu::SamplerDesc d = ToGpu(desc);
    return device->CreateSamplerState(&d, state);
}

Gpu::Result CreateState(Gpu::Device* device, const BlendDesc& desc, Gpu::BlendState** state)
{
    const Gpu::BlendDesc d = ToGpu(desc);
    return device->CreateBlendState(&d, state);
}

Gpu::Result CreateState(Gpu::Device* device, const DepthStencilDesc& desc, Gpu::DepthStencilState** state)
{
    const Gpu::DepthStencilDesc d = ToGpu(desc);
    return device->CreateDepthStencilState(&d, state);
}

Gpu::Result CreateState(Gpu::Device* device, const RasterizerDesc& desc, Gpu::RasterizerState** state)
{
    const Gpu::RasterizerDesc d = ToGpu(desc);
    return device->CreateRasterizerState(&d, state);
}

// The body states of a state variable (a variable without a body gets the platform's
// defaults), one per element; the current states start as the bodies.
template <typename Desc, typename State>
bool MakeStates(Gpu::Device* device, const std::vector<Desc>& bodies, int32_t block, uint32_t elements,
                std::vector<State*>& body, std::vector<State*>& current)
{
    body.assign(elements, nullptr);
    current.assign(elements, nullptr);
    for (uint32_t e = 0; e < elements; ++e) {
        // Each element of a state array has a block of its own where the container lists them.
        const int32_t index = block < 0 ? -1 : block + static_cast<int32_t>(e);
        const Desc desc = index >= 0 && static_cast<size_t>(index) < bodies.size() ? bodies[index]
                          : block >= 0 && static_cast<size_t>(block) < bodies.size() ? bodies[block]
                                                                                     : Desc{};
        if (Gpu::Failed(CreateState(device, desc, &body[e])))
            return false;
        current[e] = body[e];
        current[e]->AddRef();
    }
    return true;
}

const Gpu::ShaderStage kStages[ShaderStageCount] = {Gpu::ShaderStage::Vertex, Gpu::ShaderStage::Hull,
                                                    Gpu::ShaderStage::Domain, Gpu::ShaderStage::Geometry,
                                                    Gpu::ShaderStage::Pixel,  Gpu::ShaderStage::Compute};

const uint32_t kKeepCounts[Gpu::UNORDERED_ACCESS_SLOT_COUNT] = {
    Gpu::KEEP_UAV_COUNTER, Gpu::KEEP_UAV_COUNTER, Gpu::KEEP_UAV_COUNTER, Gpu::KEEP_UAV_COUNTER,
    Gpu::KEEP_UAV_COUNTER, Gpu::KEEP_UAV_COUNTER, Gpu::KEEP_UAV_COUNTER, Gpu::KEEP_UAV_COUNTER};

} // namespace

namespace Detail {

const Annotation* AnnotationAt(const std::vector<Annotation>& annotations, uint32_t index)
{
    return index < annotations.size() ? &annotations[index] : nullptr;
}

const Annotation* AnnotationNamed(const std::vector<Annotation>& annotations, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const Annotation& a : annotations)
        if (a.name == name)
            return &a;
    return nullptr;
}

} // namespace Detail

bool GetAnnotationFloat(const Annotation* annotation, float* value)
{
    if (annotation == nullptr || value == nullptr || annotation->type == VariableType::String ||
        annotation->values.empty())
        return false;
    const uint32_t w = annotation->values[0];
    switch (annotation->type) {
    case VariableType::Int: *value = static_cast<float>(static_cast<int32_t>(w)); break;
    case VariableType::UInt: *value = static_cast<float>(w); break;
    case VariableType::Bool: *value = w != 0 ? 1.0f : 0.0f; break;
    default: std::memcpy(value, &w, 4); break;
    }
    return true;
}

bool GetAnnotationInt(const Annotation* annotation, int32_t* value)
{
    float f = 0.0f;
    if (annotation == nullptr || value == nullptr || annotation->type == VariableType::String ||
        annotation->values.empty())
        return false;
    if (annotation->type == VariableType::Float) {
        GetAnnotationFloat(annotation, &f);
        *value = f >= 2147483647.0f ? 2147483647 : f <= -2147483648.0f ? INT32_MIN : f == f ? static_cast<int32_t>(f) : 0;
    } else {
        *value = annotation->type == VariableType::Bool ? (annotation->values[0] != 0 ? 1 : 0)
                                                         : static_cast<int32_t>(annotation->values[0]);
    }
    return true;
}

bool GetAnnotationString(const Annotation* annotation, const char** value)
{
    if (annotation == nullptr || value == nullptr || annotation->type != VariableType::String)
        return false;
    *value = annotation->text.c_str();
    return true;
}

// ---- constant-buffer state and pass plans ----------------------------------------------------

struct Effect::BufferState {
    std::vector<uint8_t> shadow; // HLSL layout, what the setters write
    std::vector<uint8_t> gl;     // the GL block, the whole of `own`
    Gpu::Buffer* own = nullptr;
    Gpu::Buffer* external = nullptr;
    uint32_t externalSize = 0;
    bool sameLayout = true; // every copy run keeps its offset
    bool dirty = false;

    ~BufferState()
    {
        Gpu::SafeRelease(own);
        Gpu::SafeRelease(external);
    }
};

struct PlanBinding {
    Gpu::ShaderStage stage = Gpu::ShaderStage::Vertex;
    SlotClass slotClass = SlotClass::ShaderResource;
    uint32_t slot = 0;
    uint32_t index = 0; // constant buffers: position in PassPlan::buffers; else the variable
};

struct PassPlan {
    Gpu::Shader* shaders[ShaderStageCount] = {};
    bool compute = false;
    int link = 0; // 0 not tried yet, 1 linked, -1 refused
    std::vector<PlanBinding> bindings;
    std::vector<uint32_t> buffers;         // constant buffers the pass reads
    std::vector<Gpu::Buffer*> resolved;    // per apply: what each of them binds
    Gpu::UnorderedAccessView* pixelUavs[Gpu::UNORDERED_ACCESS_SLOT_COUNT] = {};
    uint32_t pixelUavFirst = Gpu::UNORDERED_ACCESS_SLOT_COUNT;
    uint32_t pixelUavEnd = 0;
};

// ---- creation --------------------------------------------------------------------------------

std::unique_ptr<Effect> Effect::Create(const void* data, size_t size, uint32_t flags, Gpu::Device* device,
                                       std::string* error)
{
    std::unique_ptr<Effect> effect(new Effect());
    std::string reason;
    bool ok = false;
    if (device == nullptr) {
        reason = "no device";
    } else if (LoadEffect(data, size, effect->m_reflection, reason)) {
        effect->m_device = device;
        device->AddRef();
        ok = effect->Initialise(flags, reason);
    }
    if (!ok) {
        ORV_LOG(1, kModule) << "Effect.Create: " << reason;
        if (error)
            *error = reason;
        return nullptr;
    }
    if (error)
        error->clear();
    return effect;
}

bool Effect::Initialise(uint32_t, std::string& error)
{
    // Shaders.
    for (const EffectShader& s : m_reflection.shaders) {
        Gpu::Shader* shader = nullptr;
        if (Gpu::Failed(m_device->CreateShader(s.payload, &shader))) {
            error = "shader '" + s.payload.entryPoint + "' (" + s.payload.profile + ") cannot be created";
            return false;
        }
        m_shaders.push_back(shader);
    }

    // One GL-layout buffer per constant buffer, made with the defaults.
    for (const ConstantBufferDesc& cb : m_reflection.constantBuffers) {
        auto state = std::make_unique<BufferState>();
        state->shadow = cb.defaults;
        state->shadow.resize(cb.hlslSize, 0);
        const uint32_t bytes = std::max<uint32_t>(16, (cb.glSize + 15) & ~15u);
        state->gl.assign(bytes, 0);
        for (const CopyRun& run : cb.copyRuns) {
            if (run.hlslOffset + run.size > state->shadow.size() || run.glOffset + run.size > state->gl.size()) {
                error = "constant buffer '" + cb.name + "' has a copy run outside its layout";
                return false;
            }
            std::memcpy(state->gl.data() + run.glOffset, state->shadow.data() + run.hlslOffset, run.size);
            state->sameLayout = state->sameLayout && run.hlslOffset == run.glOffset;
        }
        Gpu::BufferDesc desc;
        desc.ByteWidth = bytes;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_CONSTANT_BUFFER;
        Gpu::SubresourceData initial;
        initial.pSysMem = state->gl.data();
        if (Gpu::Failed(m_device->CreateBuffer(desc, &initial, &state->own))) {
            error = "constant buffer '" + cb.name + "' cannot be created";
            return false;
        }
        m_buffers.push_back(std::move(state));
    }

    // Variables, then the constant buffers as variables of their own.
    for (size_t i = 0; i < m_reflection.variables.size(); ++i) {
        const EffectVariable& rv = m_reflection.variables[i];
        const VariableKind kind = KindOf(rv);
        int32_t buffer = rv.constantBuffer;
        if (buffer >= static_cast<int32_t>(m_buffers.size()))
            buffer = -1;
        std::unique_ptr<Variable> v(new Variable(this, static_cast<int32_t>(i), buffer, kind));
        const uint32_t elements = rv.type.elements == 0 ? 1 : rv.type.elements;
        bool ok = true;
        switch (kind) {
        case VariableKind::ShaderResource: v->m_views.assign(elements, nullptr); break;
        case VariableKind::UnorderedAccess: v->m_uavs.assign(elements, nullptr); break;
        case VariableKind::Sampler:
            ok = MakeStates(m_device, m_reflection.samplers, rv.stateBlock, elements, v->m_bodySamplers, v->m_samplers);
            break;
        case VariableKind::Blend:
            ok = MakeStates(m_device, m_reflection.blends, rv.stateBlock, elements, v->m_bodyBlends, v->m_blends);
            break;
        case VariableKind::DepthStencil:
            ok = MakeStates(m_device, m_reflection.depthStencils, rv.stateBlock, elements, v->m_bodyDepthStencils,
                            v->m_depthStencils);
            break;
        case VariableKind::Rasterizer:
            ok = MakeStates(m_device, m_reflection.rasterizers, rv.stateBlock, elements, v->m_bodyRasterizers,
                            v->m_rasterizers);
            break;
        default: break;
        }
        if (!ok) {
            error = "state object of '" + rv.name + "' cannot be created";
            return false;
        }
        m_variables.push_back(std::move(v));
    }
    for (size_t i = 0; i < m_reflection.constantBuffers.size(); ++i)
        m_constantBufferVariables.emplace_back(
            new Variable(this, -1, static_cast<int32_t>(i), VariableKind::ConstantBuffer));
    m_invalidVariable.reset(new Variable(this, -1, -1, VariableKind::Invalid));

    // Techniques and passes.
    for (size_t t = 0; t < m_reflection.techniques.size(); ++t) {
        auto technique = std::unique_ptr<Technique>(new Technique());
        technique->m_effect = this;
        technique->m_index = static_cast<uint32_t>(t);
        for (size_t p = 0; p < m_reflection.techniques[t].passes.size(); ++p) {
            auto pass = std::unique_ptr<Pass>(new Pass());
            pass->m_effect = this;
            pass->m_technique = static_cast<uint32_t>(t);
            pass->m_pass = static_cast<uint32_t>(p);
            technique->m_passes.push_back(std::move(pass));
        }
        m_techniques.push_back(std::move(technique));
    }
    return BuildPlans(error);
}

bool Effect::BuildPlans(std::string& error)
{
    m_plans.resize(m_reflection.techniques.size());
    for (size_t t = 0; t < m_reflection.techniques.size(); ++t) {
        for (const EffectPass& rp : m_reflection.techniques[t].passes) {
            auto plan = std::make_unique<PassPlan>();
            for (uint32_t s = 0; s < ShaderStageCount; ++s) {
                const int32_t index = rp.shaders[s];
                if (index < 0)
                    continue;
                if (static_cast<size_t>(index) >= m_shaders.size()) {
                    error = "pass '" + rp.name + "' names a shader that does not exist";
                    return false;
                }
                plan->shaders[s] = m_shaders[index];
                for (const ShaderResourceUse& use : m_reflection.shaders[index].resources) {
                    PlanBinding b;
                    b.stage = kStages[s];
                    b.slotClass = use.slotClass;
                    b.slot = use.slot;
                    b.index = use.index;
                    if (use.slotClass == SlotClass::ConstantBuffer) {
                        if (use.index >= m_buffers.size() || use.slot >= Gpu::CONSTANT_BUFFER_SLOT_COUNT)
                            continue;
                        const auto at = std::find(plan->buffers.begin(), plan->buffers.end(), use.index);
                        b.index = static_cast<uint32_t>(at - plan->buffers.begin());
                        if (at == plan->buffers.end())
                            plan->buffers.push_back(use.index);
                    } else if (use.index >= m_variables.size()) {
                        continue;
                    }
                    if (use.slotClass == SlotClass::UnorderedAccess && b.stage == Gpu::ShaderStage::Pixel &&
                        use.slot < Gpu::UNORDERED_ACCESS_SLOT_COUNT) {
                        const uint32_t n = static_cast<uint32_t>(m_variables[use.index]->m_uavs.size());
                        plan->pixelUavFirst = std::min(plan->pixelUavFirst, use.slot);
                        plan->pixelUavEnd =
                            std::max(plan->pixelUavEnd, std::min(use.slot + std::max(n, 1u),
                                                                 Gpu::UNORDERED_ACCESS_SLOT_COUNT));
                    }
                    plan->bindings.push_back(b);
                }
            }
            plan->compute = plan->shaders[static_cast<uint32_t>(ShaderStage::Compute)] != nullptr;
            plan->resolved.assign(plan->buffers.size(), nullptr);
            m_plans[t].push_back(std::move(plan));
        }
    }
    return true;
}

Effect::~Effect()
{
    m_plans.clear();
    m_techniques.clear();
    m_invalidVariable.reset();
    m_constantBufferVariables.clear();
    m_variables.clear();
    m_buffers.clear();
    for (Gpu::Shader*& s : m_shaders)
        Gpu::SafeRelease(s);
    Gpu::SafeRelease(m_device);
}

// ---- lookups ---------------------------------------------------------------------------------

bool Effect::GetDesc(EffectDesc* desc) const
{
    if (desc == nullptr)
        return false;
    desc->ConstantBuffers = static_cast<uint32_t>(m_constantBufferVariables.size());
    desc->GlobalVariables = static_cast<uint32_t>(m_variables.size());
    desc->Techniques = static_cast<uint32_t>(m_techniques.size());
    return true;
}

Variable* Effect::GetVariableByIndex(uint32_t index)
{
    return index < m_variables.size() ? m_variables[index].get() : m_invalidVariable.get();
}

Variable* Effect::GetVariableByName(const char* name)
{
    if (name != nullptr)
        for (size_t i = 0; i < m_variables.size(); ++i)
            if (m_reflection.variables[i].name == name)
                return m_variables[i].get();
    return m_invalidVariable.get();
}

Variable* Effect::GetVariableBySemantic(const char* semantic)
{
    if (semantic != nullptr)
        for (size_t i = 0; i < m_variables.size(); ++i) {
            const std::string& s = m_reflection.variables[i].semantic;
            if (!s.empty() && EqualNoCase(s.c_str(), semantic))
                return m_variables[i].get();
        }
    return m_invalidVariable.get();
}

Variable* Effect::GetConstantBufferByIndex(uint32_t index)
{
    return index < m_constantBufferVariables.size() ? m_constantBufferVariables[index].get()
                                                    : m_invalidVariable.get();
}

Variable* Effect::GetConstantBufferByName(const char* name)
{
    if (name != nullptr)
        for (size_t i = 0; i < m_constantBufferVariables.size(); ++i)
            if (m_reflection.constantBuffers[i].name == name)
                return m_constantBufferVariables[i].get();
    return m_invalidVariable.get();
}

Technique* Effect::GetTechniqueByIndex(uint32_t index)
{
    return index < m_techniques.size() ? m_techniques[index].get() : &m_invalidTechnique;
}

Technique* Effect::GetTechniqueByName(const char* name)
{
    if (name != nullptr)
        for (size_t i = 0; i < m_techniques.size(); ++i)
            if (m_reflection.techniques[i].name == name)
                return m_techniques[i].get();
    return &m_invalidTechnique;
}

// ---- constant buffers ------------------------------------------------------------------------

uint8_t* Effect::ShadowOf(uint32_t buffer)
{
    return m_buffers[buffer]->shadow.data();
}

void Effect::MarkDirty(uint32_t buffer)
{
    m_buffers[buffer]->dirty = true;
}

void Effect::SetExternalBuffer(uint32_t buffer, Gpu::Buffer* external)
{
    BufferState& b = *m_buffers[buffer];
    if (external)
        external->AddRef();
    Gpu::SafeRelease(b.external);
    b.external = external;
    b.externalSize = external ? external->Desc().ByteWidth : 0;
    // The effect's own buffer is rewritten from the shadow once the external one is gone.
    b.dirty = true;
}

Gpu::Buffer* Effect::BufferOf(uint32_t buffer) const
{
    const BufferState& b = *m_buffers[buffer];
    return b.external ? b.external : b.own;
}

Gpu::Buffer* Effect::PrepareBuffer(Gpu::Context* context, uint32_t buffer)
{
    BufferState& b = *m_buffers[buffer];
    const ConstantBufferDesc& cb = m_reflection.constantBuffers[buffer];
    if (b.external) {
        // GL binds the whole buffer, so it must hold the whole block to go as it is.
        if (b.sameLayout && b.externalSize >= cb.glSize)
            return b.external;
        for (const CopyRun& run : cb.copyRuns) {
            if (run.hlslOffset >= b.externalSize)
                break;
            Gpu::Box box;
            box.left = run.hlslOffset;
            box.right = std::min(run.hlslOffset + run.size, b.externalSize);
            box.bottom = 1;
            box.back = 1;
            context->CopySubresourceRegion(b.own, 0, run.glOffset, 0, 0, b.external, 0, &box);
        }
        return b.own;
    }
    if (b.dirty) {
        for (const CopyRun& run : cb.copyRuns)
            std::memcpy(b.gl.data() + run.glOffset, b.shadow.data() + run.hlslOffset, run.size);
        context->UpdateSubresource(b.own, 0, nullptr, b.gl.data(), 0, 0);
        b.dirty = false;
    }
    return b.own;
}

// ---- techniques ------------------------------------------------------------------------------

bool Technique::GetDesc(TechniqueDesc* desc) const
{
    if (m_effect == nullptr || desc == nullptr)
        return false;
    const EffectTechnique& t = m_effect->m_reflection.techniques[m_index];
    desc->Name = t.name.c_str();
    desc->Passes = static_cast<uint32_t>(t.passes.size());
    desc->Annotations = static_cast<uint32_t>(t.annotations.size());
    return true;
}

uint32_t Technique::GetAnnotationCount() const
{
    return m_effect ? static_cast<uint32_t>(m_effect->m_reflection.techniques[m_index].annotations.size()) : 0;
}

const Annotation* Technique::GetAnnotationByIndex(uint32_t index) const
{
    return m_effect ? Detail::AnnotationAt(m_effect->m_reflection.techniques[m_index].annotations, index) : nullptr;
}

const Annotation* Technique::GetAnnotationByName(const char* name) const
{
    return m_effect ? Detail::AnnotationNamed(m_effect->m_reflection.techniques[m_index].annotations, name) : nullptr;
}

Pass* Technique::InvalidPass()
{
    static Pass invalid;
    return &invalid;
}

Pass* Technique::GetPassByIndex(uint32_t index)
{
    return index < m_passes.size() ? m_passes[index].get() : InvalidPass();
}

Pass* Technique::GetPassByName(const char* name)
{
    if (m_effect != nullptr && name != nullptr) {
        const EffectTechnique& t = m_effect->m_reflection.techniques[m_index];
        for (size_t i = 0; i < t.passes.size(); ++i)
            if (t.passes[i].name == name)
                return m_passes[i].get();
    }
    return InvalidPass();
}

// ---- passes ----------------------------------------------------------------------------------

bool Pass::GetDesc(PassDesc* desc) const
{
    if (m_effect == nullptr || desc == nullptr)
        return false;
    const EffectPass& p = m_effect->m_reflection.techniques[m_technique].passes[m_pass];
    *desc = PassDesc{};
    desc->Name = p.name.c_str();
    desc->Annotations = static_cast<uint32_t>(p.annotations.size());
    if (!p.inputSignature.empty()) {
        desc->pIAInputSignature = p.inputSignature.data();
        desc->IAInputSignatureSize = p.inputSignature.size();
    }
    desc->StencilRef = p.stencilRef;
    desc->SampleMask = p.sampleMask;
    std::copy(p.blendFactor, p.blendFactor + 4, desc->BlendFactor);
    return true;
}

uint32_t Pass::GetAnnotationCount() const
{
    return m_effect ? static_cast<uint32_t>(
                          m_effect->m_reflection.techniques[m_technique].passes[m_pass].annotations.size())
                    : 0;
}

const Annotation* Pass::GetAnnotationByIndex(uint32_t index) const
{
    return m_effect
               ? Detail::AnnotationAt(m_effect->m_reflection.techniques[m_technique].passes[m_pass].annotations, index)
               : nullptr;
}

const Annotation* Pass::GetAnnotationByName(const char* name) const
{
    return m_effect
               ? Detail::AnnotationNamed(m_effect->m_reflection.techniques[m_technique].passes[m_pass].annotations, name)
               : nullptr;
}

bool Pass::Apply(uint32_t, Gpu::Context* context)
{
    if (m_effect == nullptr || context == nullptr)
        return false;
    Effect& effect = *m_effect;
    PassPlan& plan = *effect.m_plans[m_technique][m_pass];
    const EffectTechnique& technique = effect.m_reflection.techniques[m_technique];
    const EffectPass& pass = technique.passes[m_pass];
    Gpu::Shader* const* shaders = plan.shaders;

    // Linking once per pass finds programs GL cannot hold (binding points past its limits).
    if (plan.link == 0) {
        Gpu::Result r = Gpu::S_OK;
        if (plan.compute)
            r = effect.m_device->LinkComputeProgram(shaders[5]);
        else if (shaders[0])
            r = effect.m_device->LinkProgram(shaders[0], shaders[1], shaders[2], shaders[3], shaders[4]);
        plan.link = Gpu::Failed(r) ? -1 : 1;
    }
    if (plan.link < 0) {
        ORV_LOG(1, kModule) << "Effect '" << effect.m_reflection.sourceName << "', technique '" << technique.name
                            << "', pass '" << pass.name
                            << "': its program cannot be linked or needs more than GL offers";
        return false;
    }

    for (uint32_t s = 0; s < ShaderStageCount; ++s)
        context->SetShader(kStages[s], shaders[s]);

    auto variable = [&effect](uint32_t index) -> Variable& { return *effect.m_variables[index]; };
    if (pass.setsBlendState) {
        Gpu::BlendState* state = nullptr;
        if (pass.blendState >= 0 && static_cast<size_t>(pass.blendState) < effect.m_variables.size() &&
            !variable(pass.blendState).m_blends.empty())
            state = variable(pass.blendState).m_blends[0];
        context->OMSetBlendState(state, pass.blendFactor, pass.sampleMask);
    }
    if (pass.setsDepthStencilState) {
        Gpu::DepthStencilState* state = nullptr;
        if (pass.depthStencilState >= 0 && static_cast<size_t>(pass.depthStencilState) < effect.m_variables.size() &&
            !variable(pass.depthStencilState).m_depthStencils.empty())
            state = variable(pass.depthStencilState).m_depthStencils[0];
        context->OMSetDepthStencilState(state, pass.stencilRef);
    }
    if (pass.setsRasterizerState) {
        Gpu::RasterizerState* state = nullptr;
        if (pass.rasterizerState >= 0 && static_cast<size_t>(pass.rasterizerState) < effect.m_variables.size() &&
            !variable(pass.rasterizerState).m_rasterizers.empty())
            state = variable(pass.rasterizerState).m_rasterizers[0];
        context->RSSetState(state);
    }

    for (size_t i = 0; i < plan.buffers.size(); ++i)
        plan.resolved[i] = effect.PrepareBuffer(context, plan.buffers[i]);

    bool pixelUavs = false;
    for (const PlanBinding& b : plan.bindings) {
        switch (b.slotClass) {
        case SlotClass::ConstantBuffer: context->SetConstantBuffers(b.stage, b.slot, 1, &plan.resolved[b.index]); break;
        case SlotClass::ShaderResource: {
            const auto& views = variable(b.index).m_views;
            const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(views.size()),
                                                  Gpu::SHADER_RESOURCE_SLOT_COUNT - b.slot);
            if (n > 0)
                context->SetShaderResources(b.stage, b.slot, n, views.data());
            break;
        }
        case SlotClass::Sampler: {
            const auto& samplers = variable(b.index).m_samplers;
            const uint32_t n =
                std::min<uint32_t>(static_cast<uint32_t>(samplers.size()), Gpu::SAMPLER_SLOT_COUNT - b.slot);
            if (n > 0)
                context->SetSamplers(b.stage, b.slot, n, samplers.data());
            break;
        }
        case SlotClass::UnorderedAccess: {
            const auto& uavs = variable(b.index).m_uavs;
            const uint32_t n =
                std::min<uint32_t>(static_cast<uint32_t>(uavs.size()), Gpu::UNORDERED_ACCESS_SLOT_COUNT - b.slot);
            if (n == 0)
                break;
            if (b.stage == Gpu::ShaderStage::Compute) {
                context->CSSetUnorderedAccessViews(b.slot, n, uavs.data(), kKeepCounts);
            } else if (b.stage == Gpu::ShaderStage::Pixel) {
                if (!pixelUavs)
                    std::fill(std::begin(plan.pixelUavs), std::end(plan.pixelUavs), nullptr);
                pixelUavs = true;
                std::copy(uavs.begin(), uavs.begin() + n, plan.pixelUavs + b.slot);
            }
            break;
        }
        }
    }
    if (pixelUavs)
        context->OMSetRenderTargetsAndUnorderedAccessViews(
            Gpu::KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr, nullptr, plan.pixelUavFirst,
            plan.pixelUavEnd - plan.pixelUavFirst, plan.pixelUavs + plan.pixelUavFirst, kKeepCounts);
    return true;
}

} // namespace Orvane::Fx

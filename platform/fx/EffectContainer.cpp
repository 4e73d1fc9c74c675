// The compiled-effect container. Layout, all numbers little-endian:
//
//   header (32 bytes): magic "ORVFXC" 0x1A 0x00, version, header size, body size,
//                      FNV-1a hash of the body, two reserved words (0)
//   body:              the reflection, field by field; strings and arrays carry their
//                      length in front
//
// Loading checks the header, the hash, every length against the bytes left, every enum
// against its range and every index against the table it points into, so truncated,
// corrupt or foreign bytes are refused with a reason and never read out of bounds.
#include "platform/fx/EffectCompiler.h"
#include "platform/fx/EffectReflection.h"

#include <cstring>

namespace Orvane::Fx {

namespace {

constexpr uint8_t kMagic[8] = {'O', 'R', 'V', 'F', 'X', 'C', 0x1A, 0x00};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kMaxTypeDepth = 16;

uint32_t Fnv1a(const uint8_t* data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

// ---- writing -------------------------------------------------------------------------------

class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v)
    {
        uint32_t w = 0;
        std::memcpy(&w, &v, 4);
        U32(w);
    }
    void Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    void Bytes(const std::vector<uint8_t>& b)
    {
        U32(static_cast<uint32_t>(b.size()));
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    }
    void Words(const std::vector<uint32_t>& w)
    {
        U32(static_cast<uint32_t>(w.size()));
        for (uint32_t x : w)
            U32(x);
    }
    std::vector<uint8_t>& Data() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

void Write(Writer& w, const Annotation& a)
{
    w.Str(a.name);
    w.U8(static_cast<uint8_t>(a.type));
    w.U32(a.columns);
    w.Words(a.values);
    w.Str(a.text);
}

void Write(Writer& w, const std::vector<Annotation>& list)
{
    w.U32(static_cast<uint32_t>(list.size()));
    for (const Annotation& a : list)
        Write(w, a);
}

void Write(Writer& w, const TypeDesc& t)
{
    w.U8(static_cast<uint8_t>(t.cls));
    w.U8(static_cast<uint8_t>(t.type));
    w.Str(t.typeName);
    w.U32(t.rows);
    w.U32(t.columns);
    w.U32(t.elements);
    w.U32(t.hlslSize);
    w.U32(t.hlslStride);
    w.U32(t.glSize);
    w.U32(t.glStride);
    w.U32(static_cast<uint32_t>(t.members.size()));
    for (const MemberDesc& m : t.members) {
        w.Str(m.name);
        w.Str(m.semantic);
        Write(w, m.type);
        w.U32(m.hlslOffset);
        w.U32(m.glOffset);
    }
}

void Write(Writer& w, const std::vector<SignatureElement>& list)
{
    w.U32(static_cast<uint32_t>(list.size()));
    for (const SignatureElement& e : list) {
        w.Str(e.semanticName);
        w.U32(e.semanticIndex);
        w.U32(e.location);
        w.U8(static_cast<uint8_t>(e.componentType));
        w.U8(e.componentCount);
        w.Bool(e.perPatch);
    }
}

void Write(Writer& w, const ShaderPayload& p)
{
    w.U8(static_cast<uint8_t>(p.stage));
    w.Str(p.entryPoint);
    w.Str(p.profile);
    w.Str(p.glsl);
    Write(w, p.inputs);
    Write(w, p.outputs);
    w.U32(static_cast<uint32_t>(p.constantBuffers.size()));
    for (const ConstantBufferBinding& b : p.constantBuffers) {
        w.U32(b.slot);
        w.U32(b.glBinding);
        w.U32(b.glSize);
        w.Str(b.glslName);
    }
    w.U32(static_cast<uint32_t>(p.textures.size()));
    for (const TextureBinding& b : p.textures) {
        w.U32(b.glUnit);
        w.U32(b.textureSlot);
        w.I32(b.samplerSlot);
        w.U8(static_cast<uint8_t>(b.dimension));
        w.U8(static_cast<uint8_t>(b.returnType));
        w.Bool(b.comparison);
        w.Str(b.glslName);
    }
    w.U32(static_cast<uint32_t>(p.buffers.size()));
    for (const BufferBinding& b : p.buffers) {
        w.U8(static_cast<uint8_t>(b.slotClass));
        w.U32(b.slot);
        w.U32(b.glBinding);
        w.I32(b.counterGlBinding);
        w.U32(b.stride);
        w.Bool(b.raw);
        w.Str(b.glslName);
        w.Str(b.counterGlslName);
    }
    w.U32(static_cast<uint32_t>(p.images.size()));
    for (const ImageBinding& b : p.images) {
        w.U32(b.slot);
        w.U32(b.glUnit);
        w.U8(static_cast<uint8_t>(b.dimension));
        w.U8(static_cast<uint8_t>(b.componentType));
        w.U32(b.format);
        w.Bool(b.readable);
        w.Str(b.glslName);
    }
    for (uint32_t d = 0; d < 3; ++d)
        w.U32(p.threadGroupSize[d]);
}

// ---- reading -------------------------------------------------------------------------------

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_pos == m_size; }
    const std::string& Problem() const { return m_problem; }
    void Fail(const std::string& problem)
    {
        if (m_ok)
            m_problem = problem;
        m_ok = false;
    }

    uint8_t U8()
    {
        if (!Need(1))
            return 0;
        return m_data[m_pos++];
    }
    bool Bool()
    {
        const uint8_t v = U8();
        if (v > 1)
            Fail("malformed flag");
        return v == 1;
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        const uint32_t v = static_cast<uint32_t>(m_data[m_pos]) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
                           (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) |
                           (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t w = U32();
        float f = 0;
        std::memcpy(&f, &w, 4);
        return f;
    }
    std::string Str()
    {
        const uint32_t n = Count(1);
        if (!Need(n))
            return std::string();
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    std::vector<uint8_t> Bytes()
    {
        const uint32_t n = Count(1);
        if (!Need(n))
            return {};
        std::vector<uint8_t> b(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return b;
    }
    std::vector<uint32_t> Words()
    {
        const uint32_t n = Count(4);
        std::vector<uint32_t> w;
        w.reserve(n);
        for (uint32_t i = 0; i < n && m_ok; ++i)
            w.push_back(U32());
        return w;
    }
    // An element count, refused when even the smallest elements would not fit.
    uint32_t Count(size_t minBytesEach)
    {
        const uint32_t n = U32();
        if (m_ok && minBytesEach > 0 && n > (m_size - m_pos) / minBytesEach) {
            Fail("count beyond the end of the data");
            return 0;
        }
        return m_ok ? n : 0;
    }
    template <typename E>
    E Enum(uint32_t max, const char* what)
    {
        const uint8_t v = U8();
        if (v > max)
            Fail(std::string("malformed ") + what);
        return static_cast<E>(v);
    }

private:
    bool Need(size_t n)
    {
        if (!m_ok)
            return false;
        if (n > m_size - m_pos) {
            Fail("truncated data");
            return false;
        }
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
    std::string m_problem;
};

bool KnownVariableType(uint8_t t)
{
    switch (static_cast<VariableType>(t)) {
    case VariableType::Void:
    case VariableType::Bool:
    case VariableType::Int:
    case VariableType::Float:
    case VariableType::String:
    case VariableType::Texture:
    case VariableType::Texture1D:
    case VariableType::Texture2D:
    case VariableType::Texture3D:
    case VariableType::TextureCube:
    case VariableType::Sampler:
    case VariableType::PixelShader:
    case VariableType::VertexShader:
    case VariableType::UInt:
    case VariableType::GeometryShader:
    case VariableType::Rasterizer:
    case VariableType::DepthStencil:
    case VariableType::Blend:
    case VariableType::Buffer:
    case VariableType::CBuffer:
    case VariableType::Texture1DArray:
    case VariableType::Texture2DArray:
    case VariableType::RenderTargetView:
    case VariableType::DepthStencilView:
    case VariableType::Texture2DMS:
    case VariableType::Texture2DMSArray:
    case VariableType::TextureCubeArray:
    case VariableType::HullShader:
    case VariableType::DomainShader:
    case VariableType::ComputeShader:
    case VariableType::Double:
    case VariableType::RWTexture1D:
    case VariableType::RWTexture1DArray:
    case VariableType::RWTexture2D:
    case VariableType::RWTexture2DArray:
    case VariableType::RWTexture3D:
    case VariableType::RWBuffer:
    case VariableType::ByteAddressBuffer:
    case VariableType::RWByteAddressBuffer:
    case VariableType::StructuredBuffer:
    case VariableType::RWStructuredBuffer:
    case VariableType::AppendStructuredBuffer:
    case VariableType::ConsumeStructuredBuffer:
        return true;
    }
    return false;
}

VariableType ReadVariableType(Reader& r)
{
    const uint8_t t = r.U8();
    if (!KnownVariableType(t))
        r.Fail("malformed variable type");
    return static_cast<VariableType>(t);
}

void Read(Reader& r, Annotation& a)
{
    a.name = r.Str();
    a.type = ReadVariableType(r);
    a.columns = r.U32();
    a.values = r.Words();
    a.text = r.Str();
}

void Read(Reader& r, std::vector<Annotation>& list)
{
    const uint32_t n = r.Count(14);
    list.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i)
        Read(r, list[i]);
}

void Read(Reader& r, TypeDesc& t, uint32_t depth)
{
    if (depth > kMaxTypeDepth) {
        r.Fail("types nested too deeply");
        return;
    }
    t.cls = r.Enum<VariableClass>(5, "variable class");
    t.type = ReadVariableType(r);
    t.typeName = r.Str();
    t.rows = r.U32();
    t.columns = r.U32();
    t.elements = r.U32();
    t.hlslSize = r.U32();
    t.hlslStride = r.U32();
    t.glSize = r.U32();
    t.glStride = r.U32();
    const uint32_t n = r.Count(46);
    t.members.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        MemberDesc& m = t.members[i];
        m.name = r.Str();
        m.semantic = r.Str();
        Read(r, m.type, depth + 1);
        m.hlslOffset = r.U32();
        m.glOffset = r.U32();
        if (r.Ok() && (m.hlslOffset > t.hlslSize || m.type.hlslSize > t.hlslSize - m.hlslOffset))
            r.Fail("struct member beyond its struct");
    }
}

void Read(Reader& r, std::vector<SignatureElement>& list)
{
    const uint32_t n = r.Count(15);
    list.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        SignatureElement& e = list[i];
        e.semanticName = r.Str();
        e.semanticIndex = r.U32();
        e.location = r.U32();
        e.componentType = r.Enum<ComponentType>(3, "component type");
        e.componentCount = r.U8();
        e.perPatch = r.Bool();
        if (e.componentCount < 1 || e.componentCount > 4)
            r.Fail("malformed component count");
    }
}

void Read(Reader& r, ShaderPayload& p)
{
    p.stage = r.Enum<ShaderStage>(ShaderStageCount - 1, "shader stage");
    p.entryPoint = r.Str();
    p.profile = r.Str();
    p.glsl = r.Str();
    Read(r, p.inputs);
    Read(r, p.outputs);
    uint32_t n = r.Count(16);
    p.constantBuffers.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        ConstantBufferBinding& b = p.constantBuffers[i];
        b.slot = r.U32();
        b.glBinding = r.U32();
        b.glSize = r.U32();
        b.glslName = r.Str();
        if (b.slot >= MaxConstantBufferSlots)
            r.Fail("constant-buffer slot out of range");
    }
    n = r.Count(19);
    p.textures.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        TextureBinding& b = p.textures[i];
        b.glUnit = r.U32();
        b.textureSlot = r.U32();
        b.samplerSlot = r.I32();
        b.dimension = r.Enum<ResourceDimension>(10, "resource dimension");
        b.returnType = r.Enum<ComponentType>(3, "component type");
        b.comparison = r.Bool();
        b.glslName = r.Str();
        if (b.textureSlot >= MaxShaderResourceSlots || b.samplerSlot < -1 ||
            b.samplerSlot >= static_cast<int32_t>(MaxSamplerSlots) || b.glUnit >= MaxTextureUnits)
            r.Fail("texture slot out of range");
    }
    n = r.Count(26);
    p.buffers.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        BufferBinding& b = p.buffers[i];
        b.slotClass = r.Enum<SlotClass>(3, "slot class");
        b.slot = r.U32();
        b.glBinding = r.U32();
        b.counterGlBinding = r.I32();
        b.stride = r.U32();
        b.raw = r.Bool();
        b.glslName = r.Str();
        b.counterGlslName = r.Str();
        const uint32_t max = b.slotClass == SlotClass::UnorderedAccess ? MaxUnorderedAccessSlots : MaxShaderResourceSlots;
        if ((b.slotClass != SlotClass::ShaderResource && b.slotClass != SlotClass::UnorderedAccess) || b.slot >= max ||
            b.counterGlBinding < -1)
            r.Fail("buffer slot out of range");
    }
    n = r.Count(19);
    p.images.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        ImageBinding& b = p.images[i];
        b.slot = r.U32();
        b.glUnit = r.U32();
        b.dimension = r.Enum<ResourceDimension>(10, "resource dimension");
        b.componentType = r.Enum<ComponentType>(3, "component type");
        b.format = r.U32();
        b.readable = r.Bool();
        b.glslName = r.Str();
        if (b.slot >= MaxUnorderedAccessSlots)
            r.Fail("image slot out of range");
    }
    for (uint32_t d = 0; d < 3; ++d)
        p.threadGroupSize[d] = r.U32();
}

bool InRange(int32_t index, size_t count) { return index >= -1 && index < static_cast<int64_t>(count); }

// Cross references and layout bounds, after everything is read.
std::string Validate(const EffectReflection& e)
{
    for (const EffectVariable& v : e.variables) {
        if (!InRange(v.constantBuffer, e.constantBuffers.size()) || !InRange(v.shader, e.shaders.size()))
            return "variable '" + v.name + "' points outside the effect";
        if (v.constantBuffer >= 0) {
            const ConstantBufferDesc& cb = e.constantBuffers[v.constantBuffer];
            if (v.hlslOffset > cb.hlslSize || v.type.hlslSize > cb.hlslSize - v.hlslOffset ||
                v.glOffset > cb.glSize || v.type.glSize > cb.glSize - v.glOffset)
                return "variable '" + v.name + "' lies outside its constant buffer";
            if (!v.defaultValue.empty() && v.defaultValue.size() != v.type.hlslSize)
                return "initial value of '" + v.name + "' has the wrong size";
        }
        size_t states = 0;
        switch (v.type.type) {
        case VariableType::Sampler: states = e.samplers.size(); break;
        case VariableType::Blend: states = e.blends.size(); break;
        case VariableType::DepthStencil: states = e.depthStencils.size(); break;
        case VariableType::Rasterizer: states = e.rasterizers.size(); break;
        default: break;
        }
        if (!InRange(v.stateBlock, states))
            return "state of '" + v.name + "' points outside the effect";
    }
    for (const ConstantBufferDesc& cb : e.constantBuffers) {
        if (cb.defaults.size() != cb.hlslSize)
            return "defaults of '" + cb.name + "' have the wrong size";
        for (uint32_t v : cb.variables)
            if (v >= e.variables.size())
                return "constant buffer '" + cb.name + "' points outside the effect";
        for (const CopyRun& run : cb.copyRuns)
            if (run.hlslOffset > cb.hlslSize || run.size > cb.hlslSize - run.hlslOffset || run.glOffset > cb.glSize ||
                run.size > cb.glSize - run.glOffset)
                return "copy run of '" + cb.name + "' lies outside the buffer";
    }
    for (const EffectShader& s : e.shaders) {
        for (const ShaderResourceUse& u : s.resources) {
            const size_t limit = u.slotClass == SlotClass::ConstantBuffer ? e.constantBuffers.size() : e.variables.size();
            const uint32_t slots = u.slotClass == SlotClass::ConstantBuffer    ? MaxConstantBufferSlots
                                   : u.slotClass == SlotClass::Sampler         ? MaxSamplerSlots
                                   : u.slotClass == SlotClass::UnorderedAccess ? MaxUnorderedAccessSlots
                                                                               : MaxShaderResourceSlots;
            if (u.index >= limit || u.slot >= slots)
                return "resource of '" + s.payload.entryPoint + "' points outside the effect";
        }
    }
    for (const EffectTechnique& t : e.techniques) {
        for (const EffectPass& p : t.passes) {
            for (uint32_t stage = 0; stage < ShaderStageCount; ++stage) {
                if (!InRange(p.shaders[stage], e.shaders.size()))
                    return "pass '" + p.name + "' points outside the effect";
                if (p.shaders[stage] >= 0 && static_cast<uint32_t>(e.shaders[p.shaders[stage]].payload.stage) != stage)
                    return "pass '" + p.name + "' names a shader of another stage";
            }
            const struct {
                int32_t index;
                VariableType type;
            } states[] = {{p.blendState, VariableType::Blend},
                          {p.depthStencilState, VariableType::DepthStencil},
                          {p.rasterizerState, VariableType::Rasterizer}};
            for (const auto& st : states)
                if (!InRange(st.index, e.variables.size()) || (st.index >= 0 && e.variables[st.index].type.type != st.type))
                    return "state of pass '" + p.name + "' points outside the effect";
            std::vector<SignatureElement> signature;
            if (!p.inputSignature.empty() &&
                !DecodeInputSignature(p.inputSignature.data(), p.inputSignature.size(), signature))
                return "input signature of pass '" + p.name + "' is malformed";
        }
    }
    return std::string();
}

} // namespace

std::vector<uint8_t> SaveEffect(const EffectReflection& e)
{
    Writer w;
    w.Str(e.sourceName);
    w.U32(static_cast<uint32_t>(e.variables.size()));
    for (const EffectVariable& v : e.variables) {
        w.Str(v.name);
        w.Str(v.semantic);
        Write(w, v.type);
        Write(w, v.annotations);
        w.U32(v.flags);
        w.I32(v.explicitBindPoint);
        w.I32(v.constantBuffer);
        w.U32(v.hlslOffset);
        w.U32(v.glOffset);
        w.Bytes(v.defaultValue);
        w.I32(v.stateBlock);
        w.I32(v.shader);
        w.U32(v.structuredStride);
    }
    w.U32(static_cast<uint32_t>(e.constantBuffers.size()));
    for (const ConstantBufferDesc& cb : e.constantBuffers) {
        w.Str(cb.name);
        w.U32(cb.hlslSize);
        w.U32(cb.glSize);
        w.I32(cb.explicitBindPoint);
        w.Words(cb.variables);
        w.U32(static_cast<uint32_t>(cb.copyRuns.size()));
        for (const CopyRun& r : cb.copyRuns) {
            w.U32(r.hlslOffset);
            w.U32(r.glOffset);
            w.U32(r.size);
        }
        w.Bytes(cb.defaults);
    }
    w.U32(static_cast<uint32_t>(e.samplers.size()));
    for (const SamplerDesc& s : e.samplers) {
        w.U32(s.filter);
        w.U32(s.addressU);
        w.U32(s.addressV);
        w.U32(s.addressW);
        w.F32(s.mipLodBias);
        w.U32(s.maxAnisotropy);
        w.U32(s.comparisonFunc);
        for (float c : s.borderColor)
            w.F32(c);
        w.F32(s.minLod);
        w.F32(s.maxLod);
    }
    w.U32(static_cast<uint32_t>(e.blends.size()));
    for (const BlendDesc& b : e.blends) {
        w.Bool(b.alphaToCoverageEnable);
        w.Bool(b.independentBlendEnable);
        for (const RenderTargetBlendDesc& rt : b.renderTarget) {
            w.Bool(rt.blendEnable);
            w.U32(rt.srcBlend);
            w.U32(rt.destBlend);
            w.U32(rt.blendOp);
            w.U32(rt.srcBlendAlpha);
            w.U32(rt.destBlendAlpha);
            w.U32(rt.blendOpAlpha);
            w.U8(rt.renderTargetWriteMask);
        }
    }
    w.U32(static_cast<uint32_t>(e.depthStencils.size()));
    for (const DepthStencilDesc& d : e.depthStencils) {
        w.Bool(d.depthEnable);
        w.U32(d.depthWriteMask);
        w.U32(d.depthFunc);
        w.Bool(d.stencilEnable);
        w.U8(d.stencilReadMask);
        w.U8(d.stencilWriteMask);
        for (const DepthStencilOpDesc* op : {&d.frontFace, &d.backFace}) {
            w.U32(op->stencilFailOp);
            w.U32(op->stencilDepthFailOp);
            w.U32(op->stencilPassOp);
            w.U32(op->stencilFunc);
        }
    }
    w.U32(static_cast<uint32_t>(e.rasterizers.size()));
    for (const RasterizerDesc& r : e.rasterizers) {
        w.U32(r.fillMode);
        w.U32(r.cullMode);
        w.Bool(r.frontCounterClockwise);
        w.I32(r.depthBias);
        w.F32(r.depthBiasClamp);
        w.F32(r.slopeScaledDepthBias);
        w.Bool(r.depthClipEnable);
        w.Bool(r.scissorEnable);
        w.Bool(r.multisampleEnable);
        w.Bool(r.antialiasedLineEnable);
    }
    w.U32(static_cast<uint32_t>(e.shaders.size()));
    for (const EffectShader& s : e.shaders) {
        Write(w, s.payload);
        w.Words(s.spirv);
        w.U32(static_cast<uint32_t>(s.resources.size()));
        for (const ShaderResourceUse& u : s.resources) {
            w.U8(static_cast<uint8_t>(u.slotClass));
            w.U32(u.slot);
            w.U32(u.index);
        }
    }
    w.U32(static_cast<uint32_t>(e.techniques.size()));
    for (const EffectTechnique& t : e.techniques) {
        w.Str(t.name);
        Write(w, t.annotations);
        w.U32(static_cast<uint32_t>(t.passes.size()));
        for (const EffectPass& p : t.passes) {
            w.Str(p.name);
            Write(w, p.annotations);
            for (int32_t s : p.shaders)
                w.I32(s);
            w.Bool(p.setsBlendState);
            w.I32(p.blendState);
            for (float f : p.blendFactor)
                w.F32(f);
            w.U32(p.sampleMask);
            w.Bool(p.setsDepthStencilState);
            w.I32(p.depthStencilState);
            w.U32(p.stencilRef);
            w.Bool(p.setsRasterizerState);
            w.I32(p.rasterizerState);
            w.Bytes(p.inputSignature);
        }
    }

    std::vector<uint8_t>& body = w.Data();
    Writer header;
    for (uint8_t b : kMagic)
        header.U8(b);
    header.U32(kVersion);
    header.U32(kHeaderSize);
    header.U32(static_cast<uint32_t>(body.size()));
    header.U32(Fnv1a(body.data(), body.size()));
    header.U32(0);
    header.U32(0);
    std::vector<uint8_t> out = std::move(header.Data());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool LoadEffect(const void* data, size_t size, EffectReflection& effect, std::string& error)
{
    effect = EffectReflection{};
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size == 0) {
        error = "no compiled effect data";
        return false;
    }
    if (size >= 4 && std::memcmp(bytes, "DXBC", 4) == 0) {
        error = "compiled effect for Direct3D (DXBC) cannot be used; compile the effect from its source";
        return false;
    }
    if (size < kHeaderSize || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        error = "not a compiled effect";
        return false;
    }
    Reader h(bytes + sizeof(kMagic), kHeaderSize - sizeof(kMagic));
    const uint32_t version = h.U32();
    const uint32_t headerSize = h.U32();
    const uint32_t bodySize = h.U32();
    const uint32_t hash = h.U32();
    if (version != kVersion) {
        error = "compiled effect of version " + std::to_string(version) + " cannot be used (expected " +
                std::to_string(kVersion) + "); compile the effect again";
        return false;
    }
    if (headerSize != kHeaderSize || bodySize != size - kHeaderSize) {
        error = "compiled effect is truncated or has trailing bytes";
        return false;
    }
    if (Fnv1a(bytes + kHeaderSize, bodySize) != hash) {
        error = "compiled effect is corrupt (hash mismatch)";
        return false;
    }

    Reader r(bytes + kHeaderSize, bodySize);
    EffectReflection& e = effect;
    e.sourceName = r.Str();
    uint32_t n = r.Count(80);
    e.variables.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        EffectVariable& v = e.variables[i];
        v.name = r.Str();
        v.semantic = r.Str();
        Read(r, v.type, 0);
        Read(r, v.annotations);
        v.flags = r.U32();
        v.explicitBindPoint = r.I32();
        v.constantBuffer = r.I32();
        v.hlslOffset = r.U32();
        v.glOffset = r.U32();
        v.defaultValue = r.Bytes();
        v.stateBlock = r.I32();
        v.shader = r.I32();
        v.structuredStride = r.U32();
    }
    n = r.Count(24);
    e.constantBuffers.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        ConstantBufferDesc& cb = e.constantBuffers[i];
        cb.name = r.Str();
        cb.hlslSize = r.U32();
        cb.glSize = r.U32();
        cb.explicitBindPoint = r.I32();
        cb.variables = r.Words();
        const uint32_t runs = r.Count(12);
        cb.copyRuns.resize(runs);
        for (uint32_t k = 0; k < runs && r.Ok(); ++k)
            cb.copyRuns[k] = {r.U32(), r.U32(), r.U32()};
        cb.defaults = r.Bytes();
    }
    n = r.Count(52);
    e.samplers.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        SamplerDesc& s = e.samplers[i];
        s.filter = r.U32();
        s.addressU = r.U32();
        s.addressV = r.U32();
        s.addressW = r.U32();
        s.mipLodBias = r.F32();
        s.maxAnisotropy = r.U32();
        s.comparisonFunc = r.U32();
        for (float& c : s.borderColor)
            c = r.F32();
        s.minLod = r.F32();
        s.maxLod = r.F32();
    }
    n = r.Count(2 + 8 * 26);
    e.blends.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        BlendDesc& b = e.blends[i];
        b.alphaToCoverageEnable = r.Bool();
        b.independentBlendEnable = r.Bool();
        for (RenderTargetBlendDesc& rt : b.renderTarget) {
            rt.blendEnable = r.Bool();
            rt.srcBlend = r.U32();
            rt.destBlend = r.U32();
            rt.blendOp = r.U32();
            rt.srcBlendAlpha = r.U32();
            rt.destBlendAlpha = r.U32();
            rt.blendOpAlpha = r.U32();
            rt.renderTargetWriteMask = r.U8();
        }
    }
    n = r.Count(44);
    e.depthStencils.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        DepthStencilDesc& d = e.depthStencils[i];
        d.depthEnable = r.Bool();
        d.depthWriteMask = r.U32();
        d.depthFunc = r.U32();
        d.stencilEnable = r.Bool();
        d.stencilReadMask = r.U8();
        d.stencilWriteMask = r.U8();
        for (DepthStencilOpDesc* op : {&d.frontFace, &d.backFace}) {
            op->stencilFailOp = r.U32();
            op->stencilDepthFailOp = r.U32();
            op->stencilPassOp = r.U32();
            op->stencilFunc = r.U32();
        }
    }
    n = r.Count(25);
    e.rasterizers.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        RasterizerDesc& d = e.rasterizers[i];
        d.fillMode = r.U32();
        d.cullMode = r.U32();
        d.frontCounterClockwise = r.Bool();
        d.depthBias = r.I32();
        d.depthBiasClamp = r.F32();
        d.slopeScaledDepthBias = r.F32();
        d.depthClipEnable = r.Bool();
        d.scissorEnable = r.Bool();
        d.multisampleEnable = r.Bool();
        d.antialiasedLineEnable = r.Bool();
    }
    n = r.Count(57);
    e.shaders.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        EffectShader& s = e.shaders[i];
        Read(r, s.payload);
        s.spirv = r.Words();
        const uint32_t uses = r.Count(9);
        s.resources.resize(uses);
        for (uint32_t k = 0; k < uses && r.Ok(); ++k) {
            s.resources[k].slotClass = r.Enum<SlotClass>(3, "slot class");
            s.resources[k].slot = r.U32();
            s.resources[k].index = r.U32();
        }
    }
    n = r.Count(12);
    e.techniques.resize(n);
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        EffectTechnique& t = e.techniques[i];
        t.name = r.Str();
        Read(r, t.annotations);
        const uint32_t passes = r.Count(75);
        t.passes.resize(passes);
        for (uint32_t k = 0; k < passes && r.Ok(); ++k) {
            EffectPass& p = t.passes[k];
            p.name = r.Str();
            Read(r, p.annotations);
            for (int32_t& s : p.shaders)
                s = r.I32();
            p.setsBlendState = r.Bool();
            p.blendState = r.I32();
            for (float& f : p.blendFactor)
                f = r.F32();
            p.sampleMask = r.U32();
            p.setsDepthStencilState = r.Bool();
            p.depthStencilState = r.I32();
            p.stencilRef = r.U32();
            p.setsRasterizerState = r.Bool();
            p.rasterizerState = r.I32();
            p.inputSignature = r.Bytes();
        }
    }
    if (r.Ok() && !r.AtEnd())
        r.Fail("trailing bytes after the effect");
    std::string problem = r.Ok() ? Validate(e) : r.Problem();
    if (!problem.empty()) {
        effect = EffectReflection{};
        error = "compiled effect is corrupt: " + problem;
        return false;
    }
    return true;
}

} // namespace Orvane::Fx

// Effect compilation: preprocess, parse the effect syntax, compile each (stage, entry) with
// glslang, read variables and layouts from the SPIR-V, adjust the modules (GL constant-buffer
// layout, std430 check of structured buffers, formats of write-only images, locations of
// stage interfaces, tessellation modes), write GLSL with SPIRV-Cross and assign slots and GL
// bindings, then store everything in the container.
#include "platform/fx/EffectCompiler.h"

#include "platform/fx/BufferLayout.h"
#include "platform/fx/EffectParser.h"
#include "platform/fx/EffectReflection.h"
#include "platform/fx/HlslFrontEnd.h"
#include "platform/fx/SpirvModule.h"

#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <set>

namespace Orvane::Fx {

namespace {

using namespace Detail;

constexpr uint32_t kMaxInterfaceLocations = 32;

bool IsNumeric(const ParsedType& t) { return t.cls != VariableClass::Object; }

bool IsStructured(VariableType t)
{
    return t == VariableType::StructuredBuffer || t == VariableType::RWStructuredBuffer ||
           t == VariableType::AppendStructuredBuffer || t == VariableType::ConsumeStructuredBuffer;
}

bool IsUnorderedAccess(VariableType t)
{
    switch (t) {
    case VariableType::RWTexture1D:
    case VariableType::RWTexture1DArray:
    case VariableType::RWTexture2D:
    case VariableType::RWTexture2DArray:
    case VariableType::RWTexture3D:
    case VariableType::RWBuffer:
    case VariableType::RWByteAddressBuffer:
    case VariableType::RWStructuredBuffer:
    case VariableType::AppendStructuredBuffer:
    case VariableType::ConsumeStructuredBuffer:
        return true;
    default:
        return false;
    }
}

bool IsShaderResource(VariableType t)
{
    switch (t) {
    case VariableType::Texture:
    case VariableType::Texture1D:
    case VariableType::Texture1DArray:
    case VariableType::Texture2D:
    case VariableType::Texture2DArray:
    case VariableType::Texture2DMS:
    case VariableType::Texture2DMSArray:
    case VariableType::Texture3D:
    case VariableType::TextureCube:
    case VariableType::TextureCubeArray:
    case VariableType::Buffer:
    case VariableType::ByteAddressBuffer:
    case VariableType::StructuredBuffer:
        return true;
    default:
        return false;
    }
}

// GL identifiers: letters, digits and single underscores.
std::string Sanitize(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const char d = ok ? c : '_';
        if (d == '_' && !out.empty() && out.back() == '_')
            continue;
        out += d;
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    while (!out.empty() && out.front() == '_')
        out.erase(out.begin());
    return out.empty() ? "x" : out;
}

uint32_t DxgiFormat(uint32_t spirvFormat)
{
    static const uint32_t table[] = {
        0,  // Unknown
        2,  // Rgba32f
        10, // Rgba16f
        41, // R32f
        28, // Rgba8
        31, // Rgba8Snorm
        16, // Rg32f
        34, // Rg16f
        26, // R11fG11fB10f
        54, // R16f
        11, // Rgba16
        24, // Rgb10A2
        35, // Rg16
        49, // Rg8
        56, // R16
        61, // R8
        13, // Rgba16Snorm
        37, // Rg16Snorm
        51, // Rg8Snorm
        58, // R16Snorm
        63, // R8Snorm
        4,  // Rgba32i
        14, // Rgba16i
        32, // Rgba8i
        43, // R32i
        18, // Rg32i
        38, // Rg16i
        52, // Rg8i
        59, // R16i
        64, // R8i
        3,  // Rgba32ui
        12, // Rgba16ui
        30, // Rgba8ui
        42, // R32ui
        25, // Rgb10a2ui
        17, // Rg32ui
        36, // Rg16ui
        50, // Rg8ui
        57, // R16ui
        62, // R8ui
    };
    return spirvFormat < sizeof(table) / sizeof(table[0]) ? table[spirvFormat] : 0;
}

ResourceDimension Dimension(uint32_t dim, bool arrayed, bool multisampled)
{
    switch (dim) {
    case 0: return arrayed ? ResourceDimension::Texture1DArray : ResourceDimension::Texture1D;
    case 1:
        if (multisampled)
            return arrayed ? ResourceDimension::Texture2DMSArray : ResourceDimension::Texture2DMS;
        return arrayed ? ResourceDimension::Texture2DArray : ResourceDimension::Texture2D;
    case 2: return ResourceDimension::Texture3D;
    case 3: return arrayed ? ResourceDimension::TextureCubeArray : ResourceDimension::TextureCube;
    case 5: return ResourceDimension::Buffer;
    default: return ResourceDimension::Unknown;
    }
}

ComponentType ScalarComponent(const SpirvModule& m, uint32_t type)
{
    const SpirvModule::Instruction* t = m.Definition(type);
    if (!t)
        return ComponentType::Unknown;
    if (t->opcode == SpvOp::TypeFloat)
        return ComponentType::Float32;
    if (t->opcode == SpvOp::TypeInt)
        return m.Operand(*t, 2) ? ComponentType::SInt32 : ComponentType::UInt32;
    return ComponentType::Unknown;
}

void SplitSemantic(const std::string& semantic, std::string& name, uint32_t& index)
{
    size_t digits = semantic.size();
    while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9')
        --digits;
    name = semantic.substr(0, digits);
    index = digits < semantic.size() ? static_cast<uint32_t>(std::strtoul(semantic.c_str() + digits, nullptr, 10)) : 0;
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

// One interface variable of a stage (non-built-in input or output with a semantic).
struct InterfaceVariable {
    uint32_t variable = 0;
    bool output = false;
    bool perPatch = false;
    std::string semanticName;
    uint32_t semanticIndex = 0;
    uint32_t locations = 1;
    ComponentType component = ComponentType::Float32;
    uint32_t components = 4;
    uint32_t location = 0;
    uint32_t locationWord = 0;
    uint32_t widenTo = 0; // inputs narrower than the output they meet: components to declare
};

struct ShaderInstance {
    ShaderRef ref;
    std::vector<uint32_t> tessModes;
    std::string key;
    SpirvModule module;
    EffectShader result;
    std::vector<InterfaceVariable> interface;
    std::map<uint32_t, bool> imageReadable;
};

// Scratch state of one SPIRV-Cross run; destroys its context on every path.
class CrossContext {
public:
    CrossContext() { spvc_context_create(&m_context); }
    ~CrossContext()
    {
        if (m_context)
            spvc_context_destroy(m_context);
    }
    CrossContext(const CrossContext&) = delete;
    CrossContext& operator=(const CrossContext&) = delete;
    spvc_context Get() const { return m_context; }
    std::string& LastError() { return m_error; }

private:
    spvc_context m_context = nullptr;
    std::string m_error;
};

class EffectBuilder {
public:
    EffectBuilder(const std::string& name, std::string& errors) : m_name(name), m_errors(errors) {}

    bool Run(std::string_view text)
    {
        if (!ParseEffect(m_name, text, m_parsed, m_errors))
            return false;
        m_effect.sourceName = m_name;
        if (!CollectShaders())
            return false;
        if (!BuildVariables())
            return false;
        for (ShaderInstance& s : m_shaders)
            if (!PrepareModule(s))
                return false;
        if (!AssignLocations())
            return false;
        for (ShaderInstance& s : m_shaders)
            if (!Emit(s))
                return false;
        BuildTechniques();
        for (ShaderInstance& s : m_shaders)
            m_effect.shaders.push_back(std::move(s.result));
        return true;
    }

    const EffectReflection& Effect() const { return m_effect; }

private:
    bool Fail(const SourceLocation& at, const std::string& message)
    {
        m_errors += m_parsed.Where(at) + ": error: " + message + "\n";
        return false;
    }
    bool Fail(const std::string& message)
    {
        m_errors += m_name + ": error: " + message + "\n";
        return false;
    }

    // ---- shaders ----------------------------------------------------------------------

    const ShaderRef* Resolve(const ShaderRef& ref) const
    {
        if (ref.kind == ShaderRef::Kind::Compile)
            return &ref;
        if (ref.kind == ShaderRef::Kind::Variable) {
            const int32_t v = m_parsed.FindVariable(ref.variable);
            if (v >= 0 && m_parsed.variables[v].shader.kind == ShaderRef::Kind::Compile)
                return &m_parsed.variables[v].shader;
        }
        return nullptr;
    }

    int32_t GetOrAdd(const ShaderRef& ref, const std::vector<uint32_t>& tessModes)
    {
        std::string key = std::to_string(static_cast<int>(ref.stage)) + '\x1f' + ref.profile + '\x1f' + ref.entry;
        for (const std::string& a : ref.args)
            key += '\x1f' + a;
        for (uint32_t m : tessModes)
            key += "\x1fm" + std::to_string(m);
        for (size_t i = 0; i < m_shaders.size(); ++i)
            if (m_shaders[i].key == key)
                return static_cast<int32_t>(i);
        ShaderInstance s;
        s.ref = ref;
        s.tessModes = tessModes;
        s.key = key;
        m_shaders.push_back(std::move(s));
        return static_cast<int32_t>(m_shaders.size() - 1);
    }

    bool CollectShaders()
    {
        m_passShaders.resize(m_parsed.techniques.size());
        for (size_t t = 0; t < m_parsed.techniques.size(); ++t) {
            const ParsedTechnique& tech = m_parsed.techniques[t];
            m_passShaders[t].resize(tech.passes.size());
            for (size_t p = 0; p < tech.passes.size(); ++p) {
                m_passShaders[t][p].fill(-1);
                for (uint32_t s = 0; s < ShaderStageCount; ++s) {
                    const ShaderRef* ref = Resolve(tech.passes[p].shaders[s]);
                    if (ref && ref->stage != ShaderStage::Domain)
                        m_passShaders[t][p][s] = GetOrAdd(*ref, {});
                }
            }
        }
        for (const ParsedVariable& v : m_parsed.variables)
            if (v.shader.kind == ShaderRef::Kind::Compile && v.shader.stage != ShaderStage::Domain)
                GetOrAdd(v.shader, {});
        size_t compiled = 0;
        if (!CompilePending(compiled))
            return false;
        // Domain shaders take spacing, vertex order and point mode from the pass's hull shader.
        for (size_t t = 0; t < m_parsed.techniques.size(); ++t) {
            for (size_t p = 0; p < m_parsed.techniques[t].passes.size(); ++p) {
                const ShaderRef* ref = Resolve(m_parsed.techniques[t].passes[p].shaders[static_cast<int>(ShaderStage::Domain)]);
                if (!ref)
                    continue;
                const int32_t hull = m_passShaders[t][p][static_cast<int>(ShaderStage::Hull)];
                m_passShaders[t][p][static_cast<int>(ShaderStage::Domain)] =
                    GetOrAdd(*ref, hull >= 0 ? TessellationModes(m_shaders[hull].module) : std::vector<uint32_t>{});
            }
        }
        for (const ParsedVariable& v : m_parsed.variables)
            if (v.shader.kind == ShaderRef::Kind::Compile && v.shader.stage == ShaderStage::Domain)
                GetOrAdd(v.shader, {});
        return CompilePending(compiled);
    }

    static std::vector<uint32_t> TessellationModes(const SpirvModule& m)
    {
        std::vector<uint32_t> modes;
        for (const SpirvModule::Instruction& ins : m.Instructions()) {
            if (ins.opcode != SpvOp::ExecutionMode)
                continue;
            const uint32_t mode = m.Operand(ins, 1);
            if ((mode >= 1 && mode <= 5) || mode == 10) // spacing, vertex order, point mode
                modes.push_back(mode);
        }
        std::sort(modes.begin(), modes.end());
        return modes;
    }

    bool CompilePending(size_t& compiled)
    {
        for (; compiled < m_shaders.size(); ++compiled)
            if (!Compile(m_shaders[compiled], compiled))
                return false;
        return true;
    }

    bool Compile(ShaderInstance& s, size_t index)
    {
        const ParsedFunction* f = m_parsed.FindFunction(s.ref.entry);
        if (f == nullptr || !f->hasBody)
            return Fail(s.ref.location, "entry function '" + s.ref.entry + "' not found");
        std::string text = m_parsed.hlsl;
        std::string entry = s.ref.entry;
        size_t uniforms = 0;
        for (const ParsedParameter& p : f->parameters)
            uniforms += p.isUniform ? 1 : 0;
        if (uniforms != s.ref.args.size())
            return Fail(s.ref.location, "CompileShader gives " + std::to_string(s.ref.args.size()) +
                                            " argument(s); '" + s.ref.entry + "' has " + std::to_string(uniforms) +
                                            " uniform parameter(s)");
        if (uniforms > 0) {
            // A wrapper entry whose arguments fill the entry's uniform parameters.
            entry = "orvEntry" + std::to_string(index);
            std::string params, call;
            size_t arg = 0;
            for (const ParsedParameter& p : f->parameters) {
                if (!call.empty())
                    call += ", ";
                if (p.isUniform) {
                    call += "(" + s.ref.args[arg++] + ")";
                    continue;
                }
                if (!params.empty())
                    params += ", ";
                params += p.text;
                call += p.name;
            }
            text += "\n#line 1 \"" + m_name + " (entry wrappers)\"\n" + f->attributes + "\n" + f->returnType + " " +
                    entry + "(" + params + ")" + (f->semantic.empty() ? "" : " : " + f->semantic) + "\n{\n    " +
                    (f->returnType == "void" ? "" : "return ") + s.ref.entry + "(" + call + ");\n}\n";
        }
        std::vector<uint32_t> spirv;
        std::string messages;
        if (!CompileHlslToSpirv(m_name, text, s.ref.stage, entry, spirv, messages)) {
            m_errors += messages;
            return Fail(s.ref.location, "compiling '" + s.ref.entry + "' (" + s.ref.profile + ") failed");
        }
        std::string error;
        if (!s.module.Parse(spirv, error))
            return Fail(s.ref.location, error);
        s.result.payload.stage = s.ref.stage;
        s.result.payload.entryPoint = s.ref.entry;
        s.result.payload.profile = s.ref.profile;
        return true;
    }

    // ---- variables and constant buffers --------------------------------------------------

    struct BlockInfo {
        uint32_t variable = 0;
        uint32_t type = 0;
    };

    static std::map<std::string, BlockInfo> UniformBlocks(const SpirvModule& m)
    {
        std::map<std::string, BlockInfo> blocks;
        for (uint32_t v : m.GlobalVariables()) {
            if (m.VariableStorage(v) != SpvStorage::Uniform)
                continue;
            const uint32_t type = m.VariableType(v);
            if (m.Decoration(type, SpvDecoration::Block))
                blocks[m.Name(type)] = {v, type};
        }
        return blocks;
    }

    static std::map<std::string, BlockInfo> BufferBlocks(const SpirvModule& m)
    {
        std::map<std::string, BlockInfo> blocks;
        for (uint32_t v : m.GlobalVariables()) {
            const uint32_t storage = m.VariableStorage(v);
            const uint32_t type = m.VariableType(v);
            if ((storage == SpvStorage::Uniform && m.Decoration(type, SpvDecoration::BufferBlock)) ||
                (storage == SpvStorage::StorageBuffer && m.Decoration(type, SpvDecoration::Block)))
                blocks[m.Name(v)] = {v, type};
        }
        return blocks;
    }

    // Parsed variable indices of a constant buffer ("$Global": the loose numeric globals).
    std::vector<uint32_t> CBufferVariables(const std::string& blockName) const
    {
        if (blockName == "$Global") {
            std::vector<uint32_t> loose;
            for (uint32_t i = 0; i < m_parsed.variables.size(); ++i)
                if (m_parsed.variables[i].cbuffer < 0 && IsNumeric(m_parsed.variables[i].type))
                    loose.push_back(i);
            return loose;
        }
        for (const ParsedCBuffer& cb : m_parsed.cbuffers)
            if (cb.name == blockName)
                return cb.variables;
        return {};
    }

    // Matches the block's members to parsed variables by name and answers explicit offsets.
    bool MatchMembers(const SpirvModule& m, const std::string& blockName, uint32_t type,
                      std::vector<int32_t>& parsedIndex, std::vector<int32_t>& explicitOffsets)
    {
        const std::vector<uint32_t> vars = CBufferVariables(blockName);
        const SpirvModule::Instruction* t = m.Definition(type);
        const uint32_t members = t ? t->wordCount - 2 : 0;
        parsedIndex.assign(members, -1);
        explicitOffsets.assign(members, -1);
        for (uint32_t i = 0; i < members; ++i) {
            const std::string& name = m.MemberName(type, i);
            for (uint32_t v : vars) {
                if (m_parsed.variables[v].name == name) {
                    parsedIndex[i] = static_cast<int32_t>(v);
                    explicitOffsets[i] = m_parsed.variables[v].packOffset;
                }
            }
            if (parsedIndex[i] < 0)
                return Fail("constant buffer '" + blockName + "' holds '" + name + "', which the effect does not declare");
        }
        return true;
    }

    TypeDesc MakeType(const ParsedType& p, const LayoutNode* node) const
    {
        TypeDesc t;
        t.cls = p.cls;
        t.type = p.type;
        t.typeName = p.name;
        t.rows = p.rows;
        t.columns = p.columns;
        uint32_t elements = 1;
        for (uint32_t d : p.arrayDims)
            elements *= d;
        t.elements = p.arrayDims.empty() ? 0 : elements;
        if (p.cls == VariableClass::Object) {
            t.rows = t.columns = 0;
            return t;
        }
        if (p.cls == VariableClass::Struct) {
            t.rows = t.columns = 0;
            t.type = VariableType::Void;
        }
        if (node == nullptr)
            return t;
        t.hlslSize = node->hlslSize;
        t.glSize = node->glSize;
        t.hlslStride = node->kind == LayoutNode::Kind::Array ? node->hlslStride : 0;
        t.glStride = node->kind == LayoutNode::Kind::Array ? node->glStride : 0;
        const LayoutNode* e = node;
        while (e->kind == LayoutNode::Kind::Array)
            e = &e->children[0];
        if (e->kind == LayoutNode::Kind::Matrix)
            t.cls = e->HlslRowMajor() ? VariableClass::MatrixRows : VariableClass::MatrixColumns;
        if (e->kind == LayoutNode::Kind::Struct && p.structIndex >= 0) {
            const ParsedStruct& ps = m_parsed.structs[p.structIndex];
            for (size_t i = 0; i < ps.members.size() && i < e->children.size(); ++i) {
                MemberDesc md;
                md.name = ps.members[i].name;
                md.semantic = ps.members[i].semantic;
                md.type = MakeType(ps.members[i].type, &e->children[i]);
                md.hlslOffset = e->hlslOffsets[i];
                md.glOffset = e->glOffsets[i];
                t.members.push_back(std::move(md));
            }
        }
        return t;
    }

    static uint32_t CountComponents(const LayoutNode& n)
    {
        switch (n.kind) {
        case LayoutNode::Kind::Scalar: return 1;
        case LayoutNode::Kind::Vector: return n.vectorSize;
        case LayoutNode::Kind::Matrix: return n.vectorSize * n.spvColumns;
        case LayoutNode::Kind::Array: return n.count * CountComponents(n.children[0]);
        case LayoutNode::Kind::Struct: {
            uint32_t c = 0;
            for (const LayoutNode& child : n.children)
                c += CountComponents(child);
            return c;
        }
        }
        return 0;
    }

    static uint32_t Word(VariableType base, double v)
    {
        switch (base) {
        case VariableType::Bool: return v != 0.0 ? 1u : 0u;
        case VariableType::Int:
            return static_cast<uint32_t>(static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)));
        case VariableType::UInt:
            if (v < 0)
                return static_cast<uint32_t>(static_cast<int32_t>(std::max(std::trunc(v), -2147483648.0)));
            return static_cast<uint32_t>(std::min(std::trunc(v), 4294967295.0));
        default: {
            const float f = static_cast<float>(v);
            uint32_t w = 0;
            std::memcpy(&w, &f, 4);
            return w;
        }
        }
    }

    // Writes flattened initial values into HLSL-layout bytes.
    void WriteValues(const LayoutNode& n, const ParsedType& p, size_t dim, const std::vector<double>& values,
                     size_t& index, uint32_t base, std::vector<uint8_t>& bytes) const
    {
        auto put = [&](uint32_t offset, VariableType type) {
            const uint32_t w = Word(type, index < values.size() ? values[index] : 0.0);
            ++index;
            if (offset + 4 <= bytes.size())
                std::memcpy(bytes.data() + offset, &w, 4);
        };
        switch (n.kind) {
        case LayoutNode::Kind::Scalar: put(base, p.type); break;
        case LayoutNode::Kind::Vector:
            for (uint32_t c = 0; c < n.vectorSize; ++c)
                put(base + 4 * c, p.type);
            break;
        case LayoutNode::Kind::Matrix:
            // Values come row by row; where a row goes depends on the packing.
            for (uint32_t r = 0; r < n.HlslRows(); ++r)
                for (uint32_t c = 0; c < n.HlslColumns(); ++c)
                    put(base + (n.HlslRowMajor() ? 16 * r + 4 * c : 16 * c + 4 * r), p.type);
            break;
        case LayoutNode::Kind::Array:
            for (uint32_t e = 0; e < n.count; ++e)
                WriteValues(n.children[0], p, dim + 1, values, index, base + e * n.hlslStride, bytes);
            break;
        case LayoutNode::Kind::Struct:
            if (p.structIndex >= 0) {
                const ParsedStruct& s = m_parsed.structs[p.structIndex];
                for (size_t i = 0; i < n.children.size() && i < s.members.size(); ++i)
                    WriteValues(n.children[i], s.members[i].type, 0, values, index, base + n.hlslOffsets[i], bytes);
            }
            break;
        }
    }

    static Annotation MakeAnnotation(const ParsedAnnotation& a)
    {
        Annotation out;
        out.name = a.name;
        out.type = a.type.type == VariableType::Double ? VariableType::Float : a.type.type;
        out.columns = a.type.columns;
        if (a.value.isString) {
            out.type = VariableType::String;
            out.columns = 1;
            out.text = a.value.text;
        } else {
            for (double v : a.value.numbers)
                out.values.push_back(Word(out.type, v));
        }
        return out;
    }

    bool BuildVariables()
    {
        // Layouts come from the first shader's module; glslang declares every global in each.
        SpirvModule probe;
        const SpirvModule* reference = nullptr;
        if (!m_shaders.empty()) {
            reference = &m_shaders.front().module;
        } else {
            const std::string text = m_parsed.hlsl + "\n#line 1 \"" + m_name +
                                     " (layout probe)\"\nfloat4 orvLayoutProbe() : SV_Target { return 0; }\n";
            std::vector<uint32_t> spirv;
            std::string messages, error;
            if (!CompileHlslToSpirv(m_name, text, ShaderStage::Pixel, "orvLayoutProbe", spirv, messages)) {
                m_errors += messages;
                return false;
            }
            if (!probe.Parse(spirv, error))
                return Fail(error);
            reference = &probe;
        }
        SpirvModule scratch = *reference; // the checks below patch what they read

        const std::map<std::string, BlockInfo> blocks = UniformBlocks(scratch);
        std::vector<std::string> order;
        if (!CBufferVariables("$Global").empty())
            order.push_back("$Global");
        for (const ParsedCBuffer& cb : m_parsed.cbuffers)
            order.push_back(cb.name);

        m_effect.variables.resize(m_parsed.variables.size());
        std::vector<bool> placed(m_parsed.variables.size(), false);
        for (const std::string& blockName : order) {
            const auto it = blocks.find(blockName);
            if (it == blocks.end())
                return Fail("constant buffer '" + blockName + "' missing from the compiled code");
            std::vector<int32_t> parsedIndex, explicitOffsets;
            if (!MatchMembers(scratch, blockName, it->second.type, parsedIndex, explicitOffsets))
                return false;
            LayoutNode layout;
            std::string error;
            if (!BuildConstantBufferLayout(scratch, it->second.type, explicitOffsets, layout, error))
                return Fail(error);
            ConstantBufferDesc cb;
            cb.name = blockName == "$Global" ? "$Globals" : blockName;
            cb.hlslSize = layout.hlslSize;
            cb.glSize = layout.glSize;
            for (const ParsedCBuffer& pcb : m_parsed.cbuffers)
                if (pcb.name == blockName)
                    cb.explicitBindPoint = pcb.registerIndex;
            cb.defaults.assign(cb.hlslSize, 0);
            AppendCopyRuns(layout, 0, 0, cb.copyRuns);
            MergeCopyRuns(cb.copyRuns);
            const int32_t cbIndex = static_cast<int32_t>(m_effect.constantBuffers.size());
            for (size_t i = 0; i < parsedIndex.size(); ++i) {
                const ParsedVariable& pv = m_parsed.variables[parsedIndex[i]];
                EffectVariable& ev = m_effect.variables[parsedIndex[i]];
                placed[parsedIndex[i]] = true;
                ev.type = MakeType(pv.type, &layout.children[i]);
                ev.constantBuffer = cbIndex;
                ev.hlslOffset = layout.hlslOffsets[i];
                ev.glOffset = layout.glOffsets[i];
                cb.variables.push_back(static_cast<uint32_t>(parsedIndex[i]));
                if (pv.hasInitializer) {
                    const uint32_t needed = CountComponents(layout.children[i]);
                    std::vector<double> values = pv.initializer.numbers;
                    if (values.size() == 1 && needed > 1)
                        values.assign(needed, values[0]);
                    if (values.size() != needed)
                        return Fail(pv.location, "initial value of '" + pv.name + "' has " +
                                                     std::to_string(pv.initializer.numbers.size()) + " value(s); " +
                                                     std::to_string(needed) + " expected");
                    ev.defaultValue.assign(ev.type.hlslSize, 0);
                    size_t index = 0;
                    WriteValues(layout.children[i], pv.type, 0, values, index, 0, ev.defaultValue);
                    std::memcpy(cb.defaults.data() + ev.hlslOffset, ev.defaultValue.data(), ev.defaultValue.size());
                }
            }
            std::sort(cb.variables.begin(), cb.variables.end());
            m_effect.constantBuffers.push_back(std::move(cb));
        }

        const std::map<std::string, BlockInfo> buffers = BufferBlocks(scratch);
        for (size_t i = 0; i < m_parsed.variables.size(); ++i) {
            const ParsedVariable& pv = m_parsed.variables[i];
            EffectVariable& ev = m_effect.variables[i];
            ev.name = pv.name;
            ev.semantic = pv.semantic;
            for (const ParsedAnnotation& a : pv.annotations)
                ev.annotations.push_back(MakeAnnotation(a));
            if (pv.registerIndex >= 0 || pv.packOffset >= 0) {
                ev.flags |= VariableFlagExplicitBindPoint;
                ev.explicitBindPoint = pv.registerIndex >= 0 ? pv.registerIndex : pv.packOffset / 16;
            }
            if (IsNumeric(pv.type)) {
                if (!placed[i])
                    return Fail(pv.location, "'" + pv.name + "' missing from the compiled code");
                continue;
            }
            ev.type = MakeType(pv.type, nullptr);
            ev.stateBlock = pv.stateBlock;
            if (pv.type.type == VariableType::String && pv.hasInitializer) {
                ev.defaultValue.assign(pv.initializer.text.begin(), pv.initializer.text.end());
            }
            if (IsStructured(pv.type.type)) {
                const auto it = buffers.find(pv.name);
                if (it == buffers.end())
                    return Fail(pv.location, "structured buffer '" + pv.name + "' missing from the compiled code");
                std::string problem;
                uint32_t stride = 0;
                if (!CheckStructuredLayout(scratch, it->second.type, stride, problem))
                    return Fail(pv.location,
                                "structured buffer '" + pv.name + "': " + problem +
                                    "; use only layouts where HLSL equals std430 (store float3 arrays as float4 "
                                    "or as scalar members, or use a ByteAddressBuffer)");
                ev.structuredStride = stride;
            }
        }
        // Shader variables point at their compiled shader.
        for (size_t i = 0; i < m_parsed.variables.size(); ++i) {
            const ShaderRef& ref = m_parsed.variables[i].shader;
            if (ref.kind != ShaderRef::Kind::Compile)
                continue;
            const int32_t index = GetOrAdd(ref, {});
            m_effect.variables[i].shader = index;
        }
        m_effect.samplers = m_parsed.samplers;
        m_effect.blends = m_parsed.blends;
        m_effect.depthStencils = m_parsed.depthStencils;
        m_effect.rasterizers = m_parsed.rasterizers;
        return true;
    }

    // ---- module preparation ---------------------------------------------------------------

    bool PrepareModule(ShaderInstance& s)
    {
        SpirvModule& m = s.module;
        for (const auto& [name, block] : UniformBlocks(m)) {
            std::vector<int32_t> parsedIndex, explicitOffsets;
            if (!MatchMembers(m, name, block.type, parsedIndex, explicitOffsets))
                return false;
            LayoutNode layout;
            std::string error;
            if (!BuildConstantBufferLayout(m, block.type, explicitOffsets, layout, error))
                return Fail(error);
            ApplyGlLayout(m, layout);
        }
        for (const auto& [name, block] : BufferBlocks(m)) {
            uint32_t stride = 0;
            std::string problem;
            if (!CheckStructuredLayout(m, block.type, stride, problem))
                return Fail("buffer '" + name + "': " + problem);
        }
        PrepareImages(s);
        if (s.ref.stage != ShaderStage::Compute) {
            // groupshared globals of compute entries are declared in every module; other
            // stages cannot declare workgroup memory, so there they become private globals.
            for (const SpirvModule::Instruction& ins : m.Instructions()) {
                if (ins.opcode == SpvOp::TypePointer && m.Operand(ins, 1) == SpvStorage::Workgroup)
                    m.SetWord(ins.offset + 2, SpvStorage::Private);
                else if (ins.opcode == SpvOp::Variable && m.Operand(ins, 2) == SpvStorage::Workgroup)
                    m.SetWord(ins.offset + 3, SpvStorage::Private);
            }
        }
        if (!s.tessModes.empty()) {
            uint32_t after = 0;
            for (uint32_t i = 0; i < m.Instructions().size(); ++i) {
                const uint32_t op = m.Instructions()[i].opcode;
                if (op == SpvOp::EntryPoint || op == SpvOp::ExecutionMode)
                    after = i;
            }
            for (uint32_t mode : s.tessModes)
                m.InsertAfter(after, {(3u << 16) | SpvOp::ExecutionMode, m.EntryFunction(), mode});
        }
        CollectInterface(s);
        return true;
    }

    static uint32_t IndexOf(const SpirvModule& m, const SpirvModule::Instruction* ins)
    {
        return static_cast<uint32_t>(ins - m.Instructions().data());
    }

    // Storage images that are only written lose their format, so one program serves views of
    // any format; images that are read or used atomically keep theirs.
    void PrepareImages(ShaderInstance& s)
    {
        SpirvModule& m = s.module;
        std::set<uint32_t> images;
        for (uint32_t v : m.GlobalVariables()) {
            if (m.VariableStorage(v) != SpvStorage::UniformConstant)
                continue;
            const SpirvModule::Instruction* t = m.Definition(m.VariableType(v));
            if (t && t->opcode == SpvOp::TypeImage && m.Operand(*t, 6) == 2)
                images.insert(v);
        }
        if (images.empty())
            return;
        std::map<uint32_t, uint32_t> loaded; // value -> variable
        std::set<uint32_t> read, other;
        std::map<uint32_t, std::vector<uint32_t>> loads; // variable -> OpLoad instruction indices
        const auto& list = m.Instructions();
        for (uint32_t i = 0; i < list.size(); ++i) {
            const SpirvModule::Instruction& ins = list[i];
            auto markValue = [&](uint32_t value, bool alsoOther) {
                if (auto it = loaded.find(value); it != loaded.end()) {
                    read.insert(it->second);
                    if (alsoOther)
                        other.insert(it->second);
                }
                if (images.count(value)) {
                    read.insert(value);
                    other.insert(value);
                }
            };
            switch (ins.opcode) {
            case SpvOp::Load:
                if (images.count(m.Operand(ins, 2))) {
                    loaded[m.Operand(ins, 1)] = m.Operand(ins, 2);
                    loads[m.Operand(ins, 2)].push_back(i);
                }
                break;
            case SpvOp::CopyObject:
                if (auto it = loaded.find(m.Operand(ins, 2)); it != loaded.end())
                    loaded[m.Operand(ins, 1)] = it->second;
                break;
            case SpvOp::ImageRead: markValue(m.Operand(ins, 2), false); break;
            case SpvOp::ImageTexelPointer:
                if (images.count(m.Operand(ins, 2)))
                    read.insert(m.Operand(ins, 2));
                break;
            case SpvOp::FunctionCall:
                for (uint32_t a = 3; a + 1 < ins.wordCount; ++a)
                    markValue(m.Operand(ins, a), true);
                break;
            case SpvOp::AccessChain:
            case SpvOp::InBoundsAccessChain: markValue(m.Operand(ins, 2), true); break;
            case SpvOp::Store: markValue(m.Operand(ins, 1), true); break;
            default: break;
            }
        }
        std::map<uint32_t, std::vector<uint32_t>> byType; // image type -> variables
        for (uint32_t v : images)
            byType[m.VariableType(v)].push_back(v);
        bool dropped = false;
        for (uint32_t v : images) {
            s.imageReadable[v] = read.count(v) != 0;
            if (read.count(v))
                continue;
            const uint32_t type = m.VariableType(v);
            const SpirvModule::Instruction* t = m.Definition(type);
            if (m.Operand(*t, 7) == 0)
                continue;
            bool shared = false;
            for (uint32_t other2 : byType[type])
                shared = shared || read.count(other2) != 0;
            if (!shared) {
                m.SetWord(t->offset + 8, 0);
                dropped = true;
                continue;
            }
            if (other.count(v))
                continue; // used in ways we do not rewrite; keeps its format
            // Give this variable a formatless copy of the image type and its pointer type.
            const uint32_t newType = m.NewId();
            const uint32_t newPointer = m.NewId();
            std::vector<uint32_t> image(t->wordCount);
            for (uint32_t w = 0; w < t->wordCount; ++w)
                image[w] = m.Word(t->offset + w);
            image[1] = newType;
            image[8] = 0;
            m.InsertAfter(IndexOf(m, t), image);
            const SpirvModule::Instruction* var = m.Definition(v);
            const SpirvModule::Instruction* pointer = m.Definition(m.Operand(*var, 0));
            m.InsertAfter(IndexOf(m, pointer),
                          {(4u << 16) | SpvOp::TypePointer, newPointer, SpvStorage::UniformConstant, newType});
            m.SetWord(var->offset + 1, newPointer);
            for (uint32_t load : loads[v])
                m.SetWord(list[load].offset + 1, newType);
            dropped = true;
        }
        if (dropped) {
            for (uint32_t i = 0; i < list.size(); ++i) {
                if (list[i].opcode == SpvOp::Capability) {
                    m.InsertAfter(i, {(2u << 16) | SpvOp::Capability, 56}); // StorageImageWriteWithoutFormat
                    break;
                }
            }
        }
    }

    // Non-built-in inputs and outputs that meet another stage, with their semantics.
    void CollectInterface(ShaderInstance& s)
    {
        const SpirvModule& m = s.module;
        const ShaderStage stage = s.ref.stage;
        for (uint32_t v : m.GlobalVariables()) {
            const uint32_t storage = m.VariableStorage(v);
            if (storage != SpvStorage::Input && storage != SpvStorage::Output)
                continue;
            if (m.Decoration(v, SpvDecoration::BuiltIn))
                continue;
            InterfaceVariable io;
            io.variable = v;
            io.output = storage == SpvStorage::Output;
            io.perPatch = m.Decoration(v, SpvDecoration::Patch);
            SplitSemantic(m.DecorationString(v, SpvDecoration::UserSemantic), io.semanticName, io.semanticIndex);
            uint32_t location = 0, word = 0;
            if (m.Decoration(v, SpvDecoration::Location, &location, &word)) {
                io.location = location;
                io.locationWord = word;
            }
            uint32_t type = m.VariableType(v);
            const bool arrayed = !io.perPatch && ((stage == ShaderStage::Geometry && !io.output) ||
                                                  stage == ShaderStage::Hull ||
                                                  (stage == ShaderStage::Domain && !io.output));
            const SpirvModule::Instruction* t = m.Definition(type);
            if (arrayed && t && t->opcode == SpvOp::TypeArray)
                type = m.Operand(*t, 1);
            io.locations = 1;
            for (t = m.Definition(type); t && t->opcode == SpvOp::TypeArray; t = m.Definition(type)) {
                uint32_t n = 1;
                m.ConstantValue(m.Operand(*t, 2), n);
                io.locations *= n;
                type = m.Operand(*t, 1);
            }
            if (t && t->opcode == SpvOp::TypeMatrix) {
                io.locations *= m.Operand(*t, 2);
                type = m.Operand(*t, 1);
                t = m.Definition(type);
            }
            io.components = 1;
            if (t && t->opcode == SpvOp::TypeVector) {
                io.components = m.Operand(*t, 2);
                type = m.Operand(*t, 1);
            }
            io.component = ScalarComponent(m, type);
            s.interface.push_back(io);
        }
    }

    // Locations by semantic: every shader that can meet another in a pass of this effect
    // uses the same table, so outputs and inputs meet in any order.
    static bool MeetsOtherStages(ShaderStage stage, const InterfaceVariable& io)
    {
        if (stage == ShaderStage::Compute)
            return false;
        if (stage == ShaderStage::Vertex && !io.output)
            return false;
        if (stage == ShaderStage::Pixel && io.output)
            return false;
        return true;
    }

    bool AssignLocations()
    {
        std::vector<uint32_t> parent(m_shaders.size());
        std::iota(parent.begin(), parent.end(), 0u);
        auto find = [&](uint32_t x) {
            while (parent[x] != x)
                x = parent[x] = parent[parent[x]];
            return x;
        };
        for (const auto& tech : m_passShaders) {
            for (const auto& pass : tech) {
                int32_t first = -1;
                for (int32_t s : pass) {
                    if (s < 0)
                        continue;
                    if (first < 0)
                        first = s;
                    else
                        parent[find(static_cast<uint32_t>(s))] = find(static_cast<uint32_t>(first));
                }
            }
        }
        std::map<uint32_t, std::set<std::pair<std::string, uint32_t>>> tables;
        for (uint32_t i = 0; i < m_shaders.size(); ++i)
            for (const InterfaceVariable& io : m_shaders[i].interface)
                if (MeetsOtherStages(m_shaders[i].ref.stage, io))
                    for (uint32_t k = 0; k < io.locations; ++k)
                        tables[find(i)].insert({io.semanticName, io.semanticIndex + k});
        // Widest output per semantic: an input that reads fewer components is declared as
        // wide as that output, since GL matches interface variables by whole type.
        std::map<std::pair<uint32_t, std::pair<std::string, uint32_t>>, std::pair<uint32_t, ComponentType>> widths;
        for (uint32_t i = 0; i < m_shaders.size(); ++i)
            for (const InterfaceVariable& io : m_shaders[i].interface)
                if (io.output && io.locations == 1 && MeetsOtherStages(m_shaders[i].ref.stage, io)) {
                    auto& w = widths[{find(i), {io.semanticName, io.semanticIndex}}];
                    if (io.components > w.first)
                        w = {io.components, io.component};
                }
        for (uint32_t i = 0; i < m_shaders.size(); ++i)
            for (InterfaceVariable& io : m_shaders[i].interface)
                if (!io.output && io.locations == 1 && MeetsOtherStages(m_shaders[i].ref.stage, io)) {
                    const auto w = widths.find({find(i), {io.semanticName, io.semanticIndex}});
                    if (w != widths.end() && w->second.first > io.components && w->second.second == io.component)
                        io.widenTo = w->second.first;
                }
        for (uint32_t i = 0; i < m_shaders.size(); ++i) {
            ShaderInstance& s = m_shaders[i];
            const auto& table = tables[find(i)];
            if (table.size() > kMaxInterfaceLocations)
                return Fail(s.ref.location, "the stages of '" + s.ref.entry + "' exchange " +
                                                std::to_string(table.size()) + " semantics; at most " +
                                                std::to_string(kMaxInterfaceLocations) + " fit");
            for (InterfaceVariable& io : s.interface) {
                if (MeetsOtherStages(s.ref.stage, io)) {
                    const auto it = table.find({io.semanticName, io.semanticIndex});
                    io.location = static_cast<uint32_t>(std::distance(table.begin(), it));
                    if (io.locationWord)
                        s.module.SetWord(io.locationWord, io.location);
                }
                for (uint32_t k = 0; k < io.locations; ++k) {
                    SignatureElement e;
                    e.semanticName = io.semanticName;
                    e.semanticIndex = io.semanticIndex + k;
                    e.location = io.location + k;
                    e.componentType = io.component;
                    e.componentCount = static_cast<uint8_t>(io.components);
                    e.perPatch = io.perPatch;
                    (io.output ? s.result.payload.outputs : s.result.payload.inputs).push_back(e);
                }
            }
            auto byLocation = [](const SignatureElement& a, const SignatureElement& b) {
                return a.perPatch != b.perPatch ? b.perPatch : a.location < b.location;
            };
            std::sort(s.result.payload.inputs.begin(), s.result.payload.inputs.end(), byLocation);
            std::sort(s.result.payload.outputs.begin(), s.result.payload.outputs.end(), byLocation);
        }
        return true;
    }

    // ---- GLSL, slots and bindings ----------------------------------------------------------

    struct SlotRequest {
        int32_t explicitSlot = -1;
        uint32_t order = 0;
        uint32_t slot = 0;
        std::string name;
    };

    bool AssignSlots(const ShaderInstance& s, std::vector<SlotRequest>& requests, uint32_t count, char letter)
    {
        std::vector<bool> used(count, false);
        for (SlotRequest& r : requests) {
            if (r.explicitSlot < 0)
                continue;
            if (static_cast<uint32_t>(r.explicitSlot) >= count)
                return Fail(s.ref.location, "'" + r.name + "': register " + letter + std::to_string(r.explicitSlot) +
                                                " is beyond the last slot");
            if (used[r.explicitSlot])
                return Fail(s.ref.location, "'" + r.name + "': register " + letter + std::to_string(r.explicitSlot) +
                                                " is taken twice in '" + s.ref.entry + "'");
            used[r.explicitSlot] = true;
            r.slot = static_cast<uint32_t>(r.explicitSlot);
        }
        std::vector<SlotRequest*> others;
        for (SlotRequest& r : requests)
            if (r.explicitSlot < 0)
                others.push_back(&r);
        std::sort(others.begin(), others.end(), [](const SlotRequest* a, const SlotRequest* b) { return a->order < b->order; });
        uint32_t next = 0;
        for (SlotRequest* r : others) {
            while (next < count && used[next])
                ++next;
            if (next >= count)
                return Fail(s.ref.location, "'" + s.ref.entry + "' uses more than " + std::to_string(count) + " " +
                                                letter + " slots");
            used[next] = true;
            r->slot = next;
        }
        return true;
    }

    int32_t ExplicitRegister(const ParsedVariable& v, char letter, bool& mismatch) const
    {
        mismatch = v.registerIndex >= 0 && v.registerClass != letter;
        return v.registerIndex >= 0 && v.registerClass == letter ? v.registerIndex : -1;
    }

    bool Emit(ShaderInstance& s)
    {
        const std::vector<uint32_t> words = s.module.Finish();
        s.result.spirv = words;
        // Lookups go to the finished module: patched types and inserted instructions included.
        SpirvModule fm;
        std::string parseError;
        if (!fm.Parse(words, parseError))
            return Fail(s.ref.location, parseError);
        EffectShader& out = s.result;
        ShaderPayload& payload = out.payload;
        const std::string prefix = ShaderStageName(s.ref.stage);

        CrossContext context;
        if (!context.Get())
            return Fail("SPIRV-Cross is not available");
        spvc_context_set_error_callback(
            context.Get(), [](void* user, const char* e) { *static_cast<std::string*>(user) = e ? e : ""; },
            &context.LastError());
        auto crossFail = [&](const char* what) {
            return Fail(s.ref.location, std::string(what) + " for '" + s.ref.entry + "': " + context.LastError());
        };
        spvc_parsed_ir ir = nullptr;
        spvc_compiler compiler = nullptr;
        if (spvc_context_parse_spirv(context.Get(), words.data(), words.size(), &ir) != SPVC_SUCCESS ||
            spvc_context_create_compiler(context.Get(), SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                         &compiler) != SPVC_SUCCESS)
            return crossFail("reading SPIR-V failed");
        spvc_compiler_options options = nullptr;
        spvc_compiler_create_compiler_options(compiler, &options);
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
        // SV_InstanceID counts from 0 whatever the start instance, as gl_InstanceID does.
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_SUPPORT_NONZERO_BASE_INSTANCE, SPVC_FALSE);
        // Clip space and depth range stay the platform's (the GPU layer sets the clip control).
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FLIP_VERTEX_Y, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FIXUP_DEPTH_CONVENTION, SPVC_FALSE);
        spvc_compiler_install_compiler_options(compiler, options);

        spvc_set active = nullptr;
        spvc_resources resources = nullptr;
        if (spvc_compiler_get_active_interface_variables(compiler, &active) != SPVC_SUCCESS ||
            spvc_compiler_set_enabled_interface_variables(compiler, active) != SPVC_SUCCESS ||
            spvc_compiler_create_shader_resources_for_active_variables(compiler, &resources, active) != SPVC_SUCCESS)
            return crossFail("reflection failed");
        auto list = [&](spvc_resource_type type) {
            const spvc_reflected_resource* items = nullptr;
            size_t count = 0;
            spvc_resources_get_resource_list_for_type(resources, type, &items, &count);
            return std::vector<spvc_reflected_resource>(items, items + count);
        };

        // Constant buffers.
        struct Block {
            spvc_reflected_resource res;
            int32_t cbuffer;
        };
        std::vector<Block> cbs;
        std::vector<SlotRequest> cbSlots;
        for (const spvc_reflected_resource& r : list(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER)) {
            const std::string blockName = fm.Name(r.base_type_id);
            const std::string effectName = blockName == "$Global" ? "$Globals" : blockName;
            int32_t index = -1;
            for (size_t i = 0; i < m_effect.constantBuffers.size(); ++i)
                if (m_effect.constantBuffers[i].name == effectName)
                    index = static_cast<int32_t>(i);
            if (index < 0)
                return Fail("constant buffer '" + blockName + "' unknown");
            cbs.push_back({r, index});
            SlotRequest req;
            req.explicitSlot = m_effect.constantBuffers[index].explicitBindPoint;
            req.order = static_cast<uint32_t>(index);
            req.name = effectName;
            cbSlots.push_back(req);
        }
        if (!AssignSlots(s, cbSlots, MaxConstantBufferSlots, 'b'))
            return false;

        // Resource variables by name.
        struct Resource {
            uint32_t id = 0;
            uint32_t baseType = 0;
            int32_t variable = -1;
            SlotClass cls = SlotClass::ShaderResource;
            bool isCounter = false;
        };
        std::vector<Resource> res;
        std::map<uint32_t, uint32_t> counterOf; // buffer variable -> counter variable
        for (uint32_t v : fm.GlobalVariables()) {
            uint32_t counter = 0;
            if (fm.Decoration(v, SpvDecoration::CounterBuffer, &counter))
                counterOf[v] = counter;
        }
        std::set<uint32_t> counters;
        for (const auto& [buffer, counter] : counterOf)
            counters.insert(counter);
        const spvc_resource_type kinds[] = {SPVC_RESOURCE_TYPE_STORAGE_BUFFER, SPVC_RESOURCE_TYPE_STORAGE_IMAGE,
                                            SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS};
        std::vector<SlotRequest> tSlots, sSlots, uSlots;
        std::vector<std::pair<size_t, size_t>> slotOf; // resource index -> request index in its class
        for (spvc_resource_type kind : kinds) {
            for (const spvc_reflected_resource& r : list(kind)) {
                Resource x;
                x.id = r.id;
                x.baseType = r.base_type_id;
                if (counters.count(r.id)) {
                    x.isCounter = true;
                    res.push_back(x);
                    slotOf.push_back({0, 0});
                    continue;
                }
                const std::string name = fm.Name(r.id);
                x.variable = m_parsed.FindVariable(name);
                if (x.variable < 0)
                    return Fail("resource '" + name + "' of '" + s.ref.entry + "' is not an effect variable");
                const ParsedVariable& pv = m_parsed.variables[x.variable];
                char letter = 't';
                std::vector<SlotRequest>* requests = &tSlots;
                if (pv.type.type == VariableType::Sampler) {
                    x.cls = SlotClass::Sampler;
                    letter = 's';
                    requests = &sSlots;
                } else if (IsUnorderedAccess(pv.type.type)) {
                    x.cls = SlotClass::UnorderedAccess;
                    letter = 'u';
                    requests = &uSlots;
                } else if (!IsShaderResource(pv.type.type)) {
                    return Fail(pv.location, "'" + pv.name + "' cannot be bound to a shader");
                }
                bool mismatch = false;
                SlotRequest req;
                req.explicitSlot = ExplicitRegister(pv, letter, mismatch);
                if (mismatch)
                    return Fail(pv.location, "'" + pv.name + "' needs a register of class " + letter);
                req.order = static_cast<uint32_t>(x.variable);
                req.name = pv.name;
                slotOf.push_back({static_cast<size_t>(letter), requests->size()});
                requests->push_back(req);
                res.push_back(x);
            }
        }
        if (!AssignSlots(s, tSlots, MaxShaderResourceSlots, 't') || !AssignSlots(s, sSlots, MaxSamplerSlots, 's') ||
            !AssignSlots(s, uSlots, MaxUnorderedAccessSlots, 'u'))
            return false;
        auto slotFor = [&](size_t resourceIndex) -> uint32_t {
            const auto [letter, index] = slotOf[resourceIndex];
            const std::vector<SlotRequest>& requests = letter == 's' ? sSlots : letter == 'u' ? uSlots : tSlots;
            return requests[index].slot;
        };
        std::map<uint32_t, uint32_t> slotById;
        for (size_t i = 0; i < res.size(); ++i)
            if (!res[i].isCounter)
                slotById[res[i].id] = slotFor(i);

        // Uniform blocks: binding in slot order.
        std::vector<size_t> cbOrder(cbs.size());
        std::iota(cbOrder.begin(), cbOrder.end(), 0u);
        std::sort(cbOrder.begin(), cbOrder.end(), [&](size_t a, size_t b) { return cbSlots[a].slot < cbSlots[b].slot; });
        for (size_t k = 0; k < cbOrder.size(); ++k) {
            const Block& b = cbs[cbOrder[k]];
            // Names carry stage and slot, so they are unique in a program.
            const std::string base = prefix + "_b" + std::to_string(cbSlots[cbOrder[k]].slot) + "_" +
                                     Sanitize(m_effect.constantBuffers[b.cbuffer].name);
            spvc_compiler_set_name(compiler, b.res.base_type_id, base.c_str());
            spvc_compiler_set_name(compiler, b.res.id, (base + "_v").c_str());
            spvc_compiler_set_decoration(compiler, b.res.id, SpvDecorationBinding, static_cast<unsigned>(k));
            spvc_compiler_set_decoration(compiler, b.res.id, SpvDecorationDescriptorSet, 0);
            ConstantBufferBinding binding;
            binding.slot = cbSlots[cbOrder[k]].slot;
            binding.glBinding = static_cast<uint32_t>(k);
            binding.glSize = m_effect.constantBuffers[b.cbuffer].glSize;
            payload.constantBuffers.push_back(binding);
            out.resources.push_back({SlotClass::ConstantBuffer, binding.slot, static_cast<uint32_t>(b.cbuffer)});
        }

        // Storage blocks: read-only buffers, then read-write ones, then counters.
        std::vector<size_t> buffers, images;
        for (size_t i = 0; i < res.size(); ++i) {
            if (res[i].isCounter)
                continue;
            const SpirvModule::Instruction* t = fm.Definition(fm.VariableType(res[i].id));
            const bool isImage = t && t->opcode == SpvOp::TypeImage;
            if (res[i].cls == SlotClass::UnorderedAccess && isImage)
                images.push_back(i);
            else if (!isImage && t && t->opcode == SpvOp::TypeStruct)
                buffers.push_back(i);
        }
        std::sort(buffers.begin(), buffers.end(), [&](size_t a, size_t b) {
            if (res[a].cls != res[b].cls)
                return res[a].cls < res[b].cls;
            return slotFor(a) < slotFor(b);
        });
        uint32_t ssbo = 0;
        for (size_t i : buffers) {
            const ParsedVariable& pv = m_parsed.variables[res[i].variable];
            const std::string base = prefix + (res[i].cls == SlotClass::UnorderedAccess ? "_u" : "_t") +
                                     std::to_string(slotFor(i)) + "_" + Sanitize(pv.name);
            spvc_compiler_set_name(compiler, res[i].id, (base + "_v").c_str());
            spvc_compiler_set_name(compiler, res[i].baseType, base.c_str());
            spvc_compiler_set_decoration(compiler, res[i].id, SpvDecorationBinding, ssbo);
            spvc_compiler_set_decoration(compiler, res[i].id, SpvDecorationDescriptorSet, 0);
            BufferBinding binding;
            binding.slotClass = res[i].cls;
            binding.slot = slotFor(i);
            binding.glBinding = ssbo++;
            binding.raw = pv.type.type == VariableType::ByteAddressBuffer ||
                          pv.type.type == VariableType::RWByteAddressBuffer;
            binding.stride = binding.raw ? 4 : m_effect.variables[res[i].variable].structuredStride;
            payload.buffers.push_back(binding);
            out.resources.push_back({res[i].cls, binding.slot, static_cast<uint32_t>(res[i].variable)});
        }
        for (size_t k = 0; k < buffers.size(); ++k) {
            const size_t i = buffers[k];
            const auto it = counterOf.find(res[i].id);
            if (it == counterOf.end())
                continue;
            bool activeCounter = false;
            for (const Resource& r : res)
                activeCounter = activeCounter || (r.isCounter && r.id == it->second);
            if (!activeCounter)
                continue;
            const std::string base = prefix + "_u" + std::to_string(slotFor(i)) + "_" +
                                     Sanitize(m_parsed.variables[res[i].variable].name) + "_count";
            const uint32_t counterType = fm.VariableType(it->second);
            spvc_compiler_set_name(compiler, it->second, (base + "_v").c_str());
            spvc_compiler_set_name(compiler, counterType, base.c_str());
            spvc_compiler_set_decoration(compiler, it->second, SpvDecorationBinding, ssbo);
            spvc_compiler_set_decoration(compiler, it->second, SpvDecorationDescriptorSet, 0);
            payload.buffers[k].counterGlBinding = static_cast<int32_t>(ssbo++);
        }

        // Image units in slot order.
        std::sort(images.begin(), images.end(), [&](size_t a, size_t b) { return slotFor(a) < slotFor(b); });
        for (size_t k = 0; k < images.size(); ++k) {
            const size_t i = images[k];
            const ParsedVariable& pv = m_parsed.variables[res[i].variable];
            const SpirvModule::Instruction* t = fm.Definition(fm.VariableType(res[i].id));
            const std::string name = prefix + "_u" + std::to_string(slotFor(i)) + "_" + Sanitize(pv.name);
            spvc_compiler_set_name(compiler, res[i].id, name.c_str());
            spvc_compiler_set_decoration(compiler, res[i].id, SpvDecorationBinding, static_cast<unsigned>(k));
            spvc_compiler_set_decoration(compiler, res[i].id, SpvDecorationDescriptorSet, 0);
            ImageBinding binding;
            binding.slot = slotFor(i);
            binding.glUnit = static_cast<uint32_t>(k);
            binding.dimension = Dimension(fm.Operand(*t, 2), fm.Operand(*t, 4) != 0, fm.Operand(*t, 5) != 0);
            binding.componentType = ScalarComponent(fm, fm.Operand(*t, 1));
            binding.format = DxgiFormat(fm.Operand(*t, 7));
            const auto readable = s.imageReadable.find(res[i].id);
            binding.readable = readable != s.imageReadable.end() && readable->second;
            binding.glslName = name;
            payload.images.push_back(binding);
            out.resources.push_back({SlotClass::UnorderedAccess, binding.slot, static_cast<uint32_t>(res[i].variable)});
        }

        // Every active sampler and texture takes its slot, even if only used in pairs.
        for (size_t i = 0; i < res.size(); ++i) {
            if (res[i].isCounter || res[i].cls == SlotClass::UnorderedAccess)
                continue;
            const SpirvModule::Instruction* t = fm.Definition(fm.VariableType(res[i].id));
            if (res[i].cls == SlotClass::Sampler || (t && t->opcode == SpvOp::TypeImage))
                out.resources.push_back({res[i].cls, slotFor(i), static_cast<uint32_t>(res[i].variable)});
        }

        // Texture units: texture and sampler pairs, a dummy sampler for Load.
        spvc_variable_id dummy = 0;
        if (spvc_compiler_build_dummy_sampler_for_combined_images(compiler, &dummy) != SPVC_SUCCESS ||
            spvc_compiler_build_combined_image_samplers(compiler) != SPVC_SUCCESS)
            return crossFail("combining textures and samplers failed");
        const spvc_combined_image_sampler* pairs = nullptr;
        size_t pairCount = 0;
        spvc_compiler_get_combined_image_samplers(compiler, &pairs, &pairCount);
        struct Pair {
            spvc_combined_image_sampler p;
            uint32_t textureSlot;
            int32_t samplerSlot;
        };
        std::vector<Pair> units;
        for (size_t i = 0; i < pairCount; ++i) {
            Pair u{pairs[i], 0, -1};
            const auto t = slotById.find(pairs[i].image_id);
            if (t == slotById.end())
                return Fail("texture of '" + s.ref.entry + "' without slot");
            u.textureSlot = t->second;
            if (pairs[i].sampler_id != dummy) {
                const auto sm = slotById.find(pairs[i].sampler_id);
                if (sm == slotById.end())
                    return Fail("sampler of '" + s.ref.entry + "' without slot");
                u.samplerSlot = static_cast<int32_t>(sm->second);
            }
            units.push_back(u);
        }
        std::sort(units.begin(), units.end(), [](const Pair& a, const Pair& b) {
            return a.textureSlot != b.textureSlot ? a.textureSlot < b.textureSlot : a.samplerSlot < b.samplerSlot;
        });
        if (units.size() > MaxTextureUnits)
            return Fail(s.ref.location, "'" + s.ref.entry + "' samples " + std::to_string(units.size()) +
                                            " texture and sampler pairs; at most " +
                                            std::to_string(MaxTextureUnits) + " fit");
        for (size_t k = 0; k < units.size(); ++k) {
            const Pair& u = units[k];
            const std::string texName = fm.Name(u.p.image_id);
            std::string name = prefix + "_tex" + std::to_string(k) + "_" + Sanitize(texName);
            if (u.samplerSlot >= 0)
                name += "_" + Sanitize(fm.Name(u.p.sampler_id));
            spvc_compiler_set_name(compiler, u.p.combined_id, name.c_str());
            spvc_compiler_set_decoration(compiler, u.p.combined_id, SpvDecorationBinding, static_cast<unsigned>(k));
            spvc_compiler_set_decoration(compiler, u.p.combined_id, SpvDecorationDescriptorSet, 0);
            const SpirvModule::Instruction* t = fm.Definition(fm.VariableType(u.p.image_id));
            TextureBinding binding;
            binding.glUnit = static_cast<uint32_t>(k);
            binding.textureSlot = u.textureSlot;
            binding.samplerSlot = u.samplerSlot;
            if (t && t->opcode == SpvOp::TypeImage) {
                binding.dimension =
                    Dimension(fm.Operand(*t, 2), fm.Operand(*t, 4) != 0, fm.Operand(*t, 5) != 0);
                binding.returnType = ScalarComponent(fm, fm.Operand(*t, 1));
            }
            if (u.samplerSlot >= 0) {
                const int32_t sv = m_parsed.FindVariable(fm.Name(u.p.sampler_id));
                binding.comparison = sv >= 0 && m_parsed.variables[sv].type.name == "SamplerComparisonState";
            }
            binding.glslName = name;
            payload.textures.push_back(binding);
        }

        // Interface variables get names of their own, so inputs can be widened below.
        for (const InterfaceVariable& io : s.interface)
            spvc_compiler_set_name(compiler, io.variable, InterfaceName(prefix, io).c_str());

        const char* source = nullptr;
        if (spvc_compiler_compile(compiler, &source) != SPVC_SUCCESS || source == nullptr)
            return crossFail("writing GLSL failed");
        payload.glsl = source;
        for (const InterfaceVariable& io : s.interface)
            if (io.widenTo > io.components && !WidenInput(payload.glsl, InterfaceName(prefix, io), io.widenTo))
                return Fail(s.ref.location, "input '" + io.semanticName + std::to_string(io.semanticIndex) + "' of '" +
                                                s.ref.entry + "' cannot be widened to the output it meets");
        for (size_t k = 0; k < cbOrder.size(); ++k)
            payload.constantBuffers[k].glslName = spvc_compiler_get_remapped_declared_block_name(compiler, cbs[cbOrder[k]].res.id);
        for (size_t k = 0; k < buffers.size(); ++k) {
            payload.buffers[k].glslName = spvc_compiler_get_remapped_declared_block_name(compiler, res[buffers[k]].id);
            const auto it = counterOf.find(res[buffers[k]].id);
            if (payload.buffers[k].counterGlBinding >= 0 && it != counterOf.end())
                payload.buffers[k].counterGlslName = spvc_compiler_get_remapped_declared_block_name(compiler, it->second);
        }
        for (const SpirvModule::Instruction& ins : fm.Instructions())
            if (ins.opcode == SpvOp::ExecutionMode && fm.Operand(ins, 1) == 17) // LocalSize
                for (uint32_t d = 0; d < 3; ++d)
                    payload.threadGroupSize[d] = fm.Operand(ins, 2 + d);
        std::sort(out.resources.begin(), out.resources.end(), [](const ShaderResourceUse& a, const ShaderResourceUse& b) {
            return a.slotClass != b.slotClass ? a.slotClass < b.slotClass : a.slot < b.slot;
        });
        return true;
    }

    static std::string InterfaceName(const std::string& prefix, const InterfaceVariable& io)
    {
        return prefix + (io.output ? "_out_" : "_in_") + (io.perPatch ? "patch_" : "") + Sanitize(io.semanticName) +
               std::to_string(io.semanticIndex);
    }

    static bool IsIdentChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    // Declares an input with more components and reads the original ones through a swizzle:
    // `in vec2 x;` becomes `in vec4 x_w;` and every `x` (or `x[i]`) becomes `x_w.xy` (`x_w[i].xy`).
    static bool WidenInput(std::string& glsl, const std::string& name, uint32_t components)
    {
        static const char* const swizzles[] = {"", ".x", ".xy", ".xyz", ".xyzw"};
        size_t lineStart = 0;
        size_t declaration = std::string::npos;
        bool arrayed = false;
        std::string type;
        while (lineStart < glsl.size()) {
            size_t lineEnd = glsl.find('\n', lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = glsl.size();
            const std::string line = glsl.substr(lineStart, lineEnd - lineStart);
            const size_t at = line.find(" " + name);
            const size_t after = at == std::string::npos ? 0 : at + 1 + name.size();
            if (line.rfind("layout(location", 0) == 0 && line.find(" in ") != std::string::npos &&
                at != std::string::npos && after < line.size() && (line[after] == ';' || line[after] == '[')) {
                const size_t typeStart = line.rfind(' ', at - 1) + 1;
                type = line.substr(typeStart, at - typeStart);
                arrayed = line[after] == '[';
                std::string wide;
                if (type == "float" || type.rfind("vec", 0) == 0)
                    wide = "vec";
                else if (type == "int" || type.rfind("ivec", 0) == 0)
                    wide = "ivec";
                else if (type == "uint" || type.rfind("uvec", 0) == 0)
                    wide = "uvec";
                else
                    return false;
                const std::string replaced = line.substr(0, typeStart) + wide + std::to_string(components) + " " +
                                             name + "_w" + line.substr(after);
                glsl.replace(lineStart, lineEnd - lineStart, replaced);
                declaration = lineStart;
                break;
            }
            lineStart = lineEnd + 1;
        }
        if (declaration == std::string::npos)
            return false;
        const uint32_t original = type == "float" || type == "int" || type == "uint" ? 1u
                                                                                     : static_cast<uint32_t>(type.back() - '0');
        if (original < 1 || original > 4)
            return false;
        const std::string swizzle = swizzles[original];
        for (size_t pos = glsl.find(name); pos != std::string::npos; pos = glsl.find(name, pos + 1)) {
            const size_t end = pos + name.size();
            if ((pos > 0 && (IsIdentChar(glsl[pos - 1]) || glsl[pos - 1] == '.')) ||
                (end < glsl.size() && IsIdentChar(glsl[end])))
                continue;
            size_t insertAt = end;
            if (arrayed) {
                if (end >= glsl.size() || glsl[end] != '[')
                    continue;
                int depth = 0;
                for (insertAt = end; insertAt < glsl.size(); ++insertAt) {
                    if (glsl[insertAt] == '[')
                        ++depth;
                    else if (glsl[insertAt] == ']' && --depth == 0)
                        break;
                }
                if (insertAt >= glsl.size())
                    return false;
                ++insertAt;
            }
            glsl.insert(insertAt, swizzle);
            glsl.insert(end, "_w");
            pos = insertAt + 2;
        }
        return true;
    }

    // ---- techniques ----------------------------------------------------------------------

    void BuildTechniques()
    {
        for (size_t t = 0; t < m_parsed.techniques.size(); ++t) {
            const ParsedTechnique& pt = m_parsed.techniques[t];
            EffectTechnique tech;
            tech.name = pt.name;
            for (const ParsedAnnotation& a : pt.annotations)
                tech.annotations.push_back(MakeAnnotation(a));
            for (size_t p = 0; p < pt.passes.size(); ++p) {
                const ParsedPass& pp = pt.passes[p];
                EffectPass pass;
                pass.name = pp.name;
                for (const ParsedAnnotation& a : pp.annotations)
                    pass.annotations.push_back(MakeAnnotation(a));
                for (uint32_t s = 0; s < ShaderStageCount; ++s)
                    pass.shaders[s] = m_passShaders[t][p][s];
                pass.setsBlendState = pp.setsBlend;
                pass.blendState = pp.blendVariable.empty() ? -1 : m_parsed.FindVariable(pp.blendVariable);
                std::copy(pp.blendFactor, pp.blendFactor + 4, pass.blendFactor);
                pass.sampleMask = pp.sampleMask;
                pass.setsDepthStencilState = pp.setsDepthStencil;
                pass.depthStencilState =
                    pp.depthStencilVariable.empty() ? -1 : m_parsed.FindVariable(pp.depthStencilVariable);
                pass.stencilRef = pp.stencilRef;
                pass.setsRasterizerState = pp.setsRasterizer;
                pass.rasterizerState = pp.rasterizerVariable.empty() ? -1 : m_parsed.FindVariable(pp.rasterizerVariable);
                const int32_t vs = pass.shaders[static_cast<int>(ShaderStage::Vertex)];
                if (vs >= 0)
                    pass.inputSignature = EncodeInputSignature(m_shaders[vs].result.payload.inputs);
                tech.passes.push_back(std::move(pass));
            }
            m_effect.techniques.push_back(std::move(tech));
        }
    }

    const std::string& m_name;
    std::string& m_errors;
    ParsedEffect m_parsed;
    EffectReflection m_effect;
    std::vector<ShaderInstance> m_shaders;
    std::vector<std::vector<std::array<int32_t, ShaderStageCount>>> m_passShaders;
};

} // namespace

bool PreprocessEffect(const std::string& sourceName, const char* source, size_t size,
                      const std::vector<ShaderMacro>& macros, IncludeHandler* includes, std::string& output,
                      std::string& errors)
{
    output.clear();
    if (source == nullptr || size == 0) {
        errors += sourceName + ": error: no source\n";
        return false;
    }
    return PreprocessHlsl(sourceName, source, size, macros, includes, output, errors);
}

bool CompileEffect(const std::string& sourceName, const char* text, size_t size, std::vector<uint8_t>& bytes,
                   std::string& errors)
{
    return CompileEffectSource(sourceName, text, size, {}, nullptr, bytes, errors);
}

bool CompileEffectSource(const std::string& sourceName, const char* source, size_t size,
                         const std::vector<ShaderMacro>& macros, IncludeHandler* includes,
                         std::vector<uint8_t>& bytes, std::string& errors)
{
    bytes.clear();
    std::string text;
    if (!PreprocessEffect(sourceName, source, size, macros, includes, text, errors))
        return false;
    EffectBuilder builder(sourceName, errors);
    if (!builder.Run(text))
        return false;
    bytes = SaveEffect(builder.Effect());
    return true;
}

} // namespace Orvane::Fx

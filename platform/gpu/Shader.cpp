// Shader objects, program linking with its binding plan, and input layouts.
//
// Every stage of a payload numbers its GL bindings from 0 and every GLSL resource name
// carries the stage's prefix, so after linking the program moves each stage's blocks,
// texture units, storage blocks and image units apart by name. The resulting plan lists, per
// binding point, the stage and slot whose object a draw binds there.
#include "platform/gpu/Shader.h"

#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace Orvane::Gpu {

static_assert(static_cast<int>(ShaderStage::Compute) == static_cast<int>(Fx::ShaderStage::Compute) &&
                  static_cast<int>(ShaderStage::Pixel) == static_cast<int>(Fx::ShaderStage::Pixel) &&
                  static_cast<int>(ShaderStage::Hull) == static_cast<int>(Fx::ShaderStage::Hull),
              "stage numbers of the GPU layer and of the effect compiler agree");

namespace {

#define ORV_SHADER_REFUSE(operation) ORV_LOG(1, kGpuModule) << operation << ": "

GLenum ToGLShaderType(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return GL_VERTEX_SHADER;
    case ShaderStage::Hull: return GL_TESS_CONTROL_SHADER;
    case ShaderStage::Domain: return GL_TESS_EVALUATION_SHADER;
    case ShaderStage::Geometry: return GL_GEOMETRY_SHADER;
    case ShaderStage::Pixel: return GL_FRAGMENT_SHADER;
    case ShaderStage::Compute: return GL_COMPUTE_SHADER;
    }
    return GL_VERTEX_SHADER;
}

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The platform's SV_VertexID leaves out the start vertex of non-indexed draws and the base
// vertex of indexed ones, which GL's gl_VertexID includes: vertex shaders that read it see
// it less a uniform that each draw sets to that start.
constexpr const char* kVertexIdBaseName = "orv_VertexIdBase";

std::string WithVertexIdBase(const std::string& glsl)
{
    // After the leading preprocessor lines (#version, #extension blocks), before the first
    // declaration.
    size_t pos = 0;
    while (pos < glsl.size()) {
        size_t end = glsl.find('\n', pos);
        if (end == std::string::npos)
            end = glsl.size();
        size_t first = pos;
        while (first < end && (glsl[first] == ' ' || glsl[first] == '\t' || glsl[first] == '\r'))
            ++first;
        if (first < end && glsl[first] != '#')
            break;
        pos = end < glsl.size() ? end + 1 : end;
    }
    std::string out = glsl.substr(0, pos);
    out += "uniform int ";
    out += kVertexIdBaseName;
    out += ";\n#define gl_VertexID (gl_VertexID - ";
    out += kVertexIdBaseName;
    out += ")\n";
    out += glsl.substr(pos);
    return out;
}

} // namespace

// ---- shader objects ----------------------------------------------------------------------------

Shader::Shader(Device* device, ShaderImpl* impl) : DeviceChild(device), m_impl(impl)
{
}

Shader::~Shader()
{
    if (Platform::GLContext::Exists()) {
        Device* device = GetDeviceNoRef();
        DeviceObjects& objects = device->Objects();
        PipelineState& pipe = device->GetImmediateContextNoRef()->Pipeline();
        for (auto it = objects.programs.begin(); it != objects.programs.end();) {
            const auto& key = it->first;
            if (std::find(key.begin(), key.end(), m_impl->id) == key.end()) {
                ++it;
                continue;
            }
            Program* program = it->second.get();
            if (pipe.program == program)
                pipe.program = nullptr;
            if (pipe.computeProgram == program)
                pipe.computeProgram = nullptr;
            if (pipe.boundProgram == program->name)
                pipe.boundProgram = 0;
            if (program->name)
                glDeleteProgram(program->name);
            it = objects.programs.erase(it);
        }
        pipe.programDirty = true;
        pipe.computeDirty = true;
        glDeleteShader(m_impl->shader);
    }
    delete m_impl;
}

ShaderStage Shader::GetStage() const
{
    return m_impl->stage;
}

const char* Shader::GetEntryPoint() const
{
    return m_impl->payload.entryPoint.c_str();
}

Result Device::CreateShader(const Fx::ShaderPayload& payload, Shader** shader)
{
    constexpr const char* op = "CreateShader";
    if (shader)
        *shader = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (static_cast<uint32_t>(payload.stage) >= SHADER_STAGE_COUNT) {
        ORV_SHADER_REFUSE(op) << "stage " << static_cast<uint32_t>(payload.stage) << " is not a shader stage";
        return E_INVALIDARG;
    }
    if (payload.glsl.empty()) {
        ORV_SHADER_REFUSE(op) << "'" << payload.entryPoint << "' has no GLSL";
        return E_INVALIDARG;
    }
    const auto stage = static_cast<ShaderStage>(payload.stage);
    const bool vertexId = stage == ShaderStage::Vertex && payload.glsl.find("gl_VertexID") != std::string::npos;
    const std::string source = vertexId ? WithVertexIdBase(payload.glsl) : payload.glsl;

    const GLuint name = glCreateShader(ToGLShaderType(stage));
    const char* text = source.c_str();
    glShaderSource(name, 1, &text, nullptr);
    glCompileShader(name);
    GLint compiled = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        ORV_SHADER_REFUSE(op) << Fx::ShaderStageName(payload.stage) << " '" << payload.entryPoint
                              << "' does not compile: " << InfoLog(name, false);
        glDeleteShader(name);
        return E_INVALIDARG;
    }
    if (!shader) {
        glDeleteShader(name);
        return S_FALSE;
    }
    auto impl = std::make_unique<ShaderImpl>();
    impl->id = NextObjectId();
    impl->stage = stage;
    impl->shader = name;
    impl->payload = payload;
    impl->payload.glsl.clear();
    impl->payload.glsl.shrink_to_fit();
    impl->usesVertexId = vertexId;
    *shader = new Shader(this, impl.release());
    return S_OK;
}

// ---- programs --------------------------------------------------------------------------------------

namespace {

struct BindingCounts {
    GLuint blocks = 0;
    GLuint units = 0;
    GLuint storage = 0;
    GLuint images = 0;
};

// Moves one stage's bindings apart and records them in the plan.
void PlanStage(Program& program, const ShaderImpl& shader, BindingCounts& next)
{
    const GLuint p = program.name;
    const auto stage = static_cast<uint8_t>(shader.stage);
    const Fx::ShaderPayload& payload = shader.payload;
    for (const Fx::ConstantBufferBinding& cb : payload.constantBuffers) {
        const GLuint index = glGetUniformBlockIndex(p, cb.glslName.c_str());
        if (index == GL_INVALID_INDEX || cb.slot >= CONSTANT_BUFFER_SLOT_COUNT)
            continue;
        const GLuint binding = next.blocks++;
        glUniformBlockBinding(p, index, binding);
        program.blocks.push_back({stage, static_cast<uint8_t>(cb.slot), binding});
    }
    for (const Fx::TextureBinding& t : payload.textures) {
        const GLint location = glGetUniformLocation(p, t.glslName.c_str());
        if (location < 0 || t.textureSlot >= SHADER_RESOURCE_SLOT_COUNT)
            continue;
        const GLuint unit = next.units++;
        glProgramUniform1i(p, location, static_cast<GLint>(unit));
        const int8_t sampler = t.samplerSlot >= 0 && t.samplerSlot < static_cast<int32_t>(SAMPLER_SLOT_COUNT)
                                   ? static_cast<int8_t>(t.samplerSlot)
                                   : int8_t{-1};
        program.textures.push_back({stage, static_cast<uint8_t>(t.textureSlot), sampler,
                                    static_cast<uint8_t>(t.dimension), static_cast<uint8_t>(t.returnType),
                                    t.comparison, unit});
    }
    for (const Fx::BufferBinding& b : payload.buffers) {
        const GLuint index = glGetProgramResourceIndex(p, GL_SHADER_STORAGE_BLOCK, b.glslName.c_str());
        const bool uav = b.slotClass == Fx::SlotClass::UnorderedAccess;
        const uint32_t slots = uav ? UNORDERED_ACCESS_SLOT_COUNT : SHADER_RESOURCE_SLOT_COUNT;
        if (index == GL_INVALID_INDEX || b.slot >= slots)
            continue;
        const GLuint binding = next.storage++;
        glShaderStorageBlockBinding(p, index, binding);
        GLint counterBinding = -1;
        if (!b.counterGlslName.empty()) {
            const GLuint counter = glGetProgramResourceIndex(p, GL_SHADER_STORAGE_BLOCK, b.counterGlslName.c_str());
            if (counter != GL_INVALID_INDEX) {
                counterBinding = static_cast<GLint>(next.storage++);
                glShaderStorageBlockBinding(p, counter, static_cast<GLuint>(counterBinding));
            }
        }
        program.storage.push_back({stage, static_cast<uint8_t>(b.slot), uav, binding, counterBinding});
        program.writes = program.writes || uav;
    }
    for (const Fx::ImageBinding& image : payload.images) {
        const GLint location = glGetUniformLocation(p, image.glslName.c_str());
        if (location < 0 || image.slot >= UNORDERED_ACCESS_SLOT_COUNT)
            continue;
        const GLuint unit = next.images++;
        glProgramUniform1i(p, location, static_cast<GLint>(unit));
        const FormatInfo* declared = image.format ? GetFormatInfo(image.format) : nullptr;
        program.images.push_back({stage, static_cast<uint8_t>(image.slot), static_cast<uint8_t>(image.dimension),
                                  image.readable, unit, declared ? declared->color.internalFormat : 0u});
        program.writes = true;
    }
}

int GetShaderInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Checks the binding points a program needs against GL's; logs the first shortfall.
bool WithinLimits(const Device& device, const BindingCounts& counts, const char* what)
{
    struct Need {
        GLuint count;
        int limit;
        const char* name;
    };
    const Need needs[] = {
        // The context caches 256 texture units.
        {counts.units, std::min(device.GetLimits().maxCombinedTextureUnits, 256), "texture units"},
        {counts.blocks, GetShaderInt(GL_MAX_UNIFORM_BUFFER_BINDINGS), "uniform buffer bindings"},
        {counts.storage, GetShaderInt(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), "storage buffer bindings"},
        {counts.images, device.GetLimits().maxImageUnits, "image units"},
    };
    for (const Need& need : needs) {
        if (static_cast<int>(need.count) > need.limit) {
            ORV_LOG(1, kGpuModule) << "LinkProgram: " << what << " needs " << need.count << " " << need.name
                                   << ", GL offers " << need.limit;
            return false;
        }
    }
    return true;
}

std::string StageList(Shader* const* shaders, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (!shaders[i])
            continue;
        if (!text.empty())
            text += " + ";
        text += Fx::ShaderStageName(static_cast<Fx::ShaderStage>(shaders[i]->GetStage()));
        text += " '";
        text += shaders[i]->GetEntryPoint();
        text += "'";
    }
    return text;
}

} // namespace

Program& FindProgram(Device& device, Shader* const* shaders, size_t count)
{
    std::array<uint64_t, 5> key{};
    for (size_t i = 0; i < count; ++i)
        key[i] = shaders[i] ? shaders[i]->Impl().id : 0;
    DeviceObjects& objects = device.Objects();
    auto found = objects.programs.find(key);
    if (found != objects.programs.end())
        return *found->second;

    auto program = std::make_unique<Program>();
    program->key = key;
    program->compute = count == 1;
    const std::string what = StageList(shaders, count);
    program->name = glCreateProgram();
    for (size_t i = 0; i < count; ++i)
        if (shaders[i])
            glAttachShader(program->name, shaders[i]->Impl().shader);
    glLinkProgram(program->name);
    for (size_t i = 0; i < count; ++i)
        if (shaders[i])
            glDetachShader(program->name, shaders[i]->Impl().shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program->name, GL_LINK_STATUS, &linked);
    if (!linked) {
        ORV_LOG(1, kGpuModule) << "LinkProgram: " << what << " does not link: " << InfoLog(program->name, true);
    } else {
        BindingCounts next;
        for (size_t i = 0; i < count; ++i)
            if (shaders[i])
                PlanStage(*program, shaders[i]->Impl(), next);
        program->valid = WithinLimits(device, next, what.c_str());
        program->tessellation = count == 5 && shaders[1] && shaders[2];
        if (count == 5 && shaders[3] && !program->tessellation) {
            GLint input = 0;
            glGetProgramiv(program->name, GL_GEOMETRY_INPUT_TYPE, &input);
            program->geometryInput = static_cast<GLenum>(input);
        }
        if (!program->compute && shaders[0] && shaders[0]->Impl().usesVertexId)
            program->vertexIdBaseLocation = glGetUniformLocation(program->name, kVertexIdBaseName);
    }
    Program& result = *program;
    objects.programs.emplace(key, std::move(program));
    return result;
}

Result Device::LinkProgram(Shader* vs, Shader* hs, Shader* ds, Shader* gs, Shader* ps)
{
    constexpr const char* op = "LinkProgram";
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    Shader* const shaders[5] = {vs, hs, ds, gs, ps};
    for (uint32_t i = 0; i < 5; ++i) {
        if (shaders[i] && static_cast<uint32_t>(shaders[i]->GetStage()) != i) {
            ORV_SHADER_REFUSE(op) << "a shader of another stage in the place of "
                                  << Fx::ShaderStageName(static_cast<Fx::ShaderStage>(i));
            return E_INVALIDARG;
        }
    }
    if (!vs) {
        ORV_SHADER_REFUSE(op) << "no vertex shader";
        return E_INVALIDARG;
    }
    if ((hs == nullptr) != (ds == nullptr)) {
        ORV_SHADER_REFUSE(op) << "a hull shader needs a domain shader and the other way round";
        return E_INVALIDARG;
    }
    return FindProgram(*this, shaders, 5).valid ? S_OK : E_INVALIDARG;
}

Result Device::LinkComputeProgram(Shader* cs)
{
    constexpr const char* op = "LinkComputeProgram";
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (!cs || cs->GetStage() != ShaderStage::Compute) {
        ORV_SHADER_REFUSE(op) << "no compute shader";
        return E_INVALIDARG;
    }
    Shader* const shaders[1] = {cs};
    return FindProgram(*this, shaders, 1).valid ? S_OK : E_INVALIDARG;
}

// ---- input layouts -----------------------------------------------------------------------------------

namespace {

struct VertexFormat {
    GLint size;
    GLenum type;
    bool normalized;
    bool integer;
};

// GL attribute format of a vertex element format; size 0 when it cannot feed a vertex input.
VertexFormat GetVertexFormat(uint32_t format)
{
    switch (format) {
    case FORMAT_R32G32B32A32_FLOAT: return {4, GL_FLOAT, false, false};
    case FORMAT_R32G32B32A32_UINT: return {4, GL_UNSIGNED_INT, false, true};
    case FORMAT_R32G32B32A32_SINT: return {4, GL_INT, false, true};
    case FORMAT_R32G32B32_FLOAT: return {3, GL_FLOAT, false, false};
    case FORMAT_R32G32B32_UINT: return {3, GL_UNSIGNED_INT, false, true};
    case FORMAT_R32G32B32_SINT: return {3, GL_INT, false, true};
    case FORMAT_R16G16B16A16_FLOAT: return {4, GL_HALF_FLOAT, false, false};
    case FORMAT_R16G16B16A16_UNORM: return {4, GL_UNSIGNED_SHORT, true, false};
    case FORMAT_R16G16B16A16_UINT: return {4, GL_UNSIGNED_SHORT, false, true};
    case FORMAT_R16G16B16A16_SNORM: return {4, GL_SHORT, true, false};
    case FORMAT_R16G16B16A16_SINT: return {4, GL_SHORT, false, true};
    case FORMAT_R32G32_FLOAT: return {2, GL_FLOAT, false, false};
    case FORMAT_R32G32_UINT: return {2, GL_UNSIGNED_INT, false, true};
    case FORMAT_R32G32_SINT: return {2, GL_INT, false, true};
    case FORMAT_R10G10B10A2_UNORM: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, true, false};
    case FORMAT_R11G11B10_FLOAT: return {3, GL_UNSIGNED_INT_10F_11F_11F_REV, false, false};
    case FORMAT_R8G8B8A8_UNORM: return {4, GL_UNSIGNED_BYTE, true, false};
    case FORMAT_R8G8B8A8_UINT: return {4, GL_UNSIGNED_BYTE, false, true};
    case FORMAT_R8G8B8A8_SNORM: return {4, GL_BYTE, true, false};
    case FORMAT_R8G8B8A8_SINT: return {4, GL_BYTE, false, true};
    case FORMAT_R16G16_FLOAT: return {2, GL_HALF_FLOAT, false, false};
    case FORMAT_R16G16_UNORM: return {2, GL_UNSIGNED_SHORT, true, false};
    case FORMAT_R16G16_UINT: return {2, GL_UNSIGNED_SHORT, false, true};
    case FORMAT_R16G16_SNORM: return {2, GL_SHORT, true, false};
    case FORMAT_R16G16_SINT: return {2, GL_SHORT, false, true};
    case FORMAT_R32_FLOAT: return {1, GL_FLOAT, false, false};
    case FORMAT_R32_UINT: return {1, GL_UNSIGNED_INT, false, true};
    case FORMAT_R32_SINT: return {1, GL_INT, false, true};
    case FORMAT_R8G8_UNORM: return {2, GL_UNSIGNED_BYTE, true, false};
    case FORMAT_R8G8_UINT: return {2, GL_UNSIGNED_BYTE, false, true};
    case FORMAT_R8G8_SNORM: return {2, GL_BYTE, true, false};
    case FORMAT_R8G8_SINT: return {2, GL_BYTE, false, true};
    case FORMAT_R16_FLOAT: return {1, GL_HALF_FLOAT, false, false};
    case FORMAT_R16_UNORM: return {1, GL_UNSIGNED_SHORT, true, false};
    case FORMAT_R16_UINT: return {1, GL_UNSIGNED_SHORT, false, true};
    case FORMAT_R16_SNORM: return {1, GL_SHORT, true, false};
    case FORMAT_R16_SINT: return {1, GL_SHORT, false, true};
    case FORMAT_R8_UNORM: return {1, GL_UNSIGNED_BYTE, true, false};
    case FORMAT_R8_UINT: return {1, GL_UNSIGNED_BYTE, false, true};
    case FORMAT_R8_SNORM: return {1, GL_BYTE, true, false};
    case FORMAT_R8_SINT: return {1, GL_BYTE, false, true};
    // GL reads the bytes B, G, R, A and hands the shader R, G, B, A.
    case FORMAT_B8G8R8A8_UNORM: return {GL_BGRA, GL_UNSIGNED_BYTE, true, false};
    default: return {0, 0, false, false};
    }
}

bool SameNameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

} // namespace

InputLayout::InputLayout(Device* device, InputLayoutImpl* impl) : DeviceChild(device), m_impl(impl)
{
}

InputLayout::~InputLayout()
{
    if (Platform::GLContext::Exists()) {
        PipelineState& pipe = GetDeviceNoRef()->GetImmediateContextNoRef()->Pipeline();
        if (pipe.boundVao == m_impl->vao) {
            pipe.boundVao = 0;
            pipe.vertexDirty = true;
        }
        glDeleteVertexArrays(1, &m_impl->vao);
    }
    delete m_impl;
}

uint32_t InputLayout::GetElementCount() const
{
    return static_cast<uint32_t>(m_impl->elements.size());
}

const InputElementDesc* InputLayout::GetElements() const
{
    return m_impl->elements.data();
}

Result Device::CreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* signature,
                                 size_t signatureSize, InputLayout** layout)
{
    constexpr const char* op = "CreateInputLayout";
    if (layout)
        *layout = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    if (count > 0 && !elements) {
        ORV_SHADER_REFUSE(op) << count << " elements without an array";
        return E_INVALIDARG;
    }
    std::vector<Fx::SignatureElement> inputs;
    if ((signature || signatureSize || count) && !Fx::DecodeInputSignature(signature, signatureSize, inputs)) {
        ORV_SHADER_REFUSE(op) << "the input signature (" << signatureSize << " bytes) cannot be read";
        return E_INVALIDARG;
    }

    auto impl = std::make_unique<InputLayoutImpl>();
    impl->elements.assign(elements, elements + count);
    impl->names.reserve(count);
    const int maxBindings = std::min(static_cast<int>(VERTEX_INPUT_SLOT_COUNT), GetShaderInt(GL_MAX_VERTEX_ATTRIB_BINDINGS));
    uint32_t slotOffset[VERTEX_INPUT_SLOT_COUNT] = {};
    int32_t slotClass[VERTEX_INPUT_SLOT_COUNT];
    uint32_t slotRate[VERTEX_INPUT_SLOT_COUNT] = {};
    std::fill(std::begin(slotClass), std::end(slotClass), -1);
    for (uint32_t i = 0; i < count; ++i) {
        InputElementDesc& e = impl->elements[i];
        if (!e.SemanticName || e.SemanticName[0] == '\0') {
            ORV_SHADER_REFUSE(op) << "element " << i << " has no semantic name";
            return E_INVALIDARG;
        }
        const VertexFormat vf = GetVertexFormat(e.Format);
        if (vf.size == 0) {
            ORV_SHADER_REFUSE(op) << "element " << i << " (" << e.SemanticName << ") Format " << e.Format << " ("
                                  << GetFormatName(e.Format) << ") cannot feed a vertex input";
            return E_INVALIDARG;
        }
        if (static_cast<int>(e.InputSlot) >= maxBindings) {
            ORV_SHADER_REFUSE(op) << "element " << i << " InputSlot " << e.InputSlot << " outside 0.." << maxBindings - 1;
            return E_INVALIDARG;
        }
        if (e.InputSlotClass > INPUT_PER_INSTANCE_DATA ||
            (e.InputSlotClass == INPUT_PER_VERTEX_DATA && e.InstanceDataStepRate != 0)) {
            ORV_SHADER_REFUSE(op) << "element " << i << " InputSlotClass " << e.InputSlotClass
                                  << " with InstanceDataStepRate " << e.InstanceDataStepRate;
            return E_INVALIDARG;
        }
        const uint32_t slot = e.InputSlot;
        if (slotClass[slot] >= 0 && (static_cast<uint32_t>(slotClass[slot]) != e.InputSlotClass ||
                                     slotRate[slot] != e.InstanceDataStepRate)) {
            ORV_SHADER_REFUSE(op) << "elements of input slot " << slot << " differ in class or step rate";
            return E_INVALIDARG;
        }
        slotClass[slot] = static_cast<int32_t>(e.InputSlotClass);
        slotRate[slot] = e.InstanceDataStepRate;
        if (e.AlignedByteOffset == APPEND_ALIGNED_ELEMENT)
            e.AlignedByteOffset = slotOffset[slot];
        slotOffset[slot] = e.AlignedByteOffset + GetFormatInfo(e.Format)->blockBytes;
        impl->names.emplace_back(e.SemanticName);
        impl->slotMask |= 1u << slot;
    }
    for (uint32_t i = 0; i < count; ++i)
        impl->elements[i].SemanticName = impl->names[i].c_str();

    // Every input of the vertex shader needs an element.
    std::vector<int32_t> match(inputs.size(), -1);
    for (size_t s = 0; s < inputs.size(); ++s) {
        for (uint32_t i = 0; i < count && match[s] < 0; ++i)
            if (impl->elements[i].SemanticIndex == inputs[s].semanticIndex &&
                SameNameNoCase(inputs[s].semanticName, impl->elements[i].SemanticName))
                match[s] = static_cast<int32_t>(i);
        if (match[s] < 0) {
            ORV_SHADER_REFUSE(op) << "the vertex shader's input " << inputs[s].semanticName << inputs[s].semanticIndex
                                  << " has no element in the layout";
            return E_INVALIDARG;
        }
    }
    if (!layout)
        return S_FALSE;

    glCreateVertexArrays(1, &impl->vao);
    for (size_t s = 0; s < inputs.size(); ++s) {
        const InputElementDesc& e = impl->elements[static_cast<size_t>(match[s])];
        const VertexFormat vf = GetVertexFormat(e.Format);
        const GLuint location = inputs[s].location;
        glEnableVertexArrayAttrib(impl->vao, location);
        if (vf.integer)
            glVertexArrayAttribIFormat(impl->vao, location, vf.size, vf.type, e.AlignedByteOffset);
        else
            glVertexArrayAttribFormat(impl->vao, location, vf.size, vf.type, vf.normalized ? GL_TRUE : GL_FALSE,
                                      e.AlignedByteOffset);
        glVertexArrayAttribBinding(impl->vao, location, e.InputSlot);
    }
    for (uint32_t slot = 0; slot < VERTEX_INPUT_SLOT_COUNT; ++slot) {
        if (slotClass[slot] != INPUT_PER_INSTANCE_DATA)
            continue;
        // A step rate of 0 keeps the first element for every instance.
        glVertexArrayBindingDivisor(impl->vao, slot, slotRate[slot] ? slotRate[slot] : 0x7FFFFFFFu);
    }
    impl->id = NextObjectId();
    *layout = new InputLayout(this, impl.release());
    return S_OK;
}

} // namespace Orvane::Gpu

#undef ORV_SHADER_REFUSE

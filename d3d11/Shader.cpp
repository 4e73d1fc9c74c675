#include "d3d11/Shader.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "platform/fx/Effect.h"
#include "platform/fx/EffectCompiler.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\Shader";
constexpr uint32_t kFeatureLevel11_0 = 0xB000;
constexpr uint32_t kDefaultEffectFlags = 0xC000;
constexpr uint32_t kMaxLayoutElements = 64;

} // namespace

std::string Shader::StripLineDirectives(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\0')
            ++end;
        if (end < text.size())
            ++end; // the terminating byte belongs to the line
        const std::string_view line(text.data() + pos, end - pos);
        const bool directive = line.size() >= 6 && Core::StrNICmp(line, "#line ", 6) == 0;
        if (!directive)
            out.append(text, pos, end - pos);
        pos = end;
    }
    return out;
}

namespace {

uint32_t ElementHash(const VertexElement& e)
{
    uint32_t nameHash = 5381;
    if (e.SemanticName) {
        const size_t length = strnlen(e.SemanticName, 16);
        for (size_t i = length; i-- > 0;)
            nameHash = nameHash * 4u + static_cast<uint32_t>(static_cast<signed char>(e.SemanticName[i]));
    }
    return nameHash + 7u * e.SemanticIndex + 23u * e.Format + 37u * e.InputSlotClass + 41u * e.InstanceDataStepRate;
}

} // namespace

// One cached layout with what it was made from: the signature pointer and a full copy of
// the elements (semantic names as strings), compared on every hit so that element sets
// sharing a hash never share a layout.
struct Shader::CachedLayout {
    const void* signature = nullptr;
    std::vector<VertexElement> elements;
    std::vector<std::string> names;
    InputLayout* layout = nullptr;

    bool Matches(const VertexElement* others, uint32_t count, const void* otherSignature) const
    {
        if (otherSignature != signature || count != elements.size())
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            const VertexElement& a = elements[i];
            const VertexElement& b = others[i];
            const std::string otherName = b.SemanticName ? b.SemanticName : "";
            if (names[i] != otherName || (a.SemanticName == nullptr) != (b.SemanticName == nullptr) ||
                a.SemanticIndex != b.SemanticIndex || a.Format != b.Format || a.InputSlot != b.InputSlot ||
                a.AlignedByteOffset != b.AlignedByteOffset || a.InputSlotClass != b.InputSlotClass ||
                a.InstanceDataStepRate != b.InstanceDataStepRate)
                return false;
        }
        return true;
    }
};

Shader::Shader()
{
    RenderDevice::Register(this);
    if (RenderDevice* device = RenderDevice::GetD3D11Instance())
        device->RegisterShader(this);
}

Shader::~Shader()
{
    RenderDevice::Unregister(this);
    if (RenderDevice* device = RenderDevice::GetD3D11Instance())
        device->UnregisterShader(this);
    for (auto& [key, entries] : m_inputLayouts)
        for (CachedLayout& entry : entries)
            entry.layout->Release();
    m_inputLayouts.clear();
    if (m_effect) {
        for (ShaderTechnique* technique : m_techniques)
            delete technique;
        m_techniques.clear();
        for (ShaderParam* param : m_params)
            delete param;
        m_params.clear();
        m_boundResources.clear();
        m_effect.reset();
    }
    m_compiled.reset();
}

void Shader::OnEndFrame()
{
    for (ShaderParam* param : m_boundResources) {
        if (param->GetBoundKinds() & ShaderParam::kBoundUnorderedAccess)
            param->SetUnorderedAccessView(nullptr);
        else
            param->SetShaderResourceView(nullptr);
    }
}

bool Shader::LoadFromFile(const std::string& fileName, Fx::IncludeHandler* includes, const ShaderMacro* macros,
                          uint32_t flags)
{
    if (m_effect) {
        ORV_FAIL(kModule) << "Shader.Create: allready created";
        return false;
    }
    Core::FileStream file;
    if (!file.Open(fileName)) {
        m_errorText = "Unable to open shaderfile";
        ORV_FAIL(kModule) << "unable to open shaderfile: " << fileName;
        return false;
    }
    ORV_LOG(0, kModule) << "Shader.Create: " << fileName;
    const uint64_t size = file.GetSize();
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    const uint64_t read = size ? file.Read(buffer.data(), size) : 0;
    m_fileName = fileName;
    const bool result = CreateFromSource(fileName, buffer.data(), static_cast<size_t>(read), includes, macros, flags);
    file.Close();
    return result;
}

bool Shader::CreateFromFile(const std::string& fileName, Fx::IncludeHandler* includes, const ShaderMacro* macros,
                            uint32_t macroCount)
{
    // The counted list becomes a terminated one for the preprocessor.
    std::vector<ShaderMacro> list;
    for (uint32_t i = 0; macros && i < macroCount && macros[i].Name; ++i)
        list.push_back(macros[i]);
    list.push_back(ShaderMacro{});
    return LoadFromFile(fileName, includes, list.data(), 0);
}

bool Shader::CreateFromSource(const std::string& name, const char* source, size_t size, Fx::IncludeHandler* includes,
                              const ShaderMacro* macros, uint32_t flags)
{
    if (!Preprocess(name, source, size, includes, macros))
        return false;
    return CompileAndCreate(name, m_preprocessed.data(), m_preprocessed.size(), flags);
}

bool Shader::Preprocess(const std::string& name, const char* source, size_t size, Fx::IncludeHandler* includes,
                        const ShaderMacro* macros)
{
    if (m_effect) {
        ORV_FAIL(kModule) << "Shader.Create: already created";
        return false;
    }
    m_compiled.reset();
    const char* data = source;
    const size_t dataSize = size;
    ORV_ASSERT(kModule, data != 0) << "invalid data";
    ORV_ASSERT(kModule, dataSize > 0) << "invalid dataSize";
    if (!data || dataSize == 0) {
        m_errorText = "invalid data";
        return false;
    }
    m_source.assign(source, strnlen(source, size));
    m_preprocessed.clear();

    // The caller's macros in order, then the built-in ones; the table is sized to the list.
    std::vector<Fx::ShaderMacro> table;
    for (const ShaderMacro* m = macros; m && m->Name; ++m)
        table.push_back({m->Name, m->Definition ? m->Definition : ""});
    const RenderDevice* device = RenderDevice::GetD3D11Instance();
    const uint32_t featureLevel = device ? device->GetFeatureLevel() : 0;
    if (featureLevel >= kFeatureLevel11_0)
        table.push_back({"CS50_ENABLED", "1"});
    table.push_back({"WARPSIZE", "64"});
    char samples[16];
    std::snprintf(samples, sizeof(samples), "%d", device ? device->GetSettings().multisample : 1);
    table.push_back({"NUM_MSAA_SAMPLES", samples});

    std::string output, errors;
    if (!Fx::PreprocessEffect(name, source, size, table, includes, output, errors)) {
        if (!errors.empty()) {
            m_errorText = "Shader.Preprocess: \n" + errors;
            ORV_LOG(1, kModule) << m_errorText;
        } else {
            m_errorText = "unable to create shader";
            ORV_LOG(1, kModule) << m_errorText;
        }
        return false;
    }
    m_preprocessed = StripLineDirectives(output);
    return true;
}

bool Shader::CompileText(const std::string& name, const char* text, size_t length, std::vector<uint8_t>& bytes)
{
    std::string errors;
    const bool ok = text && length > 0 && Fx::CompileEffect(name, text, length, bytes, errors);
    if (!ok) {
        m_errorText = errors.empty() ? std::string("unable to create shader") : "Shader.Create: \n" + errors;
        ORV_LOG(1, kModule) << m_errorText;
        bytes.clear();
        return false;
    }
    return true;
}

std::unique_ptr<ShaderBlob> Shader::Compile(const std::string& name, const char* text, size_t length)
{
    std::vector<uint8_t> bytes;
    if (!CompileText(name, text, length, bytes))
        return nullptr;
    return std::make_unique<ShaderBlob>(std::move(bytes));
}

bool Shader::CompileAndCreate(const std::string& name, const char* text, size_t length, uint32_t flags)
{
    if (m_effect) {
        ORV_FAIL(kModule) << "Shader.Create: already created";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!CompileText(name, text, length, bytes))
        return false;
    auto blob = std::make_unique<ShaderBlob>(std::move(bytes));
    const bool result = Create(blob->GetBufferPointer(), blob->GetBufferSize(), flags);
    m_compiled = std::move(blob);
    return result;
}

bool Shader::Create(const void* data, size_t size, uint32_t flags)
{
    if (m_effect) {
        ORV_FAIL(kModule) << "Shader.Create: already created";
        return false;
    }
    if (flags == 0)
        flags = kDefaultEffectFlags;
    if (!m_compiled && data && size > 0)
        m_compiled = std::make_unique<ShaderBlob>(
            std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size));

    Gpu::Device* device = RenderDevice::CurrentDevice();
    std::unique_ptr<Fx::Effect> effect;
    if (data && size > 0 && device)
        effect = Fx::Effect::Create(data, size, flags, device);
    if (!effect) {
        ORV_LOG(1, kModule) << "Shader::Create failed.";
        return false;
    }
    if (!OnCreatingEffect())
        return false;
    m_effect = std::move(effect);

    Fx::EffectDesc desc;
    m_effect->GetDesc(&desc);
    for (uint32_t i = 0; i < desc.GlobalVariables; ++i) {
        Fx::Variable* variable = m_effect->GetVariableByIndex(i);
        if (!variable || !variable->IsValid())
            continue;
        auto* param = new ShaderParam();
        param->Create(this, variable);
        m_params.push_back(param);
    }
    for (uint32_t i = 0; i < desc.ConstantBuffers; ++i) {
        Fx::Variable* variable = m_effect->GetConstantBufferByIndex(i);
        if (!variable || !variable->IsValid())
            continue;
        auto* param = new ShaderParam();
        param->Create(this, variable);
        m_params.push_back(param);
    }
    for (uint32_t i = 0; i < desc.Techniques; ++i) {
        Fx::Technique* technique = m_effect->GetTechniqueByIndex(i);
        if (!technique || !technique->IsValid())
            continue;
        auto* wrapper = new ShaderTechnique(this);
        wrapper->Create(technique);
        m_techniques.push_back(wrapper);
    }
    if (!m_techniques.empty())
        m_selectedTechnique = m_techniques.front();
    return OnEffectCreated();
}

ShaderParam* Shader::GetParameterByIndex(uint32_t index)
{
    if (index >= m_params.size()) {
        ORV_LOG_AT(2, kModule, __LINE__, "index < m_params.size()") << "index out of bounds";
        return nullptr;
    }
    return m_params[index];
}

ShaderParam* Shader::GetParameterByName(const std::string& name)
{
    for (ShaderParam* param : m_params)
        if (param->GetName() && Core::StrICmp(param->GetName(), name) == 0)
            return param;
    return nullptr;
}

ShaderParam* Shader::GetParameterBySemantic(const char* semantic)
{
    if (!semantic)
        return nullptr;
    for (ShaderParam* param : m_params)
        if (param->GetSemantic() && Core::StrICmp(param->GetSemantic(), semantic) == 0)
            return param;
    return nullptr;
}

ShaderTechnique* Shader::GetTechniqueByIndex(uint32_t index)
{
    if (index >= m_techniques.size()) {
        ORV_LOG_AT(2, kModule, __LINE__, "index < m_techniques.size()") << "index out of bounds";
        return nullptr;
    }
    return m_techniques[index];
}

ShaderTechnique* Shader::GetTechniqueByName(const char* name)
{
    if (!name)
        return nullptr;
    for (ShaderTechnique* technique : m_techniques)
        if (technique->GetName() && std::strcmp(technique->GetName(), name) == 0)
            return technique;
    return nullptr;
}

bool Shader::SelectTechnique(ShaderTechnique* technique)
{
    ORV_ASSERT(kModule, m_effect != 0) << "invalid effect";
    m_selectedTechnique = technique;
    return technique != nullptr;
}

uint32_t Shader::GetNumPasses()
{
    ORV_ASSERT(kModule, m_effect != 0) << "invalid effect";
    ORV_ASSERT(kModule, m_selectedTechnique != 0) << "invalid technique";
    return m_effect && m_selectedTechnique ? m_selectedTechnique->GetNumPasses() : 0;
}

bool Shader::ApplyPass(uint32_t pass)
{
    ORV_ASSERT(kModule, m_effect != 0) << "invalid effect";
    ORV_ASSERT(kModule, m_selectedTechnique != 0) << "invalid technique";
    if (!m_effect || !m_selectedTechnique)
        return false;
    if (pass >= m_selectedTechnique->GetNumPasses()) {
        ORV_LOG_AT(2, kModule, __LINE__, "pass < m_selectedTechnique->GetDesc().Passes") << "invalid pass index";
        return false;
    }
    Fx::Pass* effectPass = m_selectedTechnique->GetTechnique()->GetPassByIndex(pass);
    Gpu::Context* context = RenderDevice::CurrentContext();
    return effectPass && context && effectPass->Apply(0, context);
}

void Shader::EndPass()
{
    ORV_ASSERT(kModule, m_effect != 0) << "invalid effect";
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!context)
        return;
    Gpu::ShaderResourceView* nullViews[Gpu::SHADER_RESOURCE_SLOT_COUNT] = {};
    context->CSSetShaderResources(0, Gpu::SHADER_RESOURCE_SLOT_COUNT, nullViews);
    const RenderDevice* device = RenderDevice::GetD3D11Instance();
    const uint32_t uavSlots = device && device->GetFeatureLevel() >= kFeatureLevel11_0 ? 8u : 1u;
    Gpu::UnorderedAccessView* nullUavs[8] = {};
    context->CSSetUnorderedAccessViews(0, uavSlots, nullUavs, nullptr);
}

void Shader::End()
{
    ORV_ASSERT(kModule, m_effect != 0) << "invalid effect";
}

InputLayout* Shader::GetInputLayout(const VertexElement* elements, uint32_t count, const void* signature,
                                    size_t signatureSize)
{
    if (count > kMaxLayoutElements || (count > 0 && !elements)) {
        ORV_LOG(1, kModule) << "Error: invalid input layout for shader.";
        return nullptr;
    }
    uint32_t setHash = 0;
    for (uint32_t i = 0; i < count; ++i)
        setHash ^= ElementHash(elements[i]);
    const uint64_t key = reinterpret_cast<uintptr_t>(signature) ^ (static_cast<uint64_t>(setHash) << 32);

    std::vector<CachedLayout>& entries = m_inputLayouts[key];
    for (const CachedLayout& entry : entries)
        if (entry.Matches(elements, count, signature))
            return entry.layout;

    Gpu::InputElementDesc descs[kMaxLayoutElements];
    for (uint32_t i = 0; i < count; ++i) {
        descs[i].SemanticName = elements[i].SemanticName;
        descs[i].SemanticIndex = elements[i].SemanticIndex;
        descs[i].Format = elements[i].Format;
        descs[i].InputSlot = elements[i].InputSlot;
        descs[i].AlignedByteOffset = elements[i].AlignedByteOffset;
        descs[i].InputSlotClass = elements[i].InputSlotClass;
        descs[i].InstanceDataStepRate = elements[i].InstanceDataStepRate;
    }
    auto* layout = new InputLayout();
    if (!layout->Create(descs, count, signature, signatureSize)) {
        layout->Release();
        if (entries.empty())
            m_inputLayouts.erase(key);
        ORV_LOG(1, kModule) << "Error: invalid input layout for shader.";
        return nullptr;
    }
    CachedLayout entry;
    entry.signature = signature;
    entry.elements.assign(elements, elements + count);
    for (uint32_t i = 0; i < count; ++i)
        entry.names.emplace_back(elements[i].SemanticName ? elements[i].SemanticName : "");
    entry.layout = layout;
    entries.push_back(std::move(entry));
    return layout;
}

InputLayout* Shader::GetInputLayoutWrapped(const WrappedVertexElement* elements, uint32_t count,
                                           const void* signature, size_t signatureSize)
{
    VertexElement plain[kMaxLayoutElements];
    const uint32_t n = count < kMaxLayoutElements ? count : kMaxLayoutElements;
    for (uint32_t i = 0; i < n; ++i)
        plain[i] = elements[i].Element;
    return GetInputLayout(plain, n, signature, signatureSize);
}

size_t Shader::GetInputLayoutCount() const
{
    size_t count = 0;
    for (const auto& [key, entries] : m_inputLayouts)
        count += entries.size();
    return count;
}

} // namespace Orvane::D3D11

#include "fwd/DefaultShaderInstance.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/Shader.h"

#include <cstdlib>
#include <cstring>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "DefaultShaderInstance";
constexpr const char* kSourceName = "ObjectUberShader";

// Holds no reference of its own: the first acquirer's reference is the creation reference.
Shader* g_objectUberShader = nullptr;

// The hexadecimal number at the start of the text, as "%x" reads it; 0 without one.
uint32_t LeadingHex(const std::string& text)
{
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

const char* DefaultShaderInstance::GetSource(uint32_t* length)
{
    const char* text = nullptr;
    uint32_t size = 0;
    if (!FindBuiltInEffectSource(kSourceName, &text, &size))
        size = 0;
    if (length)
        *length = size;
    return text;
}

void AcquireObjectUberShader(Shader*& shader)
{
    if (!g_objectUberShader) {
        uint32_t length = 0;
        const char* source = DefaultShaderInstance::GetSource(&length);
        g_objectUberShader = new Shader(source, length);
    } else {
        g_objectUberShader->AddRef();
    }
    g_objectUberShader->SetUseCache(1);
    shader = g_objectUberShader;
}

void ReleaseObjectUberShader(Shader*& shader)
{
    if (!shader)
        return;
    Shader* released = shader;
    shader = nullptr;
    if (released->Release() == 0 && released == g_objectUberShader)
        g_objectUberShader = nullptr;
}

std::string DefaultShaderInstance::WriteVariantList(const Shader* shader)
{
    std::string text = "version_001 ";
    if (!shader)
        return text;
    for (size_t i = 0; i < shader->GetVariantCount(); ++i) {
        const ShaderVariant* variant = shader->GetVariant(i);
        text += Core::FormatString("%x_%x ", variant->m_key.m_featureMask, variant->m_key.m_extraDefineMask);
    }
    return text;
}

void DefaultShaderInstance::PrecompileVariantList(Shader* shader, const char* text)
{
    if (!shader)
        return;
    const size_t before = shader->GetVariantCount();
    const std::string list = text ? text : "";
    size_t position = 0;
    while (position < list.size()) {
        const size_t start = list.find_first_not_of(' ', position);
        if (start == std::string::npos)
            break;
        size_t end = list.find(' ', start);
        if (end == std::string::npos)
            end = list.size();
        position = end;
        const std::string token = list.substr(start, end - start);
        const size_t underscore = token.find('_');
        if (underscore == std::string::npos)
            continue;
        if (Core::StrNICmp(token, "version", 7) == 0)
            continue;
        ShaderVariantKey key;
        key.m_featureMask = LeadingHex(token.substr(0, underscore));
        key.m_extraDefineMask = LeadingHex(token.substr(underscore + 1));
        shader->QueueVariantCompile(key);
    }
    shader->WaitForCompileThreads();
    ORV_MESSAGE(kModule) << "Precompiled " << (shader->GetVariantCount() - before) << " shaders.";
}

} // namespace Orvane::Fwd

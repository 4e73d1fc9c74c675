#include "fwd/ShaderInclude.h"

#include "Core/System/StringUtils.h"
#include "fwd/EmbeddedShaderTexts.h"

#include <cstring>

namespace Orvane::Fwd {

namespace {

constexpr const char* kGeneratedCodeName = "GeneratedProceduralShaderCode.h";

// Names served with the text of another header.
struct Alias {
    const char* name;
    const char* target;
};
constexpr Alias kAliases[] = {{"GradientFunctionsShader.h", "GradientFunctions.h"}};

} // namespace

bool ShaderInclude::FindHeader(const std::string& fileName, const char** text, uint32_t* bytes)
{
    const char* name = fileName.c_str();
    for (const Alias& alias : kAliases)
        if (Core::StrICmp(fileName, alias.name) == 0)
            name = alias.target;
    for (const EmbeddedShaderText* header = kEmbeddedShaderHeaders; header->name; ++header) {
        if (Core::StrICmp(name, header->name) == 0) {
            *text = header->text;
            *bytes = header->size;
            return true;
        }
    }
    return false;
}

bool ShaderInclude::Open(Fx::IncludeType, const std::string& fileName, const void*, const void** data,
                         uint32_t* bytes)
{
    if (Core::StrICmp(fileName, kGeneratedCodeName) == 0) {
        *data = m_generatedCode;
        *bytes = m_generatedCode ? static_cast<uint32_t>(std::strlen(m_generatedCode)) : 0u;
        return true;
    }
    const char* text = nullptr;
    uint32_t size = 0;
    if (!FindHeader(fileName, &text, &size))
        return false;
    *data = text;
    *bytes = size;
    return true;
}

} // namespace Orvane::Fwd

#pragma once
// The include handler of every effect the renderer compiles at run time: serves the built-in
// headers by name (ASCII case ignored) from text held in the program, and
// "GeneratedProceduralShaderCode.h" from the text its creator hands over. Made for one
// preprocess and freed right after it.
#include "platform/fx/EffectCompiler.h"

#include <cstdint>
#include <string>

namespace Orvane::Fwd {

class ShaderInclude : public Fx::IncludeHandler {
public:
    // The generated code is NUL-terminated text that must outlive the handler; null when
    // there is none.
    explicit ShaderInclude(const char* generatedCode = nullptr) : m_generatedCode(generatedCode) {}

    // Serves a built-in header or the generated code (null and 0 bytes when there is none);
    // any other name fails with the outputs untouched. The type and parent are ignored.
    bool Open(Fx::IncludeType type, const std::string& fileName, const void* parentData, const void** data,
              uint32_t* bytes) override;
    // The texts are never freed.
    void Close(const void*) override {}

    // The built-in header of that name (ASCII case ignored), or false.
    static bool FindHeader(const std::string& fileName, const char** text, uint32_t* bytes);

private:
    const char* m_generatedCode;
};

} // namespace Orvane::Fwd

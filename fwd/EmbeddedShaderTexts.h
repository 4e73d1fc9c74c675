#pragma once
// The built-in HLSL texts the build embeds from fwd/shaders: headers that effects include by
// name and the sources of the built-in effects. Each text ends with a zero byte that its byte
// count leaves out. Both tables end with a row whose name is null.
#include <cstdint>

namespace Orvane::Fwd {

struct EmbeddedShaderText {
    const char* name;
    const char* text;
    uint32_t size;
};

// Headers under their file names ("ShaderSharedStructures.h").
extern const EmbeddedShaderText kEmbeddedShaderHeaders[];
// Effects under their names ("CloneAffectorsShader").
extern const EmbeddedShaderText kEmbeddedShaderEffects[];

} // namespace Orvane::Fwd

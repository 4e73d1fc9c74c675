#pragma once
// glslang behind a narrow interface: the HLSL preprocessor, HLSL to SPIR-V for one entry
// point, and a GLSL syntax check (used by tests to validate what SPIRV-Cross writes).
// glslang is initialised once per process; every call makes its own shader objects, so calls
// may run on any number of threads.
#include "platform/fx/EffectCompiler.h"
#include "platform/fx/ShaderPayload.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Fx::Detail {

bool PreprocessHlsl(const std::string& sourceName, const char* source, size_t size,
                    const std::vector<ShaderMacro>& macros, IncludeHandler* includes, std::string& output,
                    std::string& errors);

// Compiles one entry point. Errors and warnings are appended to `messages` as
// "file(line): error: ..." lines.
bool CompileHlslToSpirv(const std::string& sourceName, const std::string& text, ShaderStage stage,
                        const std::string& entry, std::vector<uint32_t>& spirv, std::string& messages);

// Compiles GLSL 4.50 for an OpenGL target; answers the info log on failure.
bool CheckGlsl(ShaderStage stage, const std::string& glsl, std::string& log);

} // namespace Orvane::Fx::Detail

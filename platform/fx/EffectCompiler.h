#pragma once
// The compile side of the effect layer: preprocessing of effect source, compilation of an
// effect (techniques, passes, state blocks, annotations and HLSL shaders) into the bytes of
// our own compiled-effect container, and loading those bytes back into a reflection.
//
// Every function here may run on any thread; calls share nothing but the HLSL front end's
// one-time process initialisation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Fx {

struct EffectReflection;

struct ShaderMacro {
    std::string name;
    std::string definition;
};

enum class IncludeType : uint32_t { Local = 0, System = 1 };

// Serves #include: Open answers the bytes of the named file (they stay valid until Close),
// given the kind of include and the data pointer of the including file (null for the main
// source). Open answering false makes preprocessing fail with a message naming the file
// and the line of the directive.
class IncludeHandler {
public:
    virtual ~IncludeHandler() = default;
    virtual bool Open(IncludeType type, const std::string& fileName, const void* parentData, const void** data,
                      uint32_t* bytes) = 0;
    virtual void Close(const void* data) = 0;
};

// Runs the preprocessor over the source. The output keeps line structure and carries
// `#line` directives where included files begin and end. Errors come back as text naming
// file and line ("name(line): error: ...").
bool PreprocessEffect(const std::string& sourceName, const char* source, size_t size,
                      const std::vector<ShaderMacro>& macros, IncludeHandler* includes, std::string& output,
                      std::string& errors);

// Compiles effect text (preprocessed or not; without includes) into container bytes.
// Errors and warnings come back as text naming file and line.
bool CompileEffect(const std::string& sourceName, const char* text, size_t size, std::vector<uint8_t>& bytes,
                   std::string& errors);

// Preprocesses and compiles in one step.
bool CompileEffectSource(const std::string& sourceName, const char* source, size_t size,
                         const std::vector<ShaderMacro>& macros, IncludeHandler* includes,
                         std::vector<uint8_t>& bytes, std::string& errors);

// Reads container bytes. Every offset, size and index is checked; truncated, corrupt or
// foreign bytes (including the platform's own compiled effects) are refused with a reason.
bool LoadEffect(const void* data, size_t size, EffectReflection& effect, std::string& error);

// Writes an effect into container bytes (what CompileEffect answers).
std::vector<uint8_t> SaveEffect(const EffectReflection& effect);

} // namespace Orvane::Fx

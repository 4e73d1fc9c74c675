#pragma once
// Our parser of effect syntax over preprocessed text. It reads what the HLSL front end
// cannot: annotations, initial values of parameters, sampler bodies, state blocks,
// techniques and passes, shader variables. It also records structs, constant buffers,
// functions and the declarations glslang will see, and produces the plain HLSL for glslang
// with every effect-only construct blanked out (replaced by spaces, line feeds kept), so line
// numbers stay those of the source.
#include "platform/fx/EffectReflection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Fx::Detail {

struct SourceLocation {
    uint32_t file = 0; // index into ParsedEffect::files
    uint32_t line = 1;
    uint32_t column = 1;
};

// An HLSL type as declared.
struct ParsedType {
    std::string name; // "float4x4", "Texture2D", a struct name (after typedefs are resolved)
    VariableClass cls = VariableClass::Scalar;
    VariableType type = VariableType::Float;
    uint32_t rows = 1;
    uint32_t columns = 1;
    std::vector<uint32_t> arrayDims;
    int32_t structIndex = -1;   // for structs: index into ParsedEffect::structs
    std::string templateText;   // text between < and > for templated objects
    int32_t elementStruct = -1; // structured buffers of a struct: its index
};

// A constant value: numbers (one per scalar component, flattened) or a string.
struct ParsedValue {
    std::vector<double> numbers;
    bool isString = false;
    std::string text;
};

struct ParsedAnnotation {
    std::string name;
    ParsedType type;
    ParsedValue value;
};

struct ParsedMember {
    std::string name;
    std::string semantic;
    ParsedType type;
};

struct ParsedStruct {
    std::string name;
    std::vector<ParsedMember> members;
};

// A shader named by a pass or a shader variable.
struct ShaderRef {
    enum class Kind { None, Null, Compile, Variable };
    Kind kind = Kind::None;
    std::string profile; // "vs_5_0"
    ShaderStage stage = ShaderStage::Vertex;
    std::string entry;
    std::vector<std::string> args; // argument texts for the entry's uniform parameters
    std::string variable;
    SourceLocation location;
};

struct ParsedVariable {
    std::string name;
    std::string semantic;
    ParsedType type;
    std::vector<ParsedAnnotation> annotations;
    SourceLocation location;
    bool hasInitializer = false;
    ParsedValue initializer;
    int32_t cbuffer = -1;     // index into ParsedEffect::cbuffers; -1 for loose globals
    char registerClass = 0;   // 't', 's', 'u', 'b', 'c' from register(...)
    int32_t registerIndex = -1;
    int32_t packOffset = -1;  // bytes, from packoffset(c#.x) or register(c#)
    int32_t stateBlock = -1;  // index into the matching state list
    ShaderRef shader;         // shader variables
};

struct ParsedCBuffer {
    std::string name;
    int32_t registerIndex = -1;
    SourceLocation location;
    std::vector<uint32_t> variables;
};

struct ParsedPass {
    std::string name;
    std::vector<ParsedAnnotation> annotations;
    SourceLocation location;
    ShaderRef shaders[ShaderStageCount];
    bool setsBlend = false;
    std::string blendVariable; // empty for NULL
    float blendFactor[4] = {0, 0, 0, 0};
    uint32_t sampleMask = 0xFFFFFFFFu;
    bool setsDepthStencil = false;
    std::string depthStencilVariable;
    uint32_t stencilRef = 0;
    bool setsRasterizer = false;
    std::string rasterizerVariable;
    SourceLocation blendLocation, depthStencilLocation, rasterizerLocation;
};

struct ParsedTechnique {
    std::string name;
    std::vector<ParsedAnnotation> annotations;
    std::vector<ParsedPass> passes;
};

struct ParsedParameter {
    std::string text; // the parameter's declaration as written
    std::string name;
    bool isUniform = false;
};

struct ParsedFunction {
    std::string name;
    std::string attributes; // attribute groups in front of it, as written
    std::string returnType;
    std::string semantic;
    std::vector<ParsedParameter> parameters;
    bool hasBody = false;
    SourceLocation location;
};

struct ParsedEffect {
    std::vector<std::string> files;
    std::vector<ParsedStruct> structs;
    std::vector<ParsedVariable> variables; // parameters only (no static or groupshared), declaration order
    std::vector<ParsedCBuffer> cbuffers;
    std::vector<ParsedFunction> functions;
    std::vector<ParsedTechnique> techniques;
    std::vector<SamplerDesc> samplers;
    std::vector<BlendDesc> blends;
    std::vector<DepthStencilDesc> depthStencils;
    std::vector<RasterizerDesc> rasterizers;
    std::string hlsl; // the text for glslang

    std::string Where(const SourceLocation& location) const;
    const ParsedFunction* FindFunction(const std::string& name) const;
    int32_t FindVariable(const std::string& name) const;
};

// Parses preprocessed effect text; errors are appended as "file(line,column): error: ...".
bool ParseEffect(const std::string& sourceName, std::string_view text, ParsedEffect& effect, std::string& errors);

// Applies one state-block assignment (`name[index] = value`, index -1 without brackets) to a
// description; answers false with a reason for an unknown state or value. A blend state
// assignment without index applies to all eight render targets.
bool ApplySamplerState(SamplerDesc& desc, const std::string& name, int index, const std::string& ident,
                       const std::vector<double>& numbers, std::string& reason);
bool ApplyBlendState(BlendDesc& desc, const std::string& name, int index, const std::string& ident,
                     const std::vector<double>& numbers, std::string& reason);
bool ApplyDepthStencilState(DepthStencilDesc& desc, const std::string& name, int index, const std::string& ident,
                            const std::vector<double>& numbers, std::string& reason);
bool ApplyRasterizerState(RasterizerDesc& desc, const std::string& name, int index, const std::string& ident,
                          const std::vector<double>& numbers, std::string& reason);

} // namespace Orvane::Fx::Detail

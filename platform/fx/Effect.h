#pragma once
// The run-time side of the effect layer: an effect made from compiled container bytes, with
// its variables (typed interfaces for scalars, vectors, matrices, views, constant buffers and
// state objects), techniques and passes. Applying a pass binds its shaders, states, constant
// buffers and resources to a GPU context.
//
// Numeric variables live in one CPU shadow per constant buffer, in HLSL layout (what callers
// write); a pass apply uploads the shadows that changed, repacked into the GL block layout
// by the container's copy runs. Main thread only (the thread of the GPU device).
#include "platform/fx/EffectReflection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Gpu {
class BlendState;
class Buffer;
class Context;
class DepthStencilState;
class Device;
class RasterizerState;
class RenderTargetView;
class SamplerState;
class Shader;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::Fx {

class Effect;
class Variable;
struct PassPlan;

// ---- descriptions --------------------------------------------------------------------------

struct EffectDesc {
    uint32_t ConstantBuffers = 0;
    uint32_t GlobalVariables = 0;
    uint32_t Techniques = 0;
};

struct VariableDesc {
    const char* Name = nullptr;
    const char* Semantic = nullptr; // null without one
    uint32_t Flags = 0;             // VariableFlags
    uint32_t Annotations = 0;
    uint32_t BufferOffset = 0;      // HLSL byte offset in its constant buffer
    uint32_t ExplicitBindPoint = 0; // valid with VariableFlagExplicitBindPoint
};

struct TechniqueDesc {
    const char* Name = nullptr;
    uint32_t Passes = 0;
    uint32_t Annotations = 0;
};

struct PassDesc {
    const char* Name = nullptr;
    uint32_t Annotations = 0;
    // The vertex shader's input signature (null and 0 without a vertex shader); valid for
    // the effect's life, for Gpu::Device::CreateInputLayout.
    const uint8_t* pIAInputSignature = nullptr;
    size_t IAInputSignatureSize = 0;
    uint32_t StencilRef = 0;
    uint32_t SampleMask = 0xFFFFFFFFu;
    float BlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Numeric annotation values converted to the asked type; strings as text. False when the
// annotation is missing or of the other kind.
bool GetAnnotationFloat(const Annotation* annotation, float* value);
bool GetAnnotationInt(const Annotation* annotation, int32_t* value);
bool GetAnnotationString(const Annotation* annotation, const char** value);

// ---- typed interfaces -----------------------------------------------------------------------
// Each variable hands out every typed interface; the ones that do not fit its kind answer
// IsValid false and refuse every call. Setters answer false when they change nothing.

class TypedVariable {
public:
    bool IsValid() const { return m_valid; }
    Variable* GetVariable() const { return m_variable; }

protected:
    friend class Variable;
    TypedVariable() = default;
    TypedVariable(const TypedVariable&) = delete;
    TypedVariable& operator=(const TypedVariable&) = delete;
    Variable* m_variable = nullptr;
    bool m_valid = false;
};

// Scalars and scalar arrays. Values are converted to the variable's component type (float,
// int, uint, bool); array sets write elements offset.. offset + count - 1 and are refused
// past the last element.
class ScalarVariable : public TypedVariable {
public:
    bool SetFloat(float value);
    bool SetInt(int32_t value);
    bool SetUInt(uint32_t value);
    bool SetBool(bool value);
    bool SetFloatArray(const float* data, uint32_t offset, uint32_t count);
    bool SetIntArray(const int32_t* data, uint32_t offset, uint32_t count);
    bool SetBoolArray(const bool* data, uint32_t offset, uint32_t count);
    bool GetFloat(float* value) const;
    bool GetInt(int32_t* value) const;
    bool GetBool(bool* value) const;
    bool GetFloatArray(float* data, uint32_t offset, uint32_t count) const;
};

// Vectors take four components and write the variable's column count; arrays take the
// variable's column count per element, tightly packed.
class VectorVariable : public TypedVariable {
public:
    bool SetFloatVector(const float* data);
    bool SetIntVector(const int32_t* data);
    bool SetBoolVector(const bool* data);
    bool SetFloatVectorArray(const float* data, uint32_t offset, uint32_t count);
    bool SetIntVectorArray(const int32_t* data, uint32_t offset, uint32_t count);
    bool GetFloatVector(float* data) const;
    bool GetIntVector(int32_t* data) const;
};

// Matrices take sixteen floats in the CPU's row-major order (row r, column c at 4r + c) and
// write the variable's rows and columns, in the variable's packing; so mul(v, M) in a
// shader equals the CPU's row-vector product.
class MatrixVariable : public TypedVariable {
public:
    bool SetMatrix(const float* data);
    bool SetMatrixArray(const float* data, uint32_t offset, uint32_t count);
    bool SetMatrixTranspose(const float* data);
    bool GetMatrix(float* data) const;
};

// Views hold a reference while set. Arrays of views take their elements in consecutive slots.
class ShaderResourceVariable : public TypedVariable {
public:
    bool SetResource(Gpu::ShaderResourceView* view);
    bool SetResourceArray(Gpu::ShaderResourceView* const* views, uint32_t offset, uint32_t count);
    Gpu::ShaderResourceView* GetResource() const; // no reference added
};

class UnorderedAccessViewVariable : public TypedVariable {
public:
    bool SetUnorderedAccessView(Gpu::UnorderedAccessView* view);
    bool SetUnorderedAccessViewArray(Gpu::UnorderedAccessView* const* views, uint32_t offset, uint32_t count);
    Gpu::UnorderedAccessView* GetUnorderedAccessView() const;
};

// Render-target view variables only hold the view; no pass binds them.
class RenderTargetViewVariable : public TypedVariable {
public:
    bool SetRenderTarget(Gpu::RenderTargetView* view);
    Gpu::RenderTargetView* GetRenderTarget() const;
};

// A constant buffer of the effect. An external buffer (null restores the effect's own)
// holds HLSL-layout bytes: it is bound as it is where the HLSL and GL layouts agree, else
// repacked on the GPU into the effect's own buffer at apply.
class ConstantBufferVariable : public TypedVariable {
public:
    bool SetConstantBuffer(Gpu::Buffer* buffer);
    Gpu::Buffer* GetConstantBuffer() const;
};

// State variables: Set replaces the body's state object (null binds the platform default);
// Undo brings the body back.
class SamplerVariable : public TypedVariable {
public:
    bool SetSampler(uint32_t index, Gpu::SamplerState* sampler);
    bool UndoSetSampler(uint32_t index);
    Gpu::SamplerState* GetSampler(uint32_t index) const;
};

class BlendVariable : public TypedVariable {
public:
    bool SetBlendState(uint32_t index, Gpu::BlendState* state);
    bool UndoSetBlendState(uint32_t index);
    Gpu::BlendState* GetBlendState(uint32_t index) const;
};

class DepthStencilVariable : public TypedVariable {
public:
    bool SetDepthStencilState(uint32_t index, Gpu::DepthStencilState* state);
    bool UndoSetDepthStencilState(uint32_t index);
    Gpu::DepthStencilState* GetDepthStencilState(uint32_t index) const;
};

class RasterizerVariable : public TypedVariable {
public:
    bool SetRasterizerState(uint32_t index, Gpu::RasterizerState* state);
    bool UndoSetRasterizerState(uint32_t index);
    Gpu::RasterizerState* GetRasterizerState(uint32_t index) const;
};

// ---- variables --------------------------------------------------------------------------------

enum class VariableKind : uint8_t {
    Invalid,
    Scalar,
    Vector,
    Matrix,
    ShaderResource,
    UnorderedAccess,
    RenderTargetView,
    DepthStencilView,
    ConstantBuffer,
    Sampler,
    Blend,
    DepthStencil,
    Rasterizer,
    Struct,
    Other, // shaders, strings
};

class Variable {
public:
    ~Variable();
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    bool IsValid() const { return m_kind != VariableKind::Invalid; }
    VariableKind GetKind() const { return m_kind; }
    bool GetDesc(VariableDesc* desc) const;
    // The reflected type (class, type, rows, columns, elements, layouts).
    const TypeDesc& GetTypeDesc() const;

    uint32_t GetAnnotationCount() const;
    const Annotation* GetAnnotationByIndex(uint32_t index) const;
    const Annotation* GetAnnotationByName(const char* name) const;

    ScalarVariable* AsScalar() { return &m_scalar; }
    VectorVariable* AsVector() { return &m_vector; }
    MatrixVariable* AsMatrix() { return &m_matrix; }
    ShaderResourceVariable* AsShaderResource() { return &m_shaderResource; }
    UnorderedAccessViewVariable* AsUnorderedAccessView() { return &m_unorderedAccess; }
    RenderTargetViewVariable* AsRenderTargetView() { return &m_renderTarget; }
    ConstantBufferVariable* AsConstantBuffer() { return &m_constantBufferInterface; }
    SamplerVariable* AsSampler() { return &m_sampler; }
    BlendVariable* AsBlend() { return &m_blend; }
    DepthStencilVariable* AsDepthStencil() { return &m_depthStencil; }
    RasterizerVariable* AsRasterizer() { return &m_rasterizer; }

    // Bytes of a numeric or struct variable in HLSL layout, from its start; refused past
    // the variable's size. Any kind of variable accepts the call; others refuse it.
    bool SetRawValue(const void* data, uint32_t offset, uint32_t count);
    bool GetRawValue(void* data, uint32_t offset, uint32_t count) const;

private:
    friend class Effect;
    friend class ScalarVariable;
    friend class VectorVariable;
    friend class MatrixVariable;
    friend class ShaderResourceVariable;
    friend class UnorderedAccessViewVariable;
    friend class RenderTargetViewVariable;
    friend class ConstantBufferVariable;
    friend class SamplerVariable;
    friend class BlendVariable;
    friend class DepthStencilVariable;
    friend class RasterizerVariable;
    friend struct PassPlan;
    friend class Pass;
    friend struct VariableAccess;

    Variable(Effect* effect, int32_t variableIndex, int32_t constantBufferIndex, VariableKind kind);

    // Numeric storage: the shadow bytes of its buffer, or null.
    uint8_t* Bytes();
    const uint8_t* Bytes() const;
    uint32_t Size() const;
    uint32_t ElementCount() const; // 1 for a non-array
    uint32_t Stride() const;       // HLSL bytes between array elements
    void MarkDirty();
    template <typename T>
    bool SetViews(std::vector<T*>& slots, T* const* views, uint32_t offset, uint32_t count);
    template <typename T>
    bool SetState(std::vector<T*>& states, uint32_t index, T* state);
    template <typename T>
    bool UndoState(std::vector<T*>& states, const std::vector<T*>& bodies, uint32_t index);

    Effect* m_effect;
    int32_t m_index;         // into the reflection's variables, -1 for constant buffers
    int32_t m_buffer;        // constant buffers: their index; numeric variables: their buffer; else -1
    VariableKind m_kind;
    std::string m_semantic;  // empty without one

    std::vector<Gpu::ShaderResourceView*> m_views;
    std::vector<Gpu::UnorderedAccessView*> m_uavs;
    Gpu::RenderTargetView* m_renderTargetView = nullptr;
    std::vector<Gpu::SamplerState*> m_samplers, m_bodySamplers;
    std::vector<Gpu::BlendState*> m_blends, m_bodyBlends;
    std::vector<Gpu::DepthStencilState*> m_depthStencils, m_bodyDepthStencils;
    std::vector<Gpu::RasterizerState*> m_rasterizers, m_bodyRasterizers;

    ScalarVariable m_scalar;
    VectorVariable m_vector;
    MatrixVariable m_matrix;
    ShaderResourceVariable m_shaderResource;
    UnorderedAccessViewVariable m_unorderedAccess;
    RenderTargetViewVariable m_renderTarget;
    ConstantBufferVariable m_constantBufferInterface;
    SamplerVariable m_sampler;
    BlendVariable m_blend;
    DepthStencilVariable m_depthStencil;
    RasterizerVariable m_rasterizer;
};

// ---- techniques and passes --------------------------------------------------------------------

class Pass {
public:
    bool IsValid() const { return m_effect != nullptr; }
    bool GetDesc(PassDesc* desc) const;
    uint32_t GetAnnotationCount() const;
    const Annotation* GetAnnotationByIndex(uint32_t index) const;
    const Annotation* GetAnnotationByName(const char* name) const;

    // Binds the pass to the context: its shader on every stage (none where the pass names
    // none), its blend, depth-stencil and rasterizer assignments (states it does not assign
    // stay as they are), the constant buffers (uploading changed shadows), views, samplers
    // and unordered-access views (initial count kept) of its shaders. False, with a log
    // naming effect and pass, when the program cannot be linked or exceeds GL's limits.
    bool Apply(uint32_t flags, Gpu::Context* context);

private:
    friend class Effect;
    friend class Technique;
    Pass() = default;
    Effect* m_effect = nullptr;
    uint32_t m_technique = 0;
    uint32_t m_pass = 0;
};

class Technique {
public:
    bool IsValid() const { return m_effect != nullptr; }
    bool GetDesc(TechniqueDesc* desc) const;
    uint32_t GetAnnotationCount() const;
    const Annotation* GetAnnotationByIndex(uint32_t index) const;
    const Annotation* GetAnnotationByName(const char* name) const;
    // An invalid pass past the count.
    Pass* GetPassByIndex(uint32_t index);
    Pass* GetPassByName(const char* name);

private:
    friend class Effect;
    Technique() = default;
    static Pass* InvalidPass();
    Effect* m_effect = nullptr;
    uint32_t m_index = 0;
    std::vector<std::unique_ptr<Pass>> m_passes;
};

// ---- the effect -------------------------------------------------------------------------------

class Effect {
public:
    // Loads container bytes and makes the GPU objects (shaders, state objects, constant
    // buffers) on the device; flags are accepted and ignored. Null with a log and the
    // reason in `error` (may be null) when the bytes are refused or a shader does not compile.
    static std::unique_ptr<Effect> Create(const void* data, size_t size, uint32_t flags, Gpu::Device* device,
                                          std::string* error = nullptr);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    bool GetDesc(EffectDesc* desc) const;
    const EffectReflection& Reflection() const { return m_reflection; }
    Gpu::Device* GetDevice() const { return m_device; }

    // Lookups answer an invalid variable, technique or pass (never null) when nothing fits.
    // Names are compared exactly, semantics without regard to case.
    Variable* GetVariableByIndex(uint32_t index);
    Variable* GetVariableByName(const char* name);
    Variable* GetVariableBySemantic(const char* semantic);
    Variable* GetConstantBufferByIndex(uint32_t index);
    Variable* GetConstantBufferByName(const char* name);
    Technique* GetTechniqueByIndex(uint32_t index);
    Technique* GetTechniqueByName(const char* name);

private:
    friend class Variable;
    friend class ScalarVariable;
    friend class VectorVariable;
    friend class MatrixVariable;
    friend class ConstantBufferVariable;
    friend class Pass;
    friend class Technique;
    friend struct PassPlan;

    struct BufferState;

    Effect() = default;
    bool Initialise(uint32_t flags, std::string& error);
    bool BuildPlans(std::string& error);
    // Constant-buffer shadows and the buffers bound for them.
    uint8_t* ShadowOf(uint32_t buffer);
    void MarkDirty(uint32_t buffer);
    void SetExternalBuffer(uint32_t buffer, Gpu::Buffer* external);
    Gpu::Buffer* BufferOf(uint32_t buffer) const;
    // The buffer to bind for a constant buffer, its contents made current.
    Gpu::Buffer* PrepareBuffer(Gpu::Context* context, uint32_t buffer);

    Gpu::Device* m_device = nullptr;
    EffectReflection m_reflection;
    std::vector<Gpu::Shader*> m_shaders;
    std::vector<std::unique_ptr<BufferState>> m_buffers;
    std::vector<std::unique_ptr<Variable>> m_variables;
    std::vector<std::unique_ptr<Variable>> m_constantBufferVariables;
    std::vector<std::unique_ptr<Technique>> m_techniques;
    std::vector<std::vector<std::unique_ptr<PassPlan>>> m_plans; // per technique, per pass
    std::unique_ptr<Variable> m_invalidVariable;
    Technique m_invalidTechnique;
};

} // namespace Orvane::Fx

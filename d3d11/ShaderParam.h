#pragma once
// One variable of an effect shader with a setter per kind of value the renderer hands to
// effects. Setters on a variable of another type do nothing, silently. A parameter through
// which a shader-resource or unordered-access view was ever set is listed with its shader,
// which sets it back to null at the end of every frame.
#include "platform/fx/Effect.h"

#include <cstdint>

namespace Orvane::Core {
class Matrix4;
class SimpleCurve;
struct Colour;
struct Vector2;
struct Vector3;
struct Vector4;
} // namespace Orvane::Core

namespace Orvane::Gpu {
class BlendState;
class DepthStencilState;
class RasterizerState;
class SamplerState;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Orvane::Gpu

namespace Orvane::D3D11 {

class ConstantBuffer;
class RawBuffer;
class RenderTarget;
class Shader;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;

class ShaderParam {
public:
    enum BoundKind : uint32_t { kBoundShaderResource = 1, kBoundUnorderedAccess = 2 };

    ShaderParam() = default;
    ShaderParam(const ShaderParam&) = delete;
    ShaderParam& operator=(const ShaderParam&) = delete;

    bool Create(Shader* shader, Fx::Variable* variable);

    const char* GetName() const { return m_desc.Name; }
    const char* GetSemantic() const { return m_desc.Semantic; }
    const Fx::VariableDesc& GetDesc() const { return m_desc; }
    Fx::Variable* GetVariable() const { return m_variable; }
    Shader* GetShader() const { return m_shader; }
    uint32_t GetBoundKinds() const { return m_boundKinds; }

    void SetBool(bool value);
    void SetFloat(float value);
    void SetDouble(double value);
    void SetFloatArray(const float* values, uint32_t count);
    void SetInt(int32_t value);
    void SetUInt(uint32_t value);
    void SetIntArray(const int32_t* values, uint32_t count);
    void SetCurve(const Core::SimpleCurve& curve);
    void SetInt2(int32_t x, int32_t y);
    void SetInt3(int32_t x, int32_t y, int32_t z);
    void SetInt3U(uint32_t x, uint32_t y, uint32_t z);
    void SetInt2One(int32_t x, int32_t y);
    void SetInt4(const int32_t* values);
    void SetVector2(const Core::Vector2& v);
    void SetVector3(const Core::Vector3& v);
    void SetVector4(const Core::Vector4& v);
    void SetFloat4(float x, float y, float z, float w);
    void SetColour(const Core::Colour& colour);
    void SetColourValue(float r, float g, float b, float a);
    void SetFloat4Array(const float* values, uint32_t count);
    void SetMatrix(const Core::Matrix4& matrix);
    void SetMatrix44(const float* values);
    void SetMatrixArray(const Core::Matrix4* matrices, uint32_t count);
    void SetShaderResourceView(Gpu::ShaderResourceView* view);
    void SetUnorderedAccessView(Gpu::UnorderedAccessView* view);
    void SetTexture(Texture* texture);
    void SetTextureArray(TextureArray* textureArray);
    void SetVolumeTexture(VolumeTexture* volume);
    void SetStructuredBuffer(StructuredBuffer* buffer);
    void SetRawBuffer(RawBuffer* buffer);
    void SetRenderTarget(RenderTarget* target);
    void SetConstantBuffer(ConstantBuffer* buffer);
    void SetSampler(Gpu::SamplerState* sampler);
    void SetRasterizerState(Gpu::RasterizerState* state);
    void SetBlendState(Gpu::BlendState* state);
    void SetDepthStencilState(Gpu::DepthStencilState* state);
    void SetRawValue(const void* data, uint32_t bytes);
    void SetUnsupported();

private:
    bool CheckShader() const;
    Fx::ScalarVariable* Scalar() const;
    Fx::VectorVariable* Vector() const;
    Fx::MatrixVariable* Matrix() const;
    Fx::ShaderResourceVariable* Resource() const;
    void Register(uint32_t kind);
    void SetResourceView(Gpu::ShaderResourceView* view);

    Shader* m_shader = nullptr;
    Fx::Variable* m_variable = nullptr;
    Fx::VariableDesc m_desc;
    uint32_t m_boundKinds = 0;
};

} // namespace Orvane::D3D11

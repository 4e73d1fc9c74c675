#pragma once
// Fixture of the rendering conformance tests: shaders from hand-written GLSL payloads (named
// and tabled as the effect compiler writes them), small colour targets, a position-only
// vertex stage and a pixel stage whose colour comes from a constant buffer, and RGBA8
// read-back. The context's bindings are cleared after every test.
#include "GpuFixture.h"

#include "platform/fx/ShaderPayload.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/State.h"
#include "platform/gpu/View.h"

#include <array>
#include <string>
#include <vector>

namespace Orvane::Test {

struct Float4 {
    float x, y, z, w;
};

// A colour target: the texture and its view, with a viewport over all of it once bound.
struct Target {
    Gpu::Texture2D* texture = nullptr;
    Gpu::RenderTargetView* rtv = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

// RGBA8 pixels read back, row 0 at the top.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;

    std::array<uint8_t, 4> At(uint32_t x, uint32_t y) const;
    // Pixels whose red channel is above 127.
    uint32_t CountRed() const;
};

class RenderTest : public GpuTest {
protected:
    void TearDown() override;

    // "#version 450" plus the body; entry point "main".
    static Fx::ShaderPayload Payload(Fx::ShaderStage stage, const std::string& body);
    Gpu::Shader* MakeShader(const Fx::ShaderPayload& payload);

    // Vertex stage with one float4 POSITION input at location 0.
    Gpu::Shader* PositionShader();
    // Pixel stage writing the float4 of constant buffer b0 to target 0.
    Gpu::Shader* ColourShader();
    // The input layout of PositionShader.
    Gpu::InputLayout* PositionLayout();

    Target MakeTarget(uint32_t width, uint32_t height, uint32_t format = Gpu::FORMAT_R8G8B8A8_UNORM,
                      uint32_t extraBind = Gpu::BIND_SHADER_RESOURCE, uint32_t samples = 1);
    // Binds the target (and depth view) and a viewport over the whole target.
    void SetTarget(const Target& target, Gpu::DepthStencilView* depth = nullptr);
    void SetViewport(float x, float y, float width, float height);
    void Clear(const Target& target, float r, float g, float b, float a);

    // A constant buffer of 16 bytes per float4, set on a stage's slot.
    Gpu::Buffer* ConstantBuffer(const std::vector<Float4>& values);
    Gpu::Buffer* VertexBuffer(const void* data, uint32_t bytes);
    Gpu::Buffer* StructuredBuffer(uint32_t count, uint32_t stride, uint32_t bind, const void* data = nullptr);

    // Draws triangles of clip-space positions with PositionShader, ColourShader and the
    // colour; states are whatever is bound.
    void DrawTriangles(const std::vector<Float4>& positions, Float4 colour);

    Image Read(Gpu::Texture2D* texture, uint32_t subresource = 0);

    Gpu::Shader* m_position = nullptr;
    Gpu::Shader* m_colour = nullptr;
    Gpu::InputLayout* m_positionLayout = nullptr;
};

} // namespace Orvane::Test

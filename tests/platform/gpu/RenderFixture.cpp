#include "RenderFixture.h"

#include <cstring>

namespace Orvane::Test {

using namespace Gpu;

std::array<uint8_t, 4> Image::At(uint32_t x, uint32_t y) const
{
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

uint32_t Image::CountRed() const
{
    uint32_t count = 0;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        count += bytes[i] > 127 ? 1 : 0;
    return count;
}

void RenderTest::TearDown()
{
    if (Ctx())
        Ctx()->ClearState();
    m_position = nullptr;
    m_colour = nullptr;
    m_positionLayout = nullptr;
    GpuTest::TearDown();
}

Fx::ShaderPayload RenderTest::Payload(Fx::ShaderStage stage, const std::string& body)
{
    Fx::ShaderPayload payload;
    payload.stage = stage;
    payload.entryPoint = "main";
    payload.glsl = "#version 450\n" + body;
    return payload;
}

Shader* RenderTest::MakeShader(const Fx::ShaderPayload& payload)
{
    Shader* shader = nullptr;
    EXPECT_EQ(Dev()->CreateShader(payload, &shader), S_OK) << payload.glsl;
    return Own(shader);
}

Shader* RenderTest::PositionShader()
{
    if (!m_position) {
        Fx::ShaderPayload p = Payload(Fx::ShaderStage::Vertex, R"(
layout(location = 0) in vec4 vs_POSITION0;
void main() { gl_Position = vs_POSITION0; }
)");
        p.inputs.push_back({"POSITION", 0, 0, Fx::ComponentType::Float32, 4, false});
        m_position = MakeShader(p);
    }
    return m_position;
}

Shader* RenderTest::ColourShader()
{
    if (!m_colour) {
        Fx::ShaderPayload p = Payload(Fx::ShaderStage::Pixel, R"(
layout(std140, binding = 0) uniform ps_b0_Colour { vec4 colour; } ps_b0;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = ps_b0.colour; }
)");
        p.constantBuffers.push_back({0, 0, 16, "ps_b0_Colour"});
        m_colour = MakeShader(p);
    }
    return m_colour;
}

InputLayout* RenderTest::PositionLayout()
{
    if (!m_positionLayout) {
        const std::vector<uint8_t> signature =
            Fx::EncodeInputSignature({{"POSITION", 0, 0, Fx::ComponentType::Float32, 4, false}});
        InputElementDesc element;
        element.SemanticName = "POSITION";
        element.Format = FORMAT_R32G32B32A32_FLOAT;
        EXPECT_EQ(Dev()->CreateInputLayout(&element, 1, signature.data(), signature.size(), &m_positionLayout), S_OK);
        Own(m_positionLayout);
    }
    return m_positionLayout;
}

Target RenderTest::MakeTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t extraBind, uint32_t samples)
{
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Format = format;
    desc.SampleDesc.Count = samples;
    desc.BindFlags = BIND_RENDER_TARGET | extraBind;
    Target target;
    target.texture = MakeTexture2D(desc);
    target.width = width;
    target.height = height;
    if (target.texture) {
        EXPECT_EQ(Dev()->CreateRenderTargetView(target.texture, nullptr, &target.rtv), S_OK);
    }
    Own(target.rtv);
    return target;
}

void RenderTest::SetTarget(const Target& target, DepthStencilView* depth)
{
    Ctx()->OMSetRenderTargets(1, &target.rtv, depth);
    SetViewport(0, 0, static_cast<float>(target.width), static_cast<float>(target.height));
}

void RenderTest::SetViewport(float x, float y, float width, float height)
{
    Viewport viewport;
    viewport.TopLeftX = x;
    viewport.TopLeftY = y;
    viewport.Width = width;
    viewport.Height = height;
    Ctx()->RSSetViewports(1, &viewport);
}

void RenderTest::Clear(const Target& target, float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    Ctx()->ClearRenderTargetView(target.rtv, colour);
}

Buffer* RenderTest::ConstantBuffer(const std::vector<Float4>& values)
{
    BufferDesc desc;
    desc.ByteWidth = static_cast<uint32_t>(values.size() * sizeof(Float4));
    desc.BindFlags = BIND_CONSTANT_BUFFER;
    return MakeBuffer(desc, values.data());
}

Buffer* RenderTest::VertexBuffer(const void* data, uint32_t bytes)
{
    BufferDesc desc;
    desc.ByteWidth = bytes;
    desc.BindFlags = BIND_VERTEX_BUFFER;
    return MakeBuffer(desc, data);
}

Buffer* RenderTest::StructuredBuffer(uint32_t count, uint32_t stride, uint32_t bind, const void* data)
{
    BufferDesc desc;
    desc.ByteWidth = count * stride;
    desc.BindFlags = bind;
    desc.MiscFlags = RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = stride;
    return MakeBuffer(desc, data);
}

void RenderTest::DrawTriangles(const std::vector<Float4>& positions, Float4 colour)
{
    Buffer* vertices = VertexBuffer(positions.data(), static_cast<uint32_t>(positions.size() * sizeof(Float4)));
    Buffer* colourBuffer = ConstantBuffer({colour});
    const uint32_t stride = sizeof(Float4);
    const uint32_t offset = 0;
    Ctx()->IASetInputLayout(PositionLayout());
    Ctx()->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Ctx()->VSSetShader(PositionShader());
    Ctx()->PSSetShader(ColourShader());
    Ctx()->PSSetConstantBuffers(0, 1, &colourBuffer);
    Ctx()->Draw(static_cast<uint32_t>(positions.size()), 0);
}

Image RenderTest::Read(Texture2D* texture, uint32_t subresource)
{
    Image image;
    const Texture2DDesc& desc = texture->Desc();
    const uint32_t mip = subresource % desc.MipLevels;
    image.width = std::max(1u, desc.Width >> mip);
    image.height = std::max(1u, desc.Height >> mip);
    image.bytes = ReadSubresource(texture, subresource);
    return image;
}

} // namespace Orvane::Test

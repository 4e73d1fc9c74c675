#include "D3D11Fixture.h"

#include "platform/gpu/Shader.h"
#include "platform/gpu/State.h"
#include "platform/gpu/View.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Test {

namespace {

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;

// The GPU device lives for the whole test program and goes with the GL context.
class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        Gpu::SafeRelease(g_context);
        Gpu::SafeRelease(g_device);
        Platform::GLContext::Destroy();
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

} // namespace

Gpu::Device* D3D11Test::Dev()
{
    return g_device;
}

Gpu::Context* D3D11Test::Ctx()
{
    return g_context;
}

void D3D11Test::SetUp()
{
    if (!g_device) {
        ASSERT_EQ(Gpu::CreateDevice(0, &g_device, &g_context), Gpu::S_OK);
    }
    m_device = new D3D11::RenderDevice();
    // Tests build the drawing objects they need themselves.
    ASSERT_TRUE(m_device->AdoptHostDevice(g_device, g_context));
    m_baseListeners = m_device->GetListeners().size();
}

void D3D11Test::TearDown()
{
    if (g_context)
        g_context->ClearState();
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
        (*it)->Release();
    m_owned.clear();
    if (g_device)
        g_device->InjectRemovedReason(Gpu::S_OK);
    EXPECT_EQ(ListenerCount(), 0u) << "a GPU object of the test is still registered";
    delete m_device;
    m_device = nullptr;
}

Fx::ShaderPayload D3D11Test::Payload(Fx::ShaderStage stage, const std::string& body)
{
    Fx::ShaderPayload payload;
    payload.stage = stage;
    payload.entryPoint = "main";
    payload.glsl = "#version 450\n" + body;
    return payload;
}

Gpu::Shader* D3D11Test::MakeShader(const Fx::ShaderPayload& payload)
{
    Gpu::Shader* shader = nullptr;
    EXPECT_EQ(Dev()->CreateShader(payload, &shader), Gpu::S_OK) << payload.glsl;
    return Own(shader);
}

std::vector<Vec4> D3D11Test::FullQuad(float z)
{
    return {{-1, -1, z, 1}, {-1, 1, z, 1}, {1, 1, z, 1}, {-1, -1, z, 1}, {1, 1, z, 1}, {1, -1, z, 1}};
}

void D3D11Test::DrawTriangles(const std::vector<Vec4>& positions, Vec4 colour, Gpu::Shader* pixel,
                              Gpu::Shader* geometry)
{
    if (!m_position) {
        Fx::ShaderPayload vs = Payload(Fx::ShaderStage::Vertex, R"(
layout(location = 0) in vec4 vs_POSITION0;
void main() { gl_Position = vs_POSITION0; }
)");
        vs.inputs.push_back({"POSITION", 0, 0, Fx::ComponentType::Float32, 4, false});
        m_position = MakeShader(vs);
        Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(std140, binding = 0) uniform ps_b0_Colour { vec4 colour; } ps_b0;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = ps_b0.colour; }
)");
        ps.constantBuffers.push_back({0, 0, 16, "ps_b0_Colour"});
        m_colour = MakeShader(ps);
        const std::vector<uint8_t> signature = Fx::EncodeInputSignature(vs.inputs);
        Gpu::InputElementDesc element;
        element.SemanticName = "POSITION";
        element.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        EXPECT_EQ(Dev()->CreateInputLayout(&element, 1, signature.data(), signature.size(), &m_layout), Gpu::S_OK);
        Own(m_layout);
    }
    Gpu::BufferDesc vbDesc;
    vbDesc.ByteWidth = static_cast<uint32_t>(positions.size() * sizeof(Vec4));
    vbDesc.BindFlags = Gpu::BIND_VERTEX_BUFFER;
    Gpu::SubresourceData vbData;
    vbData.pSysMem = positions.data();
    Gpu::Buffer* vertices = nullptr;
    ASSERT_EQ(Dev()->CreateBuffer(vbDesc, &vbData, &vertices), Gpu::S_OK);
    Own(vertices);
    Gpu::BufferDesc cbDesc;
    cbDesc.ByteWidth = sizeof(Vec4);
    cbDesc.BindFlags = Gpu::BIND_CONSTANT_BUFFER;
    Gpu::SubresourceData cbData;
    cbData.pSysMem = &colour;
    Gpu::Buffer* constants = nullptr;
    ASSERT_EQ(Dev()->CreateBuffer(cbDesc, &cbData, &constants), Gpu::S_OK);
    Own(constants);
    const uint32_t stride = sizeof(Vec4);
    const uint32_t offset = 0;
    Ctx()->IASetInputLayout(m_layout);
    Ctx()->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    Ctx()->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Ctx()->VSSetShader(m_position);
    Ctx()->GSSetShader(geometry);
    Ctx()->PSSetShader(pixel ? pixel : m_colour);
    Ctx()->PSSetConstantBuffers(0, 1, &constants);
    Ctx()->Draw(static_cast<uint32_t>(positions.size()), 0);
    Ctx()->GSSetShader(nullptr);
}

std::vector<uint8_t> D3D11Test::ReadSubresource(Gpu::Resource* resource, uint32_t subresource)
{
    std::vector<uint8_t> bytes;
    Gpu::Resource* staging = nullptr;
    uint32_t rowBytes = 0;
    uint32_t rows = 0;
    uint32_t slices = 1;
    if (resource->GetType() == Gpu::RESOURCE_DIMENSION_BUFFER) {
        Gpu::BufferDesc desc = static_cast<Gpu::Buffer*>(resource)->Desc();
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        Gpu::Buffer* buffer = nullptr;
        EXPECT_EQ(Dev()->CreateBuffer(desc, nullptr, &buffer), Gpu::S_OK);
        staging = Own(buffer);
        rowBytes = desc.ByteWidth;
        rows = 1;
        if (staging)
            Ctx()->CopyResource(staging, resource);
    } else if (resource->GetType() == Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
        const Gpu::Texture2DDesc& src = static_cast<Gpu::Texture2D*>(resource)->Desc();
        const uint32_t mip = subresource % src.MipLevels;
        Gpu::Texture2DDesc desc;
        desc.Width = std::max(1u, src.Width >> mip);
        desc.Height = std::max(1u, src.Height >> mip);
        desc.Format = src.Format;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture2D* texture = nullptr;
        EXPECT_EQ(Dev()->CreateTexture2D(desc, nullptr, 0, &texture), Gpu::S_OK);
        staging = Own(texture);
        const Gpu::FormatInfo& info = *Gpu::GetFormatInfo(src.Format);
        rowBytes = Gpu::GetRowBytes(info, desc.Width);
        rows = Gpu::GetBlocksHigh(info, desc.Height);
    } else {
        const Gpu::Texture3DDesc& src = static_cast<Gpu::Texture3D*>(resource)->Desc();
        Gpu::Texture3DDesc desc;
        desc.Width = std::max(1u, src.Width >> subresource);
        desc.Height = std::max(1u, src.Height >> subresource);
        desc.Depth = std::max(1u, src.Depth >> subresource);
        desc.Format = src.Format;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture3D* texture = nullptr;
        EXPECT_EQ(Dev()->CreateTexture3D(desc, nullptr, 0, &texture), Gpu::S_OK);
        staging = Own(texture);
        const Gpu::FormatInfo& info = *Gpu::GetFormatInfo(src.Format);
        rowBytes = Gpu::GetRowBytes(info, desc.Width);
        rows = Gpu::GetBlocksHigh(info, desc.Height);
        slices = desc.Depth;
    }
    if (!staging)
        return bytes;
    if (resource->GetType() != Gpu::RESOURCE_DIMENSION_BUFFER)
        Ctx()->CopySubresourceRegion(staging, 0, 0, 0, 0, resource, subresource, nullptr);
    Gpu::MappedSubresource mapped;
    EXPECT_EQ(Ctx()->Map(staging, 0, Gpu::MAP_READ, 0, &mapped), Gpu::S_OK);
    if (!mapped.pData)
        return bytes;
    bytes.resize(static_cast<size_t>(rowBytes) * rows * slices);
    for (uint32_t z = 0; z < slices; ++z)
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(bytes.data() + (static_cast<size_t>(z) * rows + row) * rowBytes,
                        static_cast<const uint8_t*>(mapped.pData) + z * static_cast<size_t>(mapped.DepthPitch) +
                            row * static_cast<size_t>(mapped.RowPitch),
                        rowBytes);
    Ctx()->Unmap(staging, 0);
    return bytes;
}

std::array<uint8_t, 4> PixelAt(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y)
{
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    if (at + 3 >= bytes.size())
        return {0, 0, 0, 0};
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

} // namespace Orvane::Test

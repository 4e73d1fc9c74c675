// Input layouts: formats, per-instance stepping, SV_VertexID and SV_InstanceID with
// non-zero starts, and matching against the vertex shader's input signature.
#include "RenderFixture.h"

#include "LogCapture.h"

namespace Orvane::Test {

using namespace Gpu;

namespace {

std::vector<uint8_t> Signature(std::vector<Fx::SignatureElement> elements)
{
    return Fx::EncodeInputSignature(elements);
}

InputElementDesc Element(const char* name, uint32_t index, uint32_t format, uint32_t slot = 0,
                         uint32_t offset = APPEND_ALIGNED_ELEMENT, uint32_t stepRate = 0)
{
    InputElementDesc e;
    e.SemanticName = name;
    e.SemanticIndex = index;
    e.Format = format;
    e.InputSlot = slot;
    e.AlignedByteOffset = offset;
    e.InputSlotClass = stepRate ? INPUT_PER_INSTANCE_DATA : INPUT_PER_VERTEX_DATA;
    e.InstanceDataStepRate = stepRate;
    return e;
}

class InputTest : public RenderTest {
protected:
    InputLayout* Layout(const std::vector<InputElementDesc>& elements, const std::vector<uint8_t>& signature)
    {
        InputLayout* layout = nullptr;
        EXPECT_EQ(Dev()->CreateInputLayout(elements.data(), static_cast<uint32_t>(elements.size()), signature.data(),
                                           signature.size(), &layout),
                  S_OK);
        return Own(layout);
    }

    Shader* PassColour()
    {
        Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(location = 0) in vec4 ps_COLOR0;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = ps_COLOR0; }
)");
        return MakeShader(ps);
    }

    void Bind(uint32_t slot, Buffer* buffer, uint32_t stride)
    {
        const uint32_t offset = 0;
        Ctx()->IASetVertexBuffers(slot, 1, &buffer, &stride, &offset);
    }
};

const std::vector<Fx::SignatureElement> kPositionColour = {
    {"POSITION", 0, 0, Fx::ComponentType::Float32, 4, false},
    {"COLOR", 0, 1, Fx::ComponentType::Float32, 4, false},
};

} // namespace

TEST_F(InputTest, BgraColourArrivesAsRgba)
{
    Fx::ShaderPayload vs = Payload(Fx::ShaderStage::Vertex, R"(
layout(location = 0) in vec4 vs_POSITION0;
layout(location = 1) in vec4 vs_COLOR0;
layout(location = 0) out vec4 vs_out_COLOR0;
void main() { gl_Position = vs_POSITION0; vs_out_COLOR0 = vs_COLOR0; }
)");
    vs.inputs = kPositionColour;
    struct Vertex {
        float x, y;       // R32G32_FLOAT
        uint8_t bgra[4];  // B8G8R8A8_UNORM
    };
    const uint8_t colour[4] = {0x00, 0x80, 0xFF, 0xFF}; // B, G, R, A
    Vertex vertices[3] = {{-1, 1, {}}, {3, 1, {}}, {-1, -3, {}}};
    for (Vertex& v : vertices)
        std::memcpy(v.bgra, colour, 4);
    const Target target = MakeTarget(4, 4);
    SetTarget(target);
    Ctx()->IASetInputLayout(Layout({Element("position", 0, FORMAT_R32G32_FLOAT), Element("Color", 0, FORMAT_B8G8R8A8_UNORM)},
                                   Signature(kPositionColour)));
    Bind(0, VertexBuffer(vertices, sizeof(vertices)), sizeof(Vertex));
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Ctx()->VSSetShader(MakeShader(vs));
    Ctx()->PSSetShader(PassColour());
    Ctx()->Draw(3, 0);
    EXPECT_EQ(Read(target.texture).At(1, 1), (std::array<uint8_t, 4>{255, 128, 0, 255}));
}

TEST_F(InputTest, PerInstanceDataStepsAtItsRate)
{
    // Four instances of a one-pixel point: x from a per-instance offset (rate 1), colour
    // from a per-instance colour of rate 2, a three-component position per vertex.
    const std::vector<Fx::SignatureElement> signature = {
        {"POSITION", 0, 0, Fx::ComponentType::Float32, 3, false},
        {"OFFSET", 0, 1, Fx::ComponentType::Float32, 1, false},
        {"COLOR", 0, 2, Fx::ComponentType::Float32, 4, false},
    };
    Fx::ShaderPayload vs = Payload(Fx::ShaderStage::Vertex, R"(
layout(location = 0) in vec3 vs_POSITION0;
layout(location = 1) in float vs_OFFSET0;
layout(location = 2) in vec4 vs_COLOR0;
layout(location = 0) out vec4 vs_out_COLOR0;
void main() { gl_Position = vec4(vs_POSITION0.x + vs_OFFSET0, vs_POSITION0.yz, 1.0); vs_out_COLOR0 = vs_COLOR0; }
)");
    vs.inputs = signature;
    const float position[3] = {-0.875f, 0.0f, 0.5f};           // pixel 0 of 8
    const float offsets[4] = {0.0f, 0.25f, 0.5f, 0.75f};       // pixels 0, 1, 2, 3
    const float colours[2][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}};  // instances 0-1, 2-3
    const Target target = MakeTarget(8, 1);
    SetTarget(target);
    Clear(target, 0, 0, 0, 0);
    Ctx()->IASetInputLayout(Layout({Element("POSITION", 0, FORMAT_R32G32B32_FLOAT, 0),
                                    Element("OFFSET", 0, FORMAT_R32_FLOAT, 1, 0, 1),
                                    Element("COLOR", 0, FORMAT_R32G32B32A32_FLOAT, 2, 0, 2)},
                                   Signature(signature)));
    Bind(0, VertexBuffer(position, sizeof(position)), 12);
    Bind(1, VertexBuffer(offsets, sizeof(offsets)), 4);
    Bind(2, VertexBuffer(colours, sizeof(colours)), 16);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_POINTLIST);
    Ctx()->VSSetShader(MakeShader(vs));
    Ctx()->PSSetShader(PassColour());
    Ctx()->DrawInstanced(1, 4, 0, 0);
    const Image image = Read(target.texture);
    const std::array<uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, none{0, 0, 0, 0};
    EXPECT_EQ(image.At(0, 0), red);
    EXPECT_EQ(image.At(1, 0), red);
    EXPECT_EQ(image.At(2, 0), blue);
    EXPECT_EQ(image.At(3, 0), blue);
    EXPECT_EQ(image.At(4, 0), none);
}

TEST_F(InputTest, VertexAndInstanceIdsWithNonZeroStarts)
{
    // A point per vertex at (SV_VertexID, SV_InstanceID); red = per-vertex data, green =
    // per-instance data, both fetched from the start vertex and start instance on.
    const std::vector<Fx::SignatureElement> signature = {
        {"DATA", 0, 0, Fx::ComponentType::Float32, 1, false},
        {"INSTANCEDATA", 0, 1, Fx::ComponentType::Float32, 1, false},
    };
    Fx::ShaderPayload vs = Payload(Fx::ShaderStage::Vertex, R"(
layout(location = 0) in float vs_DATA0;
layout(location = 1) in float vs_INSTANCEDATA0;
layout(location = 0) out vec4 vs_out_COLOR0;
void main()
{
    gl_Position = vec4((float(gl_VertexID) + 0.5) / 4.0 - 1.0, 1.0 - (float(gl_InstanceID) + 0.5) / 4.0, 0.5, 1.0);
    vs_out_COLOR0 = vec4(vs_DATA0 / 255.0, vs_INSTANCEDATA0 / 255.0, 0.0, 1.0);
}
)");
    vs.inputs = signature;
    float data[12];
    for (int i = 0; i < 12; ++i)
        data[i] = static_cast<float>(100 + i);
    const float instanceData[6] = {200, 201, 202, 203, 204, 205};
    const Target target = MakeTarget(8, 8);
    SetTarget(target);
    Ctx()->IASetInputLayout(Layout({Element("DATA", 0, FORMAT_R32_FLOAT, 0), Element("INSTANCEDATA", 0, FORMAT_R32_FLOAT, 1, 0, 1)},
                                   Signature(signature)));
    Bind(0, VertexBuffer(data, sizeof(data)), 4);
    Bind(1, VertexBuffer(instanceData, sizeof(instanceData)), 4);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_POINTLIST);
    Ctx()->VSSetShader(MakeShader(vs));
    Ctx()->PSSetShader(PassColour());

    Clear(target, 0, 0, 0, 0);
    Ctx()->DrawInstanced(3, 2, 5, 3);
    Image image = Read(target.texture);
    for (uint32_t instance = 0; instance < 2; ++instance)
        for (uint32_t vertex = 0; vertex < 3; ++vertex) {
            SCOPED_TRACE(testing::Message() << "vertex " << vertex << " instance " << instance);
            EXPECT_EQ(image.At(vertex, instance), (std::array<uint8_t, 4>{static_cast<uint8_t>(105 + vertex),
                                                                          static_cast<uint8_t>(203 + instance), 0, 255}));
        }
    EXPECT_EQ(image.At(3, 0)[3], 0);
    EXPECT_EQ(image.At(0, 2)[3], 0);

    // Indexed: SV_VertexID is the index read; the base vertex moves only the fetch.
    const uint16_t indices[4] = {9, 0, 1, 2};
    BufferDesc indexDesc;
    indexDesc.ByteWidth = sizeof(indices);
    indexDesc.BindFlags = BIND_INDEX_BUFFER;
    Ctx()->IASetIndexBuffer(MakeBuffer(indexDesc, indices), FORMAT_R16_UINT, 0);
    Clear(target, 0, 0, 0, 0);
    Ctx()->DrawIndexedInstanced(3, 1, 1, 4, 2);
    image = Read(target.texture);
    for (uint32_t vertex = 0; vertex < 3; ++vertex) {
        SCOPED_TRACE(vertex);
        EXPECT_EQ(image.At(vertex, 0), (std::array<uint8_t, 4>{static_cast<uint8_t>(104 + vertex), 202, 0, 255}));
    }
}

TEST_F(InputTest, LayoutsAreMatchedToTheSignature)
{
    const std::vector<uint8_t> signature = Signature(kPositionColour);
    struct Case {
        const char* name;
        std::vector<InputElementDesc> elements;
        Result expected;
        const char* logged;
    };
    const Case cases[] = {
        {"names without regard to case, extra elements allowed",
         {Element("Position", 0, FORMAT_R32G32B32A32_FLOAT), Element("TEXCOORD", 3, FORMAT_R32G32_FLOAT),
          Element("color", 0, FORMAT_R8G8B8A8_UNORM)},
         S_OK, nullptr},
        {"a missing semantic", {Element("POSITION", 0, FORMAT_R32G32B32A32_FLOAT)}, E_INVALIDARG, "COLOR0"},
        {"another index", {Element("POSITION", 0, FORMAT_R32G32B32A32_FLOAT), Element("COLOR", 1, FORMAT_R8G8B8A8_UNORM)},
         E_INVALIDARG, "COLOR0"},
        {"a format that is no vertex format",
         {Element("POSITION", 0, FORMAT_BC1_UNORM), Element("COLOR", 0, FORMAT_R8G8B8A8_UNORM)}, E_INVALIDARG,
         "cannot feed a vertex input"},
        {"one slot of two step rates",
         {Element("POSITION", 0, FORMAT_R32G32B32A32_FLOAT, 0, 0, 1), Element("COLOR", 0, FORMAT_R8G8B8A8_UNORM, 0, 16, 2)},
         E_INVALIDARG, "step rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        InputLayout* layout = nullptr;
        EXPECT_EQ(Dev()->CreateInputLayout(c.elements.data(), static_cast<uint32_t>(c.elements.size()),
                                           signature.data(), signature.size(), &layout),
                  c.expected);
        Own(layout);
        EXPECT_EQ(layout != nullptr, c.expected == S_OK);
        if (c.logged)
            EXPECT_TRUE(capture.Contains(c.logged));
        else
            EXPECT_TRUE(capture.Records().empty());
    }

    // Offsets append after the previous element of their slot.
    InputLayout* appended = Layout({Element("POSITION", 0, FORMAT_R32G32B32_FLOAT), Element("COLOR", 0, FORMAT_B8G8R8A8_UNORM)},
                                   signature);
    ASSERT_EQ(appended->GetElementCount(), 2u);
    EXPECT_EQ(appended->GetElements()[1].AlignedByteOffset, 12u);
    EXPECT_STREQ(appended->GetElements()[1].SemanticName, "COLOR");

    // An empty layout is valid for a vertex shader without inputs.
    InputLayout* empty = nullptr;
    const std::vector<uint8_t> none = Signature({});
    EXPECT_EQ(Dev()->CreateInputLayout(nullptr, 0, none.data(), none.size(), &empty), S_OK);
    Own(empty);
}

} // namespace Orvane::Test

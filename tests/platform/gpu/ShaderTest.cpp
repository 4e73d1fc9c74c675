// Shader objects and programs: compile and link failures, stage checks, tessellation stages,
// write-only images of several formats, and the move of each stage's bindings apart.
#include "RenderFixture.h"

#include "LogCapture.h"

#include <cstring>

namespace Orvane::Test {

using namespace Gpu;

namespace {

using ShaderTest = RenderTest;

} // namespace

TEST_F(ShaderTest, CompileErrorsAndStageMismatchesAreRefused)
{
    LogCapture capture;
    Fx::ShaderPayload broken = Payload(Fx::ShaderStage::Pixel, "void main() { undeclared = 1; }\n");
    broken.entryPoint = "PSBroken";
    Shader* shader = nullptr;
    EXPECT_EQ(Dev()->CreateShader(broken, &shader), E_INVALIDARG);
    EXPECT_EQ(shader, nullptr);
    EXPECT_TRUE(capture.Contains("'PSBroken' does not compile"));

    capture.Clear();
    Ctx()->VSSetShader(ColourShader());
    EXPECT_TRUE(capture.Contains("cannot be bound as vs shader"));
    EXPECT_EQ(Dev()->LinkProgram(PositionShader(), nullptr, nullptr, nullptr, ColourShader()), S_OK);
    EXPECT_EQ(Dev()->LinkProgram(nullptr, nullptr, nullptr, nullptr, ColourShader()), E_INVALIDARG);
    EXPECT_EQ(Dev()->LinkProgram(ColourShader(), nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);

    // Stage interfaces that do not meet fail to link, once, with GL's message.
    Fx::ShaderPayload needsInput = Payload(Fx::ShaderStage::Pixel, R"(
layout(location = 3) in vec4 ps_NORMAL0;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = ps_NORMAL0 * 2.0; }
)");
    Fx::ShaderPayload mismatch = Payload(Fx::ShaderStage::Vertex, R"(
layout(location = 3) out ivec4 vs_NORMAL0;
void main() { gl_Position = vec4(0.0); vs_NORMAL0 = ivec4(1); }
)");
    capture.Clear();
    EXPECT_EQ(Dev()->LinkProgram(MakeShader(mismatch), nullptr, nullptr, nullptr, MakeShader(needsInput)), E_INVALIDARG);
    EXPECT_TRUE(capture.Contains("does not link"));
}

TEST_F(ShaderTest, BindingsOfEachStageAreMovedApart)
{
    // Both stages number their block, texture unit and storage block from 0.
    Fx::ShaderPayload vs = Payload(Fx::ShaderStage::Vertex, R"(
layout(location = 0) in vec4 vs_POSITION0;
layout(std140, binding = 0) uniform vs_b1_Offset { vec4 offset; } vs_b1;
layout(location = 0) out vec4 vs_COLOR0;
void main() { gl_Position = vs_POSITION0 + vs_b1.offset; vs_COLOR0 = vec4(0.0, 1.0, 0.0, 0.0); }
)");
    vs.inputs.push_back({"POSITION", 0, 0, Fx::ComponentType::Float32, 4, false});
    vs.constantBuffers.push_back({1, 0, 16, "vs_b1_Offset"});
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(location = 0) in vec4 ps_COLOR0;
layout(std140, binding = 0) uniform ps_b0_Tint { vec4 tint; } ps_b0;
layout(binding = 0) uniform sampler2D ps_tex3_Image;
layout(location = 0) out vec4 ps_SV_Target0;
void main() { ps_SV_Target0 = ps_COLOR0 + ps_b0.tint + texelFetch(ps_tex3_Image, ivec2(0), 0); }
)");
    ps.constantBuffers.push_back({0, 0, 16, "ps_b0_Tint"});
    ps.textures.push_back({0, 3, -1, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, false, "ps_tex3_Image"});

    const uint32_t blue = 0xFFFF0000u;
    Texture2DDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    SubresourceData data{&blue, 4, 0};
    ShaderResourceView* image = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(MakeTexture2D(desc, &data, 1), nullptr, &image), S_OK);
    Own(image);
    Buffer* offset = ConstantBuffer({{2.0f, 0, 0, 0}}); // moves the quad off the left half
    Buffer* tint = ConstantBuffer({{1.0f, 0, 0, 0}});

    const Target target = MakeTarget(8, 8);
    SetTarget(target);
    Clear(target, 0, 0, 0, 0);
    DrawTriangles({{-2, 1, 0.5f, 1}, {-1, 1, 0.5f, 1}, {-2, -1, 0.5f, 1}, {-1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1},
                   {-2, -1, 0.5f, 1}},
                  {0, 0, 0, 0});
    Ctx()->VSSetShader(MakeShader(vs));
    Ctx()->PSSetShader(MakeShader(ps));
    Ctx()->VSSetConstantBuffers(1, 1, &offset);
    Ctx()->PSSetConstantBuffers(0, 1, &tint);
    Ctx()->PSSetShaderResources(3, 1, &image);
    Ctx()->Draw(6, 0);
    const Image result = Read(target.texture);
    EXPECT_EQ(result.At(6, 4), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(result.At(1, 4), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(ShaderTest, TessellationStagesTakePatchLists)
{
    // One three-point patch covering the target; the tessellation factor comes from b0 and
    // every primitive the domain stage makes is counted by a geometry stage.
    Fx::ShaderPayload hs = Payload(Fx::ShaderStage::Hull, R"(
layout(vertices = 3) out;
layout(std140, binding = 0) uniform hs_b0_Factor { vec4 factor; } hs_b0;
void main()
{
    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
    if (gl_InvocationID == 0) {
        gl_TessLevelOuter[0] = hs_b0.factor.x;
        gl_TessLevelOuter[1] = hs_b0.factor.x;
        gl_TessLevelOuter[2] = hs_b0.factor.x;
        gl_TessLevelInner[0] = hs_b0.factor.x;
    }
}
)");
    hs.constantBuffers.push_back({0, 0, 16, "hs_b0_Factor"});
    Fx::ShaderPayload ds = Payload(Fx::ShaderStage::Domain, R"(
layout(triangles, fractional_even_spacing, cw) in;
void main()
{
    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position +
                  gl_TessCoord.z * gl_in[2].gl_Position;
}
)");
    Fx::ShaderPayload gs = Payload(Fx::ShaderStage::Geometry, R"(
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
layout(std430, binding = 0) buffer gs_u0_Count { uint gs_u0_Count_data[]; } gs_u0;
void main()
{
    atomicAdd(gs_u0.gs_u0_Count_data[0], 1u);
    for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }
}
)");
    gs.buffers.push_back({Fx::SlotClass::UnorderedAccess, 0, 0, -1, 4, false, "gs_u0_Count", ""});
    Shader* hull = MakeShader(hs);
    Shader* domain = MakeShader(ds);
    Shader* geometry = MakeShader(gs);
    EXPECT_EQ(Dev()->LinkProgram(PositionShader(), hull, nullptr, nullptr, ColourShader()), E_INVALIDARG)
        << "a hull stage needs a domain stage";

    const Target target = MakeTarget(16, 16);
    Buffer* counter = StructuredBuffer(1, 4, BIND_UNORDERED_ACCESS);
    UnorderedAccessView* counterView = nullptr;
    ASSERT_EQ(Dev()->CreateUnorderedAccessView(counter, nullptr, &counterView), S_OK);
    Own(counterView);
    uint32_t primitives[2] = {};
    uint32_t covered[2] = {};
    const float factors[2] = {1.0f, 8.0f};
    for (int run = 0; run < 2; ++run) {
        Clear(target, 0, 0, 0, 1);
        const uint32_t zero[4] = {};
        Ctx()->ClearUnorderedAccessViewUint(counterView, zero);
        Ctx()->OMSetRenderTargetsAndUnorderedAccessViews(1, &target.rtv, nullptr, 0, 1, &counterView, nullptr);
        SetViewport(0, 0, 16, 16);
        DrawTriangles({{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}}, {1, 0, 0, 1});
        Buffer* factor = ConstantBuffer({{factors[run], 0, 0, 0}});
        Ctx()->HSSetShader(hull);
        Ctx()->DSSetShader(domain);
        Ctx()->GSSetShader(geometry);
        Ctx()->HSSetConstantBuffers(0, 1, &factor);
        Ctx()->Draw(3, 0); // a triangle list with tessellation stages draws nothing
        Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST);
        Ctx()->Draw(3, 0);
        Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        Ctx()->HSSetShader(nullptr);
        Ctx()->DSSetShader(nullptr);
        Ctx()->GSSetShader(nullptr);
        std::memcpy(&primitives[run], ReadSubresource(counter, 0).data(), 4);
        covered[run] = Read(target.texture).CountRed();
    }
    EXPECT_EQ(primitives[0], 6u) << "fractional even spacing rounds a factor of 1 up to 2";
    EXPECT_GT(primitives[1], primitives[0]);
    EXPECT_EQ(covered[0], covered[1]) << "the same triangle either way";
    EXPECT_GT(covered[0], 100u);
}

TEST_F(ShaderTest, OneWriteOnlyImageProgramWritesSeveralFormats)
{
    Fx::ShaderPayload cs = Payload(Fx::ShaderStage::Compute, R"(
layout(local_size_x = 4, local_size_y = 4) in;
layout(binding = 0) uniform writeonly image2D cs_u0_Output;
void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    imageStore(cs_u0_Output, p, vec4(0.25 * float(p.x), 0.5, 1.0, 0.75));
}
)");
    cs.images.push_back({0, 0, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, 0, false, "cs_u0_Output"});
    Ctx()->CSSetShader(MakeShader(cs));
    for (const uint32_t format : {FORMAT_R8G8B8A8_UNORM, FORMAT_R16G16B16A16_FLOAT}) {
        SCOPED_TRACE(format);
        Texture2DDesc desc;
        desc.Width = 4;
        desc.Height = 4;
        desc.Format = format;
        desc.BindFlags = BIND_UNORDERED_ACCESS | BIND_SHADER_RESOURCE;
        Texture2D* texture = MakeTexture2D(desc);
        UnorderedAccessView* uav = nullptr;
        ASSERT_EQ(Dev()->CreateUnorderedAccessView(texture, nullptr, &uav), S_OK);
        Own(uav);
        Ctx()->CSSetUnorderedAccessViews(0, 1, &uav, nullptr);
        Ctx()->Dispatch(1, 1, 1);
        const std::vector<uint8_t> bytes = ReadSubresource(texture, 0);
        if (format == FORMAT_R8G8B8A8_UNORM) {
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 16),
                      (std::vector<uint8_t>{191, 128, 255, 191}));
        } else {
            uint16_t halves[4];
            std::memcpy(halves, &bytes[3 * 8], 8);
            EXPECT_EQ(halves[0], 0x3A00); // 0.75
            EXPECT_EQ(halves[1], 0x3800); // 0.5
            EXPECT_EQ(halves[2], 0x3C00); // 1.0
            EXPECT_EQ(halves[3], 0x3A00);
        }
    }
}

} // namespace Orvane::Test

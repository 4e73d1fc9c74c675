// Benchmark of the CPU cost of a draw's binding work (not run by default: run the test
// program with --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'). It prints the
// time per draw of a program with two constant buffers and four textures, once with the
// same bindings every draw and once with the views changing between draws.
#include "RenderFixture.h"

#include <chrono>
#include <cstdio>

namespace Orvane::Test {

using namespace Gpu;

namespace {

using BindingBenchmark = RenderTest;

} // namespace

TEST_F(BindingBenchmark, DISABLED_DrawBindingCost)
{
    Fx::ShaderPayload ps = Payload(Fx::ShaderStage::Pixel, R"(
layout(std140, binding = 0) uniform ps_b0_A { vec4 a; } ps_b0;
layout(std140, binding = 1) uniform ps_b1_B { vec4 b; } ps_b1;
layout(binding = 0) uniform sampler2D ps_tex0_T0;
layout(binding = 1) uniform sampler2D ps_tex1_T1;
layout(binding = 2) uniform sampler2D ps_tex2_T2;
layout(binding = 3) uniform sampler2D ps_tex3_T3;
layout(location = 0) out vec4 ps_SV_Target0;
void main()
{
    vec2 uv = vec2(0.5);
    ps_SV_Target0 = ps_b0.a + ps_b1.b + texture(ps_tex0_T0, uv) + texture(ps_tex1_T1, uv) + texture(ps_tex2_T2, uv) +
                    texture(ps_tex3_T3, uv);
}
)");
    ps.constantBuffers.push_back({0, 0, 16, "ps_b0_A"});
    ps.constantBuffers.push_back({1, 1, 16, "ps_b1_B"});
    for (uint32_t i = 0; i < 4; ++i)
        ps.textures.push_back({i, i, 0, Fx::ResourceDimension::Texture2D, Fx::ComponentType::Float32, false,
                               "ps_tex" + std::to_string(i) + "_T" + std::to_string(i)});
    Shader* shader = MakeShader(ps);

    Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    ShaderResourceView* views[8] = {};
    for (ShaderResourceView*& view : views) {
        EXPECT_EQ(Dev()->CreateShaderResourceView(MakeTexture2D(desc), nullptr, &view), S_OK);
        Own(view);
    }
    Buffer* buffers[2] = {ConstantBuffer({{0, 0, 0, 0}}), ConstantBuffer({{0, 0, 0, 0}})};
    SamplerDesc samplerDesc;
    SamplerState* sampler = nullptr;
    ASSERT_EQ(Dev()->CreateSamplerState(&samplerDesc, &sampler), S_OK);
    Own(sampler);

    const Target target = MakeTarget(4, 4);
    SetTarget(target);
    DrawTriangles({{-1, 1, 0.5f, 1}, {0, 1, 0.5f, 1}, {-1, 0, 0.5f, 1}}, {0, 0, 0, 0});
    Ctx()->PSSetShader(shader);
    Ctx()->PSSetConstantBuffers(0, 2, buffers);
    Ctx()->PSSetSamplers(0, 1, &sampler);

    constexpr int kDraws = 20000;
    for (const bool changing : {false, true}) {
        Ctx()->PSSetShaderResources(0, 4, views);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i) {
            if (changing)
                Ctx()->PSSetShaderResources(0, 4, views + (i & 1) * 4);
            Ctx()->Draw(3, 0);
        }
        Ctx()->Flush();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%s views: %.2f microseconds per draw (GPU work included, tiny triangles)\n",
                    changing ? "changing" : "same",
                    std::chrono::duration<double, std::micro>(elapsed).count() / kDraws);
    }
}

} // namespace Orvane::Test

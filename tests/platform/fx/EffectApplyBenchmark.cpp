// Benchmark of the CPU cost of a pass apply and its draw (not run by default: run the test
// program with --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'). It prints the
// time per apply + draw of a pass with a constant buffer changed every draw, a texture
// and a sampler, and per apply alone.
#include "EffectRuntimeFixture.h"

#include <chrono>
#include <cstdio>

namespace Orvane::Test {

using namespace Gpu;

TEST_F(EffectRuntimeTest, DISABLED_ApplyAndDrawBenchmark)
{
    Fx::Effect* effect = Load("benchmark.fx", std::string(QuadVertexSource()) + R"(
float4 Colour;
float4x4 Transform;
Texture2D Source;
SamplerState Linear { Filter = MIN_MAG_MIP_LINEAR; };
float4 BenchPS(float4 pos : SV_Position) : SV_Target { return Colour * Source.Sample(Linear, pos.xy / 64) + Transform[0]; }
technique11 Draw { pass P0 { SetVertexShader(CompileShader(vs_5_0, QuadVS())); SetPixelShader(CompileShader(ps_5_0, BenchPS())); } }
)");
    ASSERT_NE(effect, nullptr);
    Target target = MakeTarget(64, 64);
    SetTarget(target);
    Ctx()->IASetInputLayout(nullptr);
    Ctx()->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    Fx::Pass* pass = effect->GetTechniqueByName("Draw")->GetPassByIndex(0);
    Fx::VectorVariable* colour = effect->GetVariableByName("Colour")->AsVector();
    constexpr int kDraws = 20000;
    for (bool draw : {true, false}) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i) {
            const float c[4] = {static_cast<float>(i & 255) / 255.0f, 0.5f, 0.25f, 1.0f};
            colour->SetFloatVector(c);
            pass->Apply(0, Ctx());
            if (draw)
                Ctx()->Draw(6, 0);
        }
        Ctx()->Flush();
        (void)Read(target.texture);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kDraws;
        std::printf("%s: %.2f us\n", draw ? "apply + draw" : "apply", us);
    }
}

} // namespace Orvane::Test

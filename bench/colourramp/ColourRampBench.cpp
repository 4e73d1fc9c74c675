// The engine colour ramp's per-frame refresh (keys copied from their envelopes, the 512
// texels of the gradient filled with the quintic blend, written to the texture only when
// they changed) beside a plain linear-interpolation fill of 512 RGBA8 texels from the same
// keys. The goal keeps a frame's refresh within twice the plain fill.
#include "bench/common/BenchSupport.h"

#include "d3d11/RenderDevice.h"
#include "fwd/ColourRampNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using namespace Orvane;

constexpr int kKeys = 6;

float g_keys[kKeys][4];

void MakeKeys(float (*keys)[4], bool uniform)
{
    Bench::Random random(42);
    for (int k = 0; k < kKeys; ++k)
        for (int c = 0; c < 4; ++c)
            keys[k][c] = uniform ? 0.5f : static_cast<float>(random.Unit());
}

void SetRampKeys(Fwd::ColourRampNode& ramp, const float (*keys)[4])
{
    ramp.m_numKeys = kKeys;
    for (int k = 0; k < kKeys; ++k)
        for (int c = 0; c < 4; ++c)
            ramp.GetKeyEnvelope(k, c).m_value = keys[k][c];
}

// The plain reference: a linear blend between neighbouring keys.
void LinearFill(const float (*keys)[4], int count, uint8_t* out)
{
    for (uint32_t i = 0; i < 512; ++i) {
        const float position = static_cast<float>(i) / 511.0f * static_cast<float>(count - 1);
        const int lower = std::min(static_cast<int>(position), count - 1);
        const int upper = std::min(lower + 1, count - 1);
        const float f = position - static_cast<float>(lower);
        for (int c = 0; c < 4; ++c) {
            const float value = keys[lower][c] + (keys[upper][c] - keys[lower][c]) * f;
            out[i * 4 + c] = static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
        }
    }
}

void BM_UpdateRampTextures(benchmark::State& state)
{
    Fwd::ColourRampNode ramp;
    SetRampKeys(ramp, g_keys);
    ramp.UpdateRampTextures();
    for (auto _ : state) {
        ramp.UpdateRampTextures();
        benchmark::DoNotOptimize(ramp.GetGradientPixels().data());
    }
    state.SetLabel("goal: time<=2");
}

void BM_LinearFill(benchmark::State& state)
{
    std::array<uint8_t, 512 * 4> texels{};
    for (auto _ : state) {
        LinearFill(g_keys, kKeys, texels.data());
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    Gpu::Device* device = nullptr;
    Gpu::Context* context = nullptr;
    Bench::Check(Gpu::CreateDevice(0, &device, &context) == Gpu::S_OK, "creating the GPU device");
    {
        auto renderDevice = std::make_unique<D3D11::RenderDevice>();
        Bench::Check(renderDevice->InitFromHostDevice(device, context), "creating the render device");

        // Both sides agree where the blend shape cannot matter: equal keys give one colour.
        float uniform[kKeys][4];
        MakeKeys(uniform, true);
        Fwd::ColourRampNode check;
        SetRampKeys(check, uniform);
        check.UpdateRampTextures();
        Bench::Check(check.GetRampTexture() != nullptr, "the ramp made its texture");
        std::array<uint8_t, 512 * 4> reference{};
        LinearFill(uniform, kKeys, reference.data());
        Bench::Check(Bench::Checksum(reference.data(), reference.size()) ==
                         Bench::Checksum(check.GetGradientPixels().data(), check.GetGradientPixels().size()),
                     "equal keys fill the same texels");

        MakeKeys(g_keys, false);
        benchmark::RegisterBenchmark("colourramp/update-512/ours", BM_UpdateRampTextures);
        benchmark::RegisterBenchmark("colourramp/update-512/ref", BM_LinearFill);
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    context->Release();
    device->Release();
    Platform::GLContext::Destroy();
    return 0;
}

#include "fwd/PoissonSamplesBuffer.h"

#include "Core/Math/MersenneTwister.h"

#include <cstring>

namespace Orvane::Fwd {

namespace {

PoissonSamplesBuffer* g_poissonSamples = nullptr;

// Candidates drawn per point: more give a more even set.
constexpr uint32_t kCandidates = 32;

// A point uniformly distributed in the unit disc, by rejection from the square.
void RandomPointInDisc(Core::MersenneTwister& random, float& x, float& y)
{
    for (;;) {
        x = static_cast<float>(random.Next() * (2.0 / 4294967296.0) - 1.0);
        y = static_cast<float>(random.Next() * (2.0 / 4294967296.0) - 1.0);
        if (x * x + y * y <= 1.0f)
            return;
    }
}

} // namespace

void PoissonSamplesBuffer::GenerateSamples(float samples[kSampleCount][4])
{
    Core::MersenneTwister random;
    random.Seed(kSeed);
    for (uint32_t i = 0; i < kSampleCount; ++i) {
        float bestX = 0.0f, bestY = 0.0f, bestDistance = -1.0f;
        for (uint32_t c = 0; c < kCandidates; ++c) {
            float x = 0.0f, y = 0.0f;
            RandomPointInDisc(random, x, y);
            float nearest = 1e30f;
            for (uint32_t j = 0; j < i; ++j) {
                const float dx = samples[j][0] - x;
                const float dy = samples[j][1] - y;
                const float d = dx * dx + dy * dy;
                if (d < nearest)
                    nearest = d;
            }
            if (nearest > bestDistance) {
                bestDistance = nearest;
                bestX = x;
                bestY = y;
            }
        }
        samples[i][0] = bestX;
        samples[i][1] = bestY;
        samples[i][2] = 0.0f;
        samples[i][3] = 0.0f;
    }
}

PoissonSamplesBuffer* PoissonSamplesBuffer::Acquire()
{
    if (g_poissonSamples) {
        g_poissonSamples->AddRef();
        return g_poissonSamples;
    }
    auto* buffer = new PoissonSamplesBuffer();
    void* data = nullptr;
    if (!buffer->Create(static_cast<int32_t>(kSampleCount * 16)) || !(data = buffer->Lock())) {
        buffer->Release();
        return nullptr;
    }
    float samples[kSampleCount][4];
    GenerateSamples(samples);
    std::memcpy(data, samples, sizeof(samples));
    buffer->Unlock();
    g_poissonSamples = buffer;
    return buffer;
}

void PoissonSamplesBuffer::ReleaseShared(PoissonSamplesBuffer*& buffer)
{
    if (!buffer)
        return;
    if (buffer == g_poissonSamples && buffer->GetRefCount() == 1)
        g_poissonSamples = nullptr;
    buffer->Release();
    buffer = nullptr;
}

PoissonSamplesBuffer* PoissonSamplesBuffer::Get()
{
    return g_poissonSamples;
}

} // namespace Orvane::Fwd

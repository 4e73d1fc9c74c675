// 1,000 renderer lights registering per frame: after the first frame the light list keeps
// its storage, so a frame allocates nothing (counted through the global allocator). The
// reference fills the same records, built the same way, into a vector reserved up front.
#include "bench/common/BenchSupport.h"

#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<uint64_t> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
namespace Bench = Orvane::Bench;

constexpr int kLights = 1000;

struct Lights {
    Lights()
    {
        for (int i = 0; i < kLights; ++i) {
            auto light = std::make_unique<Fwd::LightNode>();
            Scenegraph::Envelope* storage[256];
            Scenegraph::EnvelopeList list(storage, 256);
            light->GetEnvelopes(list);
            for (uint32_t e = 0; e < list.GetStoredCount(); ++e)
                list.At(e)->m_value = list.At(e)->GetDefaultValue();
            light->m_lightType = i % 3;
            light->m_world.m[3][0] = static_cast<float>(i);
            m_nodes.push_back(std::move(light));
        }
    }
    std::vector<std::unique_ptr<Fwd::LightNode>> m_nodes;
};

Lights& Shared()
{
    static Lights lights;
    return lights;
}

uint64_t Ours(Fwd::RenderContext& context)
{
    context.m_lights.Clear();
    for (auto& light : Shared().m_nodes)
        light->Render(context, nullptr);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < context.m_lights.GetCount(); ++i)
        sum = Bench::Checksum(&context.m_lights.At(i)->m_record.m_colour, sizeof(float) * 4, sum);
    return sum;
}

uint64_t Reference(Fwd::RenderContext& context, std::vector<Scenegraph::LightRecord>& records)
{
    records.clear();
    for (auto& light : Shared().m_nodes) {
        Scenegraph::LightRecord record;
        record.Init();
        light->GetLightData(context, record);
        records.push_back(record);
    }
    uint64_t sum = 0;
    for (const Scenegraph::LightRecord& record : records)
        sum = Bench::Checksum(&record.m_colour, sizeof(float) * 4, sum);
    return sum;
}

void CheckPair()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    Fwd::RenderContext context;
    std::vector<Scenegraph::LightRecord> records;
    records.reserve(kLights);
    const uint64_t ours = Ours(context);
    Bench::Check(context.m_lights.GetCount() == static_cast<uint32_t>(kLights), "every light registers");
    Bench::Check(ours == Reference(context, records), "the list holds the reference's records");
    const uint64_t before = g_allocations.load();
    Ours(context);
    const bool none = g_allocations.load() == before; // read before the message text is made
    Bench::Check(none, "a frame after the first allocates nothing");
}

void BM_RegisterOurs(benchmark::State& state)
{
    CheckPair();
    Fwd::RenderContext context;
    Ours(context);
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(context));
    const bool none = g_allocations.load() == before;
    Bench::Check(none, "frames after the first allocate nothing");
    state.SetLabel("goal: speed>=0.8");
}

void BM_RegisterRef(benchmark::State& state)
{
    CheckPair();
    Fwd::RenderContext context;
    std::vector<Scenegraph::LightRecord> records;
    records.reserve(kLights);
    for (auto _ : state)
        benchmark::DoNotOptimize(Reference(context, records));
}

} // namespace

BENCHMARK(BM_RegisterOurs)->Name("lights/register1000/ours");
BENCHMARK(BM_RegisterRef)->Name("lights/register1000/ref");

BENCHMARK_MAIN();

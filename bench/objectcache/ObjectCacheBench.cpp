// A LightWave object of 500 x 500 quads (one surface) read two ways:
//
//   objectcache/quads250k/ours   the object read back from its object cache file
//   objectcache/quads250k/ref    the object file read and converted through the import passes
//
// Goal: the cache at least five times faster than the conversion. Before timing, both
// objects are checked to hold the same layers, meshes, triangles and vertex records.

#include "bench/common/BenchSupport.h"

#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/FileSignature.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/lightwave/LwoChunkBuffer.h"
#include "resource/lightwave/LwoFile.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Orvane::Bench::Check;
using Orvane::Bench::Checksum;
namespace Res = Orvane::OrvaneResource;

constexpr uint32_t kSide = 500;

std::vector<uint8_t> GridObject()
{
    Res::LwoChunkBuffer b;
    b.BeginChunk(Res::LwoId("FORM"));
    b.WriteID4(Res::LwoId("LWO2"));
    b.BeginChunk(Res::LwoId("TAGS"));
    b.WriteS0("Grid");
    b.EndChunk();
    b.BeginChunk(Res::LwoId("LAYR"));
    b.WriteU2(1);
    b.WriteU2(0);
    for (int i = 0; i < 3; ++i)
        b.WriteF4(0.0f);
    b.WriteS0("grid");
    b.EndChunk();
    b.BeginChunk(Res::LwoId("PNTS"));
    for (uint32_t y = 0; y <= kSide; ++y)
        for (uint32_t x = 0; x <= kSide; ++x) {
            b.WriteF4(static_cast<float>(x));
            b.WriteF4(static_cast<float>(y));
            b.WriteF4(static_cast<float>((x * 7 + y * 3) % 5) * 0.1f);
        }
    b.EndChunk();
    b.BeginChunk(Res::LwoId("POLS"));
    b.WriteID4(Res::LwoId("FACE"));
    const uint32_t row = kSide + 1;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            b.WriteU2(4);
            b.WriteVX(y * row + x);
            b.WriteVX(y * row + x + 1);
            b.WriteVX((y + 1) * row + x + 1);
            b.WriteVX((y + 1) * row + x);
        }
    b.EndChunk();
    b.BeginChunk(Res::LwoId("PTAG"));
    b.WriteID4(Res::LwoId("SURF"));
    for (uint32_t q = 0; q < kSide * kSide; ++q) {
        b.WriteVX(q);
        b.WriteU2(0);
    }
    b.EndChunk();
    b.BeginChunk(Res::LwoId("SURF"));
    b.WriteS0("Grid");
    b.WriteS0("");
    b.EndChunk();
    b.EndChunk();
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

uint64_t Fingerprint(const Res::Object& object)
{
    uint64_t hash = Checksum(nullptr, 0);
    for (const Res::ObjectLayer* layer : object.GetLayers()) {
        hash = Checksum(layer->m_vertices.data(), layer->m_vertices.size() * sizeof(Res::ObjectVertex), hash);
        for (const Res::Mesh* mesh : layer->m_meshes) {
            const Res::MeshGeometry& geometry = *mesh->m_meshGeometry;
            const uint32_t counts[3] = {geometry.m_numTriangles, geometry.m_numVertices, geometry.m_numPolygons};
            hash = Checksum(counts, sizeof counts, hash);
            hash = Checksum(geometry.m_vertexMap.data(), geometry.m_vertexMap.size() * sizeof(uint32_t), hash);
        }
    }
    return hash;
}

struct Fixture {
    Res::ObjectLoadOptions options;
    Res::BaseObjectLoaderHandler* handler = new Res::BaseObjectLoaderHandler();
    std::string folder = Orvane::Bench::MakeTempFolder("objectcache");
    std::string source = folder + "/grid.lwo";
    std::string cache = folder + "/grid.lwo.cache.001";
    Res::FileSignatureRecord signature;

    Fixture()
    {
        handler->m_importSettings = &options;
        const std::vector<uint8_t> bytes = GridObject();
        WriteFile(source, bytes.data(), bytes.size());
        Check(Res::ComputeFileSignature(handler, source, signature), "signature of the generated object");
        Res::Object* converted = Convert();
        Orvane::Core::MemStream stream;
        Check(converted->WriteCache(stream, signature), "cache written");
        WriteFile(cache, stream.GetData(), static_cast<size_t>(stream.GetSize()));
        Res::Object* cached = ReadCache();
        Check(converted->GetLayers().size() == 1 && cached->GetLayers().size() == 1, "one layer each");
        Check(converted->GetLayers()[0]->m_meshes.size() == 1, "one mesh");
        Check(converted->GetLayers()[0]->m_meshes[0]->m_meshGeometry->m_numTriangles == 2 * kSide * kSide,
              "two triangles a quad");
        Check(Fingerprint(*converted) == Fingerprint(*cached), "cache and conversion give the same object");
        converted->Release();
        cached->Release();
    }

    Res::Object* Convert() const
    {
        auto* object = new Res::Object();
        Check(object->LoadLightWaveObject(source, handler, nullptr), "conversion");
        return object;
    }
    Res::Object* ReadCache() const
    {
        auto* object = new Res::Object();
        Check(object->LoadFromCache(cache, source, handler, signature), "cache read");
        return object;
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void ObjectCacheOurs(benchmark::State& state)
{
    Fixture& fixture = Shared();
    for (auto _ : state) {
        Res::Object* object = fixture.ReadCache();
        benchmark::DoNotOptimize(object);
        object->Release();
    }
    state.SetLabel("goal: speed>=5");
}

void ObjectCacheRef(benchmark::State& state)
{
    Fixture& fixture = Shared();
    for (auto _ : state) {
        Res::Object* object = fixture.Convert();
        benchmark::DoNotOptimize(object);
        object->Release();
    }
}

} // namespace

BENCHMARK(ObjectCacheOurs)->Name("objectcache/quads250k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectCacheRef)->Name("objectcache/quads250k/ref")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The particle system's mesh-emission cache: entries per emitter and layer, replaced in
// place, and dropped with their references when the object layer they came from is
// destroyed.
#include "d3d11/StructuredBuffer.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ParticleMeshEmissionCache.h"

#include <gtest/gtest.h>

namespace ParticleMeshEmissionCacheTests {

using namespace Orvane;
using Fwd::ParticleMeshEmissionCache;

TEST(ParticleMeshEmissionCache, ADestroyedLayerDropsItsEntriesAndTheirReferences)
{
    const uint32_t before = ParticleMeshEmissionCache::GetCount();
    auto* first = new Fwd::ObjectLayer();
    auto* second = new Fwd::ObjectLayer();
    int emitterA = 0, emitterB = 0;
    // Each buffer keeps one reference of the test's, to see what the cache gives back.
    auto* a = new D3D11::StructuredBuffer();
    auto* b = new D3D11::StructuredBuffer();
    auto* c = new D3D11::StructuredBuffer();
    auto* replaced = new D3D11::StructuredBuffer();
    for (D3D11::StructuredBuffer* buffer : {a, b, c, replaced})
        buffer->AddRef();

    ParticleMeshEmissionCache::Store(first, &emitterA, replaced);
    ParticleMeshEmissionCache::Store(first, &emitterA, a);
    EXPECT_EQ(replaced->GetRefCount(), 1u);
    ParticleMeshEmissionCache::Store(first, &emitterB, b);
    ParticleMeshEmissionCache::Store(second, &emitterA, c);
    EXPECT_EQ(ParticleMeshEmissionCache::GetCount(), before + 3);
    EXPECT_EQ(ParticleMeshEmissionCache::Find(first, &emitterA), a);
    EXPECT_EQ(ParticleMeshEmissionCache::Find(first, &emitterB), b);
    EXPECT_EQ(ParticleMeshEmissionCache::Find(second, &emitterB), nullptr);

    delete first;
    EXPECT_EQ(ParticleMeshEmissionCache::GetCount(), before + 1);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(ParticleMeshEmissionCache::Find(second, &emitterA), c);
    EXPECT_EQ(c->GetRefCount(), 2u);

    delete second;
    EXPECT_EQ(ParticleMeshEmissionCache::GetCount(), before);
    EXPECT_EQ(c->GetRefCount(), 1u);
    for (D3D11::StructuredBuffer* buffer : {a, b, c, replaced})
        buffer->Release();
}

} // namespace ParticleMeshEmissionCacheTests

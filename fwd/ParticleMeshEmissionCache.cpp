#include "fwd/ParticleMeshEmissionCache.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/ObjectLayer.h"

#include <algorithm>
#include <vector>

namespace Orvane::Fwd {

namespace {

struct EmissionEntry {
    const ObjectLayer* m_layer;
    const void* m_emitter;
    D3D11::StructuredBuffer* m_buffer;
};

std::vector<EmissionEntry>& Entries()
{
    static std::vector<EmissionEntry> entries;
    return entries;
}

template <typename Match>
void RemoveIf(Match match)
{
    std::vector<EmissionEntry>& entries = Entries();
    // Released after they left the list, so a release that reaches back into the cache
    // sees it consistent.
    std::vector<D3D11::StructuredBuffer*> released;
    const auto end = std::remove_if(entries.begin(), entries.end(), [&](const EmissionEntry& entry) {
        if (!match(entry))
            return false;
        released.push_back(entry.m_buffer);
        return true;
    });
    entries.erase(end, entries.end());
    for (D3D11::StructuredBuffer* buffer : released)
        buffer->Release();
}

} // namespace

void ParticleMeshEmissionCache::Store(const ObjectLayer* layer, const void* emitter, D3D11::StructuredBuffer* buffer)
{
    if (!layer || !buffer) {
        if (buffer)
            buffer->Release();
        return;
    }
    RemoveIf([&](const EmissionEntry& entry) { return entry.m_layer == layer && entry.m_emitter == emitter; });
    Entries().push_back({layer, emitter, buffer});
    ObjectLayer::SetMeshEmissionCacheRemoval(&ParticleMeshEmissionCache::RemoveLayer);
}

D3D11::StructuredBuffer* ParticleMeshEmissionCache::Find(const ObjectLayer* layer, const void* emitter)
{
    for (const EmissionEntry& entry : Entries())
        if (entry.m_layer == layer && entry.m_emitter == emitter)
            return entry.m_buffer;
    return nullptr;
}

void ParticleMeshEmissionCache::RemoveLayer(const ObjectLayer* layer)
{
    RemoveIf([&](const EmissionEntry& entry) { return entry.m_layer == layer; });
}

uint32_t ParticleMeshEmissionCache::GetCount() { return static_cast<uint32_t>(Entries().size()); }

} // namespace Orvane::Fwd

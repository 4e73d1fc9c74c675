#pragma once
// The GPU particle system's process-wide cache of mesh-emission data: what an emitter built
// from an object layer to spawn particles on its surface (its emission buffer), kept per
// emitter and layer so the layer is not walked again every frame. An object layer that is
// destroyed drops every entry made from it (the cache puts its removal into the layer's
// destruction hook when it first holds an entry). Used on the main thread only.

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class ObjectLayer;

class ParticleMeshEmissionCache {
public:
    // Keeps the buffer for the emitter and layer, taking over the caller's reference; an
    // entry the pair had is released first. A null layer or buffer stores nothing (the
    // buffer is released).
    static void Store(const ObjectLayer* layer, const void* emitter, D3D11::StructuredBuffer* buffer);
    // The emitter's buffer for the layer, or null; the cache keeps its reference.
    static D3D11::StructuredBuffer* Find(const ObjectLayer* layer, const void* emitter);
    // Releases every entry made from the layer.
    static void RemoveLayer(const ObjectLayer* layer);
    static uint32_t GetCount();
};

} // namespace Orvane::Fwd

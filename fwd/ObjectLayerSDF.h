#pragma once
// A coarse signed-distance volume of an object layer, in the layer's own space, for
// particle collisions and procedural meshing. ObjectLayerSDFCache keeps one record of
// 64 x 64 x 64 voxels per requested layer for the life of the process (or of the layer):
// built on the first request by drawing the layer's parts into 64 depth slices, copying
// the slices into a float volume, spreading the surface 32 voxels outwards and correcting
// the sign with two column sweeps, all with the shared "SDFShader" effect. The mesh is
// taken undeformed. Main thread only.

#include "Core/Math/Matrix.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class VolumeTexture;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class ObjectLayer;
class RenderContext;

class ObjectLayerSDF {
public:
    static constexpr uint32_t kSize = 64;
    static constexpr uint32_t kBlurPasses = (kSize + kSize + kSize) / 6;

    // Takes the shared effect and quad (made on first use).
    ObjectLayerSDF();
    // Gives the volumes back and releases the shared effect and quad (clearing each when
    // last).
    ~ObjectLayerSDF();
    ObjectLayerSDF(const ObjectLayerSDF&) = delete;
    ObjectLayerSDF& operator=(const ObjectLayerSDF&) = delete;

    // Builds (or rebuilds) the volume of the layer with the bounds grown by `margin`. The
    // layer and the size are recorded first, so that a record whose build could not run
    // (no effect) is still found again; it then holds no volume.
    void Build(RenderContext& context, ObjectLayer* layer, float margin);
    // Gives the held volumes back to the render-target cache.
    void ReleaseVolumes();

    D3D11::VolumeTexture* m_distanceVolume = nullptr; // 32-bit float
    D3D11::VolumeTexture* m_colourVolume = nullptr;   // always empty here
    D3D11::VolumeTexture* m_uvVolume = nullptr;       // always empty here
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 0;
    const ObjectLayer* m_layer = nullptr; // the cache key, compared by identity
    BaseGeometry* m_quad = nullptr;
    BaseShader* m_effect = nullptr;
    // Layer space to the unit cube over the padded bounds.
    Core::Matrix4 m_worldToSDF;
};

class ObjectLayerSDFCache {
public:
    // The record of the layer, built on the first request (the device's frame is begun
    // and ended around a build outside a frame); never null.
    static ObjectLayerSDF* Get(ObjectLayer* layer);
    // Deletes every record (each gives its volumes back) and frees the array: at process
    // end.
    static void Clear();
    // Frees the array's storage (the records must be gone).
    static void FreeStorage();
    // Deletes the records of a layer that goes away (the layer destructor's hook).
    static void Remove(const ObjectLayer* layer);

    static uint32_t GetCount();

private:
    static std::vector<ObjectLayerSDF*>& Records();
};

} // namespace Orvane::Fwd

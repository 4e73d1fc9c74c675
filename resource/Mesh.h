#pragma once
// The loader-side half of one mesh part: a layer is split into parts, one per material, each
// pointing to its layer, its material and its geometry. The readers fill it; the renderer's
// mesh part draws it. A part owns its mesh geometry.
#include "resource/MeshGeometry.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class Material;
class ObjectLayer;

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh() { delete m_meshGeometry; }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    ObjectLayer* m_layer = nullptr;           // the layer the part belongs to (not owned)
    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f}; // over the part's vertices, local space
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
    Material* m_material = nullptr;           // the part's own material (not owned)
    Material* m_overrideMaterial = nullptr;   // set per frame from the render context; null = none
    MeshGeometry* m_meshGeometry = nullptr;   // owned
    uint32_t m_partIndex = 0;                 // place in the layer's part list = material index
    float m_fertilizerRange[2] = {0.0f, 0.0f}; // smallest and largest per-vertex fertilizer value
};

} // namespace Orvane::OrvaneResource

#pragma once
// The loader-side half of one mesh part: the part of a layer drawn with one material. The
// readers fill it; the renderer's mesh part derives from it.

#include <cstdint>

namespace Orvane::OrvaneResource {

class Material;
class MeshGeometry;
class ObjectLayer;

class Mesh {
public:
    Mesh() = default;
    // Deletes the mesh geometry.
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    ObjectLayer* m_layer = nullptr; // the owning layer
    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
    Material* m_material = nullptr;         // not owned
    Material* m_overrideMaterial = nullptr; // set per frame; null for none
    MeshGeometry* m_meshGeometry = nullptr; // owned
    uint32_t m_partIndex = 0;               // position in the layer's part list
    float m_fertilizerRange[2] = {0.0f, 0.0f};
};

} // namespace Orvane::OrvaneResource

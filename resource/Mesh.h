#pragma once
// The loader-side half of one mesh part: a layer is split into parts, one per material, each
// pointing to its layer, its material and its geometry. The readers fill it; the renderer's
// mesh part draws it. A part owns its mesh geometry.
#include "resource/MeshGeometry.h"

#include <cstdint>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
class Material;
class ObjectLayer;

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh() { delete m_meshGeometry; }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // The saved-mesh record's version.
    static constexpr int32_t kRecordVersion = 2000;

    // The saved-mesh record: an 84-byte header, then the geometry's vertex map, polygon
    // sizes and polygon corners.
    void Write(Core::Stream& stream) const;
    // Reads a record into this mesh, which the caller made for its layer; a mesh without a
    // geometry gets one from the handler. False, with a warning, on a bad version or a
    // record that ends early.
    bool Read(Core::Stream& stream, BaseObjectLoaderHandler& handler);

    ObjectLayer* m_layer = nullptr;           // the layer the part belongs to (not owned)
    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f}; // over the part's vertices, local space
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
    Material* m_material = nullptr;           // the part's own material (not owned)
    Material* m_overrideMaterial = nullptr;   // set per frame from the render context; null = none
    MeshGeometry* m_meshGeometry = nullptr;   // owned
    uint32_t m_partIndex = 0;                 // place in the layer's part list = material index
    // The part's 16 bytes of mesh data, kept with the saved record: the smallest and largest
    // per-vertex fertilizer value, then two reserved values.
    float m_fertilizerRange[2] = {0.0f, 0.0f};
    float m_reservedData[2] = {0.0f, 0.0f};
    bool m_flag = false;
};

} // namespace Orvane::OrvaneResource

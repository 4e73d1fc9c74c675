#pragma once
// A transform node whose transform is taken from the geometry of an object: at a vertex,
// aimed at a target vertex (mode 0), or from a polygon (mode 1), in the object layer whose
// index + 1 equals the layer index. Nodes placed under it follow that point. The
// transform computation grows here.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class Object;

class TransformFromVertexNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::TransformFromVertexNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // Modes.
    static constexpr int32_t kModeVertex = 0;
    static constexpr int32_t kModePolygon = 1;

    TransformFromVertexNode();
    ~TransformFromVertexNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    // The object the transform is taken from (not owned); null for none.
    void SetObject(Object* object) { m_object = object; }
    Object* GetObject() const { return m_object; }

    int32_t m_vertex = 0;
    int32_t m_targetVertex = 1;
    int32_t m_mode = kModeVertex;
    int32_t m_flipDirection = 0;
    // Matched against an object layer's index + 1; 0 selects none.
    int32_t m_layerIndex = 1;

private:
    Object* m_object = nullptr;
};

} // namespace Orvane::OrvaneResource

#pragma once
// A transform node whose transform is taken from the geometry of an object layer: at a
// point, aimed at a target point (mode 0), or at the centre of a polygon, facing along its
// normal (mode 1), in the first layer of the object whose layer number equals the layer
// index minus 1. Nodes placed under it follow that point. Its own position, rotation and
// scale envelopes are not used.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class Object;
class ObjectLayer;

class TransformFromVertexNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::TransformFromVertexNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // Modes.
    static constexpr int32_t kModeVertex = 0;
    static constexpr int32_t kModePolygon = 1;
    // Above this absolute y component a direction is framed with the up vector (0, 0, -1).
    static constexpr float kSteepDirection = 0.95f;

    TransformFromVertexNode();
    ~TransformFromVertexNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // A new node with the object, layer index, vertex, target vertex, mode and flip
    // direction of this one (nothing else).
    Core::BaseNode* CreateClone() override;
    // The local matrix is GetVertexMatrix(vertex); world = local x the parent's world.
    void ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent) override;

    // The object the transform is taken from (not owned); null for none.
    void SetObject(Object* object) { m_object = object; }
    Object* GetObject() const { return m_object; }
    void SetLayerIndex(int32_t index) { m_layerIndex = index; }
    int32_t GetLayerIndex() const { return m_layerIndex; }
    // The layer used, or null.
    ObjectLayer* GetLayer() const;

    // The matrix at a point (mode 0) or polygon (mode 1) of the layer; the identity without
    // a layer or with an index out of range, the point's translation alone when the target
    // is out of range.
    Core::Matrix4 GetVertexMatrix(int32_t index) const;

    // The up vector a direction is framed with.
    static Core::Vector3 UpVectorFor(const Core::Vector3& direction);
    // Rows X = normalise(up x F), Y = F x X, Z = F, then the translation: the inverse of a
    // left-handed look-at view from the origin towards F. A zero direction has no frame and
    // gives the translation alone.
    static Core::Matrix4 FrameFromDirection(const Core::Vector3& direction, const Core::Vector3& translation);

    int32_t m_vertex = 0;
    int32_t m_targetVertex = 0;
    int32_t m_mode = kModeVertex;
    // Non-zero reverses the aim direction (and the polygon normal).
    int32_t m_flipDirection = 0;
    // Matched against the object layers' numbers plus one.
    int32_t m_layerIndex = 0;

private:
    Object* m_object = nullptr;
};

} // namespace Orvane::OrvaneResource

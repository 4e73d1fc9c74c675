#pragma once
// A box node that fits itself around other nodes: every time its transform is computed it
// encloses the world-space bounds of the enabled, active nodes connected to "Bounds Nodes"
// in an axis-aligned box, grown on every side by the expansion. Its own position,
// rotation, scale and parent play no part. Without a contributor the box is 0.0001 on each
// side of the origin (plus the expansion). Its type id is the transform node's.
#include "Core/Math/Matrix.h"
#include "fwd/BoundingBoxNode.h"
#include "scenegraph/NodeInput.h"

namespace Orvane::Fwd {

class AutoBoundingBoxNode : public BoundingBoxNode {
public:
    AutoBoundingBoxNode();
    ~AutoBoundingBoxNode() override;

    // "Bounds Nodes", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // Writes the world matrix (the fitted box grown by the expansion) and the fitted box.
    void ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent) override;
    // The fitted box in pale blue, then the world box in white.
    void DrawGizmo(Scenegraph::RenderContext& context) override;

    // The fitted box as a matrix of the -1..1 cube, from the boxes given (world-space
    // minimum and maximum; minimum above maximum on an axis for none) and the expansion.
    static void FitBox(const Core::BoundingBox& box, float expansion, Core::Matrix4& world,
                       Core::Matrix4& boundsTransform);

    Scenegraph::NodeInput& GetBoundsNodesInput() { return m_boundsNodesInput; }

    float m_expansion = 0.0f;          // "Expansion", copied in by the framework node
    Core::Matrix4 m_boundsTransform;   // the fitted box without the expansion

private:
    Scenegraph::NodeInput m_boundsNodesInput{"Bounds Nodes", 1000};
};

} // namespace Orvane::Fwd

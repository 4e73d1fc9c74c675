#pragma once
// The "Parent To Vertex" node type: owns the engine node that parents the nodes under it
// to the vertex chosen by an animatable vertex index, with a low-latency mode and a mode
// that applies the transforms on the GPU.

#include "fwd/ParentToVertexNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdParentToVertexNode : public FwdBaseNode {
public:
    FwdParentToVertexNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding, then the two switches and "Vertex Index": into a given target of
    // its kind, else into the own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Parent To Vertex"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdParentToVertexNode() override;

private:
    float m_vertexIndex = 0.0f;
    int32_t m_lowLatency = 0;
    int32_t m_applyTransformsOnGPU = 0;
    Fwd::ParentToVertexNode m_engineNode;
};

} // namespace Orvane::FwdFX

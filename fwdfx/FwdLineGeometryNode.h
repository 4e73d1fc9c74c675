#pragma once
// The "Lines" node type: owns the engine node that draws lines between node sets. Every
// sync hands "Subdivisions" to the engine node and binds "Visible" to its envelope. The
// "Lines" group's values a project file names are kept, so they survive a save.

#include "fwd/LineGeometryNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdLineGeometryNode : public FwdBaseNode {
public:
    FwdLineGeometryNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Lines"; }
    bool KeepsUnknownProperties() const override { return true; }
    // The base's binding, then "Subdivisions" and "Visible" into the target line node
    // (else the own one).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;

protected:
    ~FwdLineGeometryNode() override;

private:
    float m_visible = 1.0f;
    int32_t m_subdivisions = 0;
    Fwd::LineGeometryNode m_engineNode;
};

} // namespace Orvane::FwdFX

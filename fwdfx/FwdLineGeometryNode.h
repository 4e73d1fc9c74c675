#pragma once
// The "Lines" node type: owns the engine node that draws lines between node sets. Its
// line settings, engine binding and property answers come with the geometry nodes; until
// then the node keeps the line values a project file names for it, so they survive a
// save.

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

protected:
    ~FwdLineGeometryNode() override;

private:
    float m_visible = 1.0f;
    int32_t m_subdivisions = 0;
    Fwd::LineGeometryNode m_engineNode;
};

} // namespace Orvane::FwdFX

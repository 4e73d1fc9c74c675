#pragma once
// The "Block Grid Geometry" node type: owns the engine node that draws a 32 x 32 grid of
// blocks raised by an image. Every sync hands "Show Lines", "Show Polygons" and "Line
// Colour" to the engine node and binds "Visible" to its envelope. The "Material" group a
// project stores for the node is kept as loaded, so it survives a save.

#include "fwd/BlockGridGeometryNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdBlockGridGeometryNode : public FwdBaseNode {
public:
    FwdBlockGridGeometryNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Block Grid Geometry"; }
    bool KeepsUnknownProperties() const override { return true; }
    // The base's binding, then the settings into the target block grid (else the own one).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // "Generator Shader" takes effect resources; the two switches are check boxes.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdBlockGridGeometryNode() override;

private:
    int32_t m_showLines = 1;
    int32_t m_showPolygons = 1;
    float m_lineColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_visible = 1.0f;
    FXBase::Resource* m_generatorShader = nullptr;
    Fwd::BlockGridGeometryNode m_engineNode;
};

} // namespace Orvane::FwdFX

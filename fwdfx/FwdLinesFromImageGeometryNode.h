#pragma once
// The "Lines From Image" node type: owns the engine node that traces the contours of an
// image into 3D lines. Every sync hands "Smooth Iterations" to the engine node and binds
// "Visible" to its envelope. The "Material" group a project stores for the node is kept as
// loaded, so it survives a save.

#include "fwd/LinesFromImageGeometryNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdLinesFromImageGeometryNode : public FwdBaseNode {
public:
    FwdLinesFromImageGeometryNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Lines From Image"; }
    bool KeepsUnknownProperties() const override { return true; }
    // The base's binding, then the settings into the target lines-from-image node (else the
    // own one).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // "Generator Shader" takes effect resources.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdLinesFromImageGeometryNode() override;

private:
    int32_t m_smoothIterations = 0;
    float m_visible = 1.0f;
    FXBase::Resource* m_generatorShader = nullptr;
    Fwd::LinesFromImageGeometryNode m_engineNode;
};

} // namespace Orvane::FwdFX

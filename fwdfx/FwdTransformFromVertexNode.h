#pragma once
// The "Transform From Vertex" node type: owns the engine node whose transform is taken
// from a vertex (aimed at a target vertex) or a polygon of one layer of an object
// resource; nodes placed under it follow that point. It has no transform of its own.

#include "fwdfx/FwdBaseModifier.h"
#include "resource/TransformFromVertexNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdTransformFromVertexNode : public FwdBaseModifier {
public:
    // Class id of the object resources the "Object" property accepts.
    static constexpr const char* kObjectResourceClassId = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";
    // Layer entries offered when the object's layers are not known.
    static constexpr int32_t kDefaultLayerEntries = 64;

    FwdTransformFromVertexNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync, then vertex, target vertex, mode, flip direction, object and layer
    // index: into a given target of its kind, else into the own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Transform From Vertex"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdTransformFromVertexNode() override;

private:
    FXBase::Resource* m_object = nullptr;
    int32_t m_layerIndex = 1;
    int32_t m_vertex = 0;
    int32_t m_targetVertex = 1;
    int32_t m_mode = 0;
    int32_t m_flipDirection = 0;
    OrvaneResource::TransformFromVertexNode m_engineNode;
};

} // namespace Orvane::FwdFX

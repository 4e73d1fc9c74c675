#pragma once
// The "Mapping" node type: a 3D node that describes a texture-coordinate mapping (the
// mapping type, the channel it reads, its dimensions, per-pixel evaluation, guides, and a
// UV scale and offset) and copies it into its engine mapping node.

#include "fwd/MappingNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdMappingNode : public FwdBaseNode {
public:
    FwdMappingNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding, then "Active" and the UV transform bound, and the five settings
    // copied: into a given mapping-node target, else into the own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Mapping"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdMappingNode() override;

private:
    float m_active = 1.0f;
    int32_t m_mappingType = 1;
    int32_t m_sourceChannel = 1;
    int32_t m_dimension = 3;
    int32_t m_generatePerPixel = 0;
    int32_t m_showGuides = 1;
    float m_uvScale[2] = {1.0f, 1.0f};
    float m_uvOffset[2] = {0.0f, 0.0f};
    Fwd::MappingNode m_engineNode;
};

} // namespace Orvane::FwdFX

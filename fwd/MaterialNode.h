#pragma once
// The renderer's material node: the material node of the layer graph with its ten texture
// image inputs (held by its property group, in member order) and the shading code of its
// shading-node children. Of its children that are active shading nodes the first is the
// root of the shading code; the code is built again when that root or any shading node
// beneath it reports a change, and only a different text replaces the old one.

#include "resource/MaterialNode.h"

namespace Orvane::Fwd {

class ShadingBaseNode;

class MaterialNode : public OrvaneResource::MaterialNode {
public:
    MaterialNode();
    ~MaterialNode() override;

    void UpdateShadingNodes() override;

    // The first enabled shading child, or null.
    ShadingBaseNode* GetShadingRoot() const;
};

} // namespace Orvane::Fwd

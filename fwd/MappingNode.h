#pragma once
// The renderer's mapping node: the engine mapping node with its editor visualisation
// (effect "EditorVisualiseMappingShader"), which grows here. Its type id is the engine
// mapping node's.

#include "scenegraph/MappingNode.h"

namespace Orvane::Fwd {

class MappingNode : public Scenegraph::MappingNode {
public:
    MappingNode();
    ~MappingNode() override;
};

} // namespace Orvane::Fwd

#pragma once
// The node input as scene-graph nodes hold it: the core input, also usable in arrays.
// The renderer derives its image, object and material inputs from it.

#include "Core/Renderer/NodeInput.h"

namespace Orvane::Scenegraph {

class NodeInput : public Core::NodeInput {
public:
    using Core::NodeInput::NodeInput;
    // Unnamed, value 1000: the element of input arrays, named by their owners afterwards.
    NodeInput()
        : Core::NodeInput(1000)
    {
    }
    ~NodeInput() override;
};

} // namespace Orvane::Scenegraph

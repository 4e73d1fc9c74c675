#pragma once
// A node input that takes material nodes (and child selectors that pick one): the
// material a node is drawn with.

#include "fwd/NodeInput.h"

#include <cstdint>

namespace Orvane::OrvaneResource {
class MaterialNode;
}

namespace Orvane::Fwd {

class RenderContext;

class MaterialNodeInput : public NodeInput {
public:
    MaterialNodeInput(const char* name, int32_t value);
    ~MaterialNodeInput() override;

    // The first connected material node that has its active bit and is active at the
    // context's time, following child selectors (the node a selector picks must be a
    // material node with its active bit); null when there is none.
    OrvaneResource::MaterialNode* ResolveMaterial(const RenderContext& context) const;
};

} // namespace Orvane::Fwd

#pragma once
// The engine base of the resource modifiers: nodes that do not draw but replace a texture
// or shader resource that another node exposes. An owner of exposed resources hands each
// resource to the resource modifiers connected to it through ApplyToResource, together
// with the render context; the base leaves the resource as it is.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Scenegraph {

class ExposedResource;
class RenderContext;

class BaseResourceModifierNode : public BaseNode {
public:
    static constexpr uint64_t kTypeId = NodeTypePrime("Scenegraph::BaseResourceModifierNode");

    BaseResourceModifierNode();
    ~BaseResourceModifierNode() override;

    uint64_t GetTypeId() const override;

    // Offers the node's resource to the exposed resource (kind 1 texture, kind 2 shader);
    // a null resource is allowed. Nothing here.
    virtual void ApplyToResource(ExposedResource* resource, RenderContext& context);
};

} // namespace Orvane::Scenegraph

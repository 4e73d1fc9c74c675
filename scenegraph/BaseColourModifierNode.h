#pragma once
// The base of the nodes that supply a colour to colour envelopes connected to them.

#include "Core/Math/Colour.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

namespace Orvane::Scenegraph {

class BaseColourModifierNode : public BaseNode {
public:
    static constexpr uint64_t kTypeId = NodeTypePrime("Scenegraph::BaseColourModifierNode");

    BaseColourModifierNode();
    ~BaseColourModifierNode() override;

    uint64_t GetTypeId() const override;
    // The output colour; the base answers m_outputColour.
    virtual void GetColour(Core::Colour& out);

    Core::Colour m_outputColour{1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Orvane::Scenegraph

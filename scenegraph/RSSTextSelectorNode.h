#pragma once
// The RSS text selector node as the image and text nodes read it: the first text field of
// the item it selects in the feed connected to its "RSS Feed" input. Here only that text;
// the selector grows from here.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::Scenegraph {

class RSSTextSelectorNode : public BaseNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::RSSTextSelectorNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    RSSTextSelectorNode();
    ~RSSTextSelectorNode() override;

    uint64_t GetTypeId() const override;
    uint32_t GetInputs(InputList& out) override;

    // The first text field of the selected item of the first connected feed; empty without
    // a feed or when the index is out of range.
    const std::string& GetText() const;

    // Accepts RSS feed nodes.
    NodeInput m_feedInput;
    // The item selected; negative selects nothing.
    int32_t m_itemIndex = 0;
};

} // namespace Orvane::Scenegraph

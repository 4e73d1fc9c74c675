#pragma once
// The RSS feed node as the image and text nodes read it: the items of the loaded feed, each
// with its text fields (field 0 the title), and the current item. Here only the item texts;
// loading feeds grows from here.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Scenegraph {

class RSSFeedNode : public BaseNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::RSSFeedNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    RSSFeedNode();
    ~RSSFeedNode() override;

    uint64_t GetTypeId() const override;

    // 0 without a loaded feed.
    uint32_t GetItemCount() const { return static_cast<uint32_t>(m_items.size()); }
    // A text field of an item; empty when the item or the field is out of range.
    const std::string& GetItemText(uint32_t index, uint32_t field) const;
    // The first text field of the current item; empty without a loaded feed.
    const std::string& GetCurrentText() const;

    // Replaces the items (each a list of text fields) and selects the first.
    void SetItems(std::vector<std::vector<std::string>> items);
    void SetCurrentItem(uint32_t index) { m_currentItem = index; }
    uint32_t GetCurrentItem() const { return m_currentItem; }

private:
    std::vector<std::vector<std::string>> m_items;
    uint32_t m_currentItem = 0;
};

} // namespace Orvane::Scenegraph

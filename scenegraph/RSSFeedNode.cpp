#include "scenegraph/RSSFeedNode.h"

#include <utility>

namespace Orvane::Scenegraph {

namespace {

const std::string g_noText;

} // namespace

RSSFeedNode::RSSFeedNode() = default;

RSSFeedNode::~RSSFeedNode() = default;

uint64_t RSSFeedNode::GetTypeId() const { return kTypeId; }

const std::string& RSSFeedNode::GetItemText(uint32_t index, uint32_t field) const
{
    if (index >= m_items.size() || field >= m_items[index].size())
        return g_noText;
    return m_items[index][field];
}

const std::string& RSSFeedNode::GetCurrentText() const { return GetItemText(m_currentItem, 0); }

void RSSFeedNode::SetItems(std::vector<std::vector<std::string>> items)
{
    m_items = std::move(items);
    m_currentItem = 0;
}

} // namespace Orvane::Scenegraph

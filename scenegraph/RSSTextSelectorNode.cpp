#include "scenegraph/RSSTextSelectorNode.h"

#include "scenegraph/RSSFeedNode.h"

namespace Orvane::Scenegraph {

namespace {

const std::string g_noSelectedText;

} // namespace

RSSTextSelectorNode::RSSTextSelectorNode()
    : m_feedInput("RSS Feed", 1)
{
    m_feedInput.AddAcceptedType(RSSFeedNode::kTypeId);
}

RSSTextSelectorNode::~RSSTextSelectorNode() = default;

uint64_t RSSTextSelectorNode::GetTypeId() const { return kTypeId; }

uint32_t RSSTextSelectorNode::GetInputs(InputList& out)
{
    out.Add(&m_feedInput);
    return BaseNode::GetInputs(out);
}

const std::string& RSSTextSelectorNode::GetText() const
{
    Core::BaseNode* node = m_feedInput.GetConnectionCount() > 0 ? m_feedInput.GetNode(0) : nullptr;
    if (!node || !node->IsKindOf(RSSFeedNode::kTypeId) || m_itemIndex < 0)
        return g_noSelectedText;
    return static_cast<const RSSFeedNode*>(node)->GetItemText(static_cast<uint32_t>(m_itemIndex), 0);
}

} // namespace Orvane::Scenegraph

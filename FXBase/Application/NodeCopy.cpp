// Node copying: Duplicate, the three copy forms, the re-targeting of links after a set of
// nodes was copied, and the copies of links and child nodes.
#include "Core/System/Log.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyGroup.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Node";

enum CopyMode : int32_t {
    kCopyTo = 0,
    kCopyToExisting = 1,
    kCopyToKeepingName = 2,
};

// The line each copy form reports its missing document at.
int32_t NoDocumentLine(int32_t mode)
{
    switch (mode) {
    case kCopyToExisting:
        return 842;
    case kCopyToKeepingName:
        return 932;
    default:
        return 704;
    }
}

// The GUID of the node at the position of the first node of `from` with this GUID, among
// the positions below both sizes; null when none has it.
const std::string* FindRetarget(const std::string& guid, const std::vector<Node*>& from, const std::vector<Node*>& to)
{
    const size_t count = std::min(from.size(), to.size());
    for (size_t i = 0; i < count; ++i) {
        if (from[i] && to[i] && from[i]->GetGuid() == guid)
            return &to[i]->GetGuid();
    }
    return nullptr;
}

// Re-targets one link: its GUID (first text) and, when it is dropped, its second text.
template <class Link>
void RetargetLink(Link& link, std::string& secondText, const std::vector<Node*>& from, const std::vector<Node*>& to,
                  bool dropUnmatched)
{
    if (const std::string* guid = FindRetarget(link.m_guid, from, to)) {
        link.m_guid = *guid;
    } else if (dropUnmatched) {
        link.m_guid.clear();
        secondText.clear();
    }
}

template <class Links>
void RetargetList(Links& links, const std::vector<Node*>& from, const std::vector<Node*>& to, bool dropUnmatched)
{
    for (auto& link : links) {
        if constexpr (std::is_same_v<typename Links::value_type, ChildLink>)
            RetargetLink(link, link.m_subNodeId, from, to, dropUnmatched);
        else
            RetargetLink(link, link.m_childId, from, to, dropUnmatched);
    }
}

// A new time segment for the destination as copies make it: a clone of the source
// segment whose uid and name stay those of the source even when adding changed them.
void AddSegmentCopy(Time& time, const TimeSegment& source)
{
    TimeSegment* clone = source.Clone();
    time.AddSegment(clone);
    clone->SetUid(source.GetUid());
    clone->SetName(source.GetName());
}

} // namespace

// ---- duplicate -----------------------------------------------------------------------------------

Node* Node::Duplicate(bool newGuid, bool copyLinks, PropertyCopyListener* listener, bool copyChildren)
{
    Document* document = Document::GetCurrent();
    if (!document) {
        ORV_LOG_AT(2, kModule, 1026, "false") << "invalid fxDocument";
        return nullptr;
    }

    Node* copy = nullptr;
    switch (GetNodeKind()) {
    case kNodeKindEffect: {
        const auto* effect = dynamic_cast<const Effect*>(this);
        FactoryManager* factories = document->GetFactoryManager();
        if (effect && factories)
            copy = factories->CreateEffect(effect->GetClassId());
        if (!copy) {
            ORV_LOG_AT(2, kModule, 1042, "false") << "unable to duplicate effect";
            return nullptr;
        }
        break;
    }
    case kNodeKindInstance: {
        const auto* instance = dynamic_cast<const Instance*>(this);
        auto* source = instance ? dynamic_cast<Effect*>(instance->GetSource()) : nullptr;
        if (source)
            copy = source->CreateInstance();
        if (!copy) {
            ORV_LOG_AT(1, kModule, 1067, "") << "Null / invalid instance created!";
            auto* unbound = new Instance();
            unbound->SetSource(nullptr);
            copy = unbound;
        }
        break;
    }
    default:
        return nullptr;
    }

    CopyTo(copy, newGuid, copyLinks, listener, copyChildren);
    return copy;
}

// ---- the copy forms ------------------------------------------------------------------------------

bool Node::CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener, bool copyChildren)
{
    return CopyInto(destination, kCopyTo, newGuid, copyLinks, listener, copyChildren, true);
}

bool Node::CopyToExisting(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                          bool copyChildren)
{
    return CopyInto(destination, kCopyToExisting, newGuid, copyLinks, listener, copyChildren, true);
}

bool Node::CopyToKeepingName(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                             bool copyChildren, bool copyDefault)
{
    return CopyInto(destination, kCopyToKeepingName, newGuid, copyLinks, listener, copyChildren, copyDefault);
}

bool Node::CopyInto(Node* destination, int32_t mode, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                    bool copyChildren, bool copyDefault)
{
    if (!Document::GetCurrent()) {
        ORV_LOG_AT(2, kModule, NoDocumentLine(mode), "false") << "invalid fxDocument";
        return false;
    }
    if (!destination) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    Node* d = destination;
    const bool same = d == this;

    // Flags.
    d->m_expanded = m_expanded;
    d->m_visible = m_visible;
    if (!same)
        d->m_exdesc = m_exdesc;
    d->m_thumbExpanded = m_thumbExpanded;
    d->m_barMinimised = m_barMinimised;

    // The position is copied; the size returns to the default.
    d->m_rect = GraphRect{m_rect.m_left, m_rect.m_top, m_rect.m_left + 130, m_rect.m_top + 22};

    if (mode != kCopyToKeepingName && !same)
        d->m_name = m_name;
    if (newGuid)
        d->GenerateGuid();
    else if (!same)
        d->m_guid = m_guid;

    if (copyLinks)
        d->CopyLinksFrom(this);

    // Time segments: equal counts keep the destination's times and take uids and names;
    // otherwise the destination gets clones of all of them.
    if (!same) {
        Time& target = d->m_time;
        if (target.GetNumSegments() != m_time.GetNumSegments()) {
            target.ClearSegments();
            for (uint32_t i = 0; i < m_time.GetNumSegments(); ++i)
                AddSegmentCopy(target, *m_time.GetSegment(i));
        } else {
            for (uint32_t i = 0; i < m_time.GetNumSegments(); ++i) {
                TimeSegment* segment = target.GetSegment(i);
                segment->SetUid(m_time.GetSegment(i)->GetUid());
                segment->SetName(m_time.GetSegment(i)->GetName());
            }
        }
    }

    // Property values, group by group.
    for (uint32_t i = 0; i < GetNumGroups(); ++i) {
        const PropertyGroup* group = GetGroup(i);
        if (mode == kCopyTo)
            group->CopyToNode(this, d, true, listener, true);
        else
            group->CopyToNodeByName(nullptr, this, d, true, listener, copyDefault);
    }

    CopyChildNodesTo(d, listener);
    d->EvaluateProperties(0.0f);

    if (mode != kCopyTo)
        d->Initialise();
    if (copyChildren) {
        for (uint32_t i = 0; i < m_subNodes.size(); ++i) {
            Node* copy = m_subNodes[i]->Duplicate(newGuid, true, listener, true);
            if (!copy)
                continue;
            d->AddSubNode(copy);
            copy->Release();
        }
    }
    if (mode == kCopyTo)
        d->Initialise();
    return true;
}

// ---- links and child nodes -----------------------------------------------------------------------

void Node::CopyLinksFrom(Node* source)
{
    if (!source)
        return;
    for (const ChildLink& link : source->m_childLinks)
        AddChildLink(link.m_guid, link.m_subNodeId);
    for (const InputLink& link : source->m_inputLinks)
        AddInputLink(link);
    for (const auto& original : source->m_childNodes) {
        auto* copy = new ChildNode(this);
        copy->m_name = original->m_name;
        copy->m_uid = original->m_uid;
        copy->m_rect = original->m_rect;
        copy->m_childLinks = original->m_childLinks;
        copy->m_inputLinks = original->m_inputLinks;
        copy->m_impliedChildLinks = original->m_impliedChildLinks;
        AddChildNode(copy);
    }
}

void Node::CopyChildNodesTo(Node* destination, PropertyCopyListener* listener)
{
    if (!destination || destination == this)
        return;
    for (const auto& original : m_childNodes) {
        ChildNode* found = nullptr;
        for (const auto& candidate : destination->m_childNodes) {
            if (candidate->m_uid == original->m_uid) {
                found = candidate.get();
                break;
            }
        }
        if (!found) {
            auto* copy = new ChildNode(destination);
            copy->m_name = original->m_name;
            copy->m_uid = original->m_uid;
            copy->m_childLinks = original->m_childLinks;
            copy->m_inputLinks = original->m_inputLinks;
            copy->m_visible = original->m_visible;
            copy->m_rect = original->m_rect;
            destination->AddChildNode(copy);
            continue;
        }
        found->m_childLinks = original->m_childLinks;
        found->m_inputLinks = original->m_inputLinks;
        found->m_visible = original->m_visible;
        found->m_rect = original->m_rect;
        const uint32_t numGroups = std::min(original->GetNumGroups(), found->GetNumGroups());
        for (uint32_t i = 0; i < numGroups; ++i)
            original->GetGroup(i)->CopyToNodeByName(found->GetGroup(i), this, destination, true, listener, true);
    }
}

// ---- re-targeting links ------------------------------------------------------------------------------

void Node::RetargetLinks(const std::vector<Node*>& from, const std::vector<Node*>& to, bool dropUnmatched)
{
    RetargetList(m_childLinks, from, to, dropUnmatched);
    RetargetList(m_inputLinks, from, to, dropUnmatched);
    for (const auto& childNode : m_childNodes) {
        RetargetList(childNode->m_childLinks, from, to, dropUnmatched);
        RetargetList(childNode->m_inputLinks, from, to, dropUnmatched);
    }
}

void Node::RemapLinks(Node* source, const std::vector<Node*>& oldNodes, const std::vector<Node*>& newNodes,
                      bool dropUnmatched)
{
    RetargetLinks(oldNodes, newNodes, dropUnmatched);
    if (dropUnmatched) {
        // Only the node's own lists are compacted; its child nodes keep their emptied links.
        std::erase_if(m_childLinks, [](const ChildLink& link) { return link.m_guid.empty(); });
        std::erase_if(m_inputLinks, [](const InputLink& link) { return link.m_guid.empty(); });
    }
    CopySubNodesFrom(source);
}

void Node::CopySubNodesFrom(Node* srcNode)
{
    if (!srcNode)
        return;
    ORV_ASSERT_AT(kModule, 1101, srcNode->GetNumSubNodes() == GetNumSubNodes());
    RetargetLinks(srcNode->m_subNodes, m_subNodes, false);
    const size_t count = std::min(srcNode->m_subNodes.size(), m_subNodes.size());
    for (size_t i = 0; i < count; ++i)
        m_subNodes[i]->RemapLinks(srcNode->m_subNodes[i], srcNode->m_subNodes, m_subNodes, false);
}

std::string Node::MapSubNodeGuid(Node* srcNode, const std::string& guid) const
{
    if (!srcNode)
        return guid;
    ORV_ASSERT_AT(kModule, 1089, srcNode->GetNumSubNodes() == GetNumSubNodes());
    const std::string* mapped = FindRetarget(guid, srcNode->m_subNodes, m_subNodes);
    return mapped ? *mapped : guid;
}

// ---- moving sub-nodes ----------------------------------------------------------------------------

bool Node::MoveSubNode(Node* node, Node* anchor, bool before)
{
    if (!node || !anchor) {
        ORV_LOG_AT(2, kModule, 1491, "false") << "invalid param";
        return false;
    }
    // The list is rebuilt around the anchor: an anchor that is not listed would drop the
    // node, and an anchor equal to it would list it twice.
    auto position = std::find(m_subNodes.begin(), m_subNodes.end(), node);
    const bool anchorListed = std::find(m_subNodes.begin(), m_subNodes.end(), anchor) != m_subNodes.end();
    if (node == anchor || position == m_subNodes.end() || !anchorListed) {
        ORV_FAIL(kModule) << "node and anchor must be two different sub-nodes";
        return false;
    }
    m_subNodes.erase(position);
    auto at = std::find(m_subNodes.begin(), m_subNodes.end(), anchor);
    m_subNodes.insert(before ? at : at + 1, node);
    return true;
}

} // namespace Orvane::FXBase

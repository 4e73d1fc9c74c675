#include "FXBase/Effect/GroupNodeInstance.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Effect/GroupNode.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Effect\\GroupNodeInstance";

std::string ChildIdOf(Node::ChildNode* childNode)
{
    return childNode ? childNode->m_uid : std::string();
}

} // namespace

GroupNodeInstance::GroupNodeInstance() = default;

GroupNodeInstance::~GroupNodeInstance()
{
    m_connectors.clear();
}

bool GroupNodeInstance::SetSource(Node* source)
{
    return Instance::SetSource(source);
}

void GroupNodeInstance::GetGraphBounds(GraphRect& out)
{
    Instance::GetGraphBounds(out);
    out.m_left -= 8;
    out.m_right += 8;
    out.m_bottom += 8;
}

bool GroupNodeInstance::CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                               bool copyChildren)
{
    const bool copied = Instance::CopyTo(destination, newGuid, copyLinks, listener, copyChildren);
    if (copied) {
        if (auto* target = dynamic_cast<GroupNodeInstance*>(destination))
            target->CopyInstanceConnectorsFrom(this);
    }
    return copied;
}

GroupNode* GroupNodeInstance::GetSourceGroup() const
{
    Node* source = GetSource();
    return GroupNode::IsGroup(source) ? static_cast<GroupNode*>(source) : nullptr;
}

// ---- instance connectors -------------------------------------------------------------------------------

InstanceConnector* GroupNodeInstance::FindInstanceConnector(const std::string& id) const
{
    for (const auto& connector : m_connectors) {
        if (connector->m_id == id)
            return connector.get();
    }
    return nullptr;
}

InstanceConnector* GroupNodeInstance::AddInstanceConnector()
{
    m_connectors.push_back(std::make_unique<InstanceConnector>());
    return m_connectors.back().get();
}

InstanceConnector* GroupNodeInstance::AcquireInstanceConnector(const std::string& id)
{
    if (InstanceConnector* connector = FindInstanceConnector(id))
        return connector;
    InstanceConnector* connector = AddInstanceConnector();
    connector->m_id = id;
    return connector;
}

void GroupNodeInstance::CopyInstanceConnectorsFrom(const GroupNodeInstance* other)
{
    if (!other || other == this)
        return;
    m_connectors.clear();
    for (const auto& connector : other->m_connectors)
        m_connectors.push_back(std::make_unique<InstanceConnector>(*connector));
}

// ---- link operations ------------------------------------------------------------------------------------

bool GroupNodeInstance::IsConnectorLinked(const std::string& id, Node* node, ChildNode* childNode)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node)
        return false;
    if (const InstanceConnector* connector = FindInstanceConnector(id)) {
        const std::string childId = ChildIdOf(childNode);
        for (int32_t mode = 2; mode < 4; ++mode) {
            for (const ChildLink& link : *connector->GetLinks(mode)) {
                if (LinkMatches(link, node->GetGuid(), childId))
                    return true;
            }
        }
    }
    return group->IsConnectorLinked(id, node, childNode);
}

void GroupNodeInstance::AddConnectorLink(const std::string& id, Node* node, ChildNode* childNode,
                                         const std::string& childIdText, bool source, bool outer)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node || !group->FindConnector(id))
        return;
    if (!outer) {
        group->AddConnectorLink(id, node, childNode, childIdText, source, outer);
        return;
    }
    InstanceConnector* connector = AcquireInstanceConnector(id);
    connector->GetLinks(source ? 3 : 2)->push_back(
        ChildLink{node->GetGuid(), childNode ? childNode->m_uid : childIdText});
}

void GroupNodeInstance::AddConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode,
                                              const std::string& inputName, bool outer)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node || !group->FindConnector(id))
        return;
    if (!outer) {
        group->AddConnectorInputLink(id, node, childNode, inputName, outer);
        return;
    }
    InstanceConnector* connector = AcquireInstanceConnector(id);
    connector->m_mode5.push_back(InputLink{node->GetGuid(), ChildIdOf(childNode), std::string(), inputName});
}

void GroupNodeInstance::RemoveConnectorLink(const std::string& id, Node* node, const std::string& childIdText)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node)
        return;
    if (InstanceConnector* connector = FindInstanceConnector(id)) {
        for (int32_t mode = 2; mode < 4; ++mode) {
            std::vector<ChildLink>& links = *connector->GetLinks(mode);
            for (auto it = links.begin(); it != links.end(); ++it) {
                if (LinkMatches(*it, node->GetGuid(), childIdText)) {
                    links.erase(it);
                    return;
                }
            }
        }
    }
    group->RemoveConnectorLink(id, node, childIdText);
}

void GroupNodeInstance::RemoveConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode,
                                                 const std::string& inputName)
{
    GroupNode* group = GetSourceGroup();
    if (!group || !node)
        return;
    if (InstanceConnector* connector = FindInstanceConnector(id)) {
        const std::string childId = ChildIdOf(childNode);
        for (auto it = connector->m_mode5.begin(); it != connector->m_mode5.end(); ++it) {
            if (LinkMatches(*it, node->GetGuid(), childId) && it->m_inputName == inputName) {
                connector->m_mode5.erase(it);
                return;
            }
        }
    }
    group->RemoveConnectorInputLink(id, node, childNode, inputName);
}

// ---- project file ----------------------------------------------------------------------------------------

bool GroupNodeInstance::SaveLinks(SaveContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }
    for (const auto& connector : m_connectors) {
        stream->Printf("\t\t\t<GroupConnector id=\"");
        WriteAttributeText(*stream, connector->m_id);
        stream->Printf("\">\n");
        for (const ChildLink& link : connector->m_mode2)
            WriteGCLink(*stream, 2, link);
        for (const ChildLink& link : connector->m_mode3)
            WriteGCLink(*stream, 3, link);
        for (const InputLink& link : connector->m_mode5)
            WriteGCLink(*stream, 5, link);
        stream->Printf("\t\t\t</GroupConnector>\n");
    }
    return true;
}

bool GroupNodeInstance::ReadLinkElement(const char* name, int argc, const char* const* argv)
{
    if (argc < 0 || !argv)
        argc = 0;
    if (IsIntPLinkElement(name))
        return true;
    if (IsGroupConnectorElement(name)) {
        for (int i = 0; i + 1 < argc; i += 2) {
            if (argv[i] && Core::StrICmp(argv[i], "id") == 0)
                AddInstanceConnector()->m_id = UnescapeQuotes(argv[i + 1] ? argv[i + 1] : "");
        }
        return true;
    }
    if (IsGCLinkElement(name)) {
        if (m_connectors.empty())
            return true;
        const GCLinkAttributes link = GCLinkAttributes::Parse(argc, argv);
        if (!link.m_hasMode || !link.m_hasId)
            return true;
        InstanceConnector* connector = m_connectors.back().get();
        if (link.m_mode == 2 || link.m_mode == 3)
            connector->GetLinks(link.m_mode)->push_back(ChildLink{link.m_id, link.m_childId});
        else if (link.m_mode == 5 && link.m_hasInputName)
            connector->m_mode5.push_back(InputLink{link.m_id, link.m_childId, std::string(), link.m_inputName});
        return true;
    }
    return false;
}

bool ReadGroupLinkElement(Node* node, const char* name, int argc, const char* const* argv)
{
    if (!IsIntPLinkElement(name) && !IsGroupConnectorElement(name) && !IsGCLinkElement(name))
        return false;
    if (auto* instance = dynamic_cast<GroupNodeInstance*>(node))
        return instance->ReadLinkElement(name, argc, argv);
    if (GroupNode::IsGroup(node))
        return static_cast<GroupNode*>(node)->ReadLinkElement(name, argc, argv);
    return true;
}

} // namespace Orvane::FXBase

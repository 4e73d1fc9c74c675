#pragma once
// The instance of a group node. It shares the group's inner side (inner nodes and the
// inner links of the connectors) and keeps, per connector of the group, its own outer
// links in an instance connector of the same id, so that each instance can be wired to
// different nodes outside. Outer-link edits go to the instance's own connector; all
// others go to the source group.

#include "FXBase/Application/Instance.h"
#include "FXBase/Effect/GroupConnector.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class GroupNode;

class GroupNodeInstance : public Instance {
public:
    GroupNodeInstance();

    // The instance's binding; the instance connectors are left as they are.
    bool SetSource(Node* source) override;
    int32_t GetGraphFrameAlpha() const override { return 255; }
    void GetGraphBounds(GraphRect& out) override;
    // The node copy, then (to a group node instance) copies of the instance connectors.
    bool CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                bool copyChildren) override;
    // One GroupConnector element per instance connector with its mode 2, 3 and 5 links.
    bool SaveLinks(SaveContext* context) override;

    // The source as a group; null when it is none.
    GroupNode* GetSourceGroup() const;

    InstanceConnector* FindInstanceConnector(const std::string& id) const;
    // Appends an instance connector with an empty id and no links.
    InstanceConnector* AddInstanceConnector();
    // Replaces the instance connectors with copies of the other instance's.
    void CopyInstanceConnectorsFrom(const GroupNodeInstance* other);
    uint32_t GetNumInstanceConnectors() const { return static_cast<uint32_t>(m_connectors.size()); }
    InstanceConnector* GetInstanceConnector(uint32_t index) const
    {
        return index < m_connectors.size() ? m_connectors[index].get() : nullptr;
    }

    // Own mode-2 or mode-3 link, else the group's answer. False without source or node.
    bool IsConnectorLinked(const std::string& id, Node* node, ChildNode* childNode);
    // Nothing without source, node or a group connector of that id. Inner links go to the
    // group; outer ones to the own connector (created on first use): mode 3 for a
    // source, else 2.
    void AddConnectorLink(const std::string& id, Node* node, ChildNode* childNode, const std::string& childIdText,
                          bool source, bool outer);
    // The same conditions; outer input links go to the own connector's mode 5.
    void AddConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode, const std::string& inputName,
                               bool outer);
    // The own connector's first matching mode-2, then mode-3 link; else the group's.
    void RemoveConnectorLink(const std::string& id, Node* node, const std::string& childIdText);
    // The own connector's first matching mode-5 input link; else the group's.
    void RemoveConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode,
                                  const std::string& inputName);

    // GroupConnector (each id attribute appends an instance connector) and GCLink of mode
    // 2, 3 or 5 inside this instance's element; IntPLink is ignored. True when the
    // element is one of the three.
    bool ReadLinkElement(const char* name, int argc, const char* const* argv);

protected:
    ~GroupNodeInstance() override;

private:
    // The own connector of that id, created when missing.
    InstanceConnector* AcquireInstanceConnector(const std::string& id);

    std::vector<std::unique_ptr<InstanceConnector>> m_connectors;
};

// The reading rules of IntPLink, GroupConnector and GCLink for the node being read: a
// group or a group node instance reads them, any other node ignores them. True when the
// element is one of the three, so the caller does nothing more with it.
bool ReadGroupLinkElement(Node* node, const char* name, int argc, const char* const* argv);

} // namespace Orvane::FXBase

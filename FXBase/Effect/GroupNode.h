#pragma once
// A node that gathers nodes of a layer into one unit of the node graph. The nodes it
// contains are its sub-nodes. It gives them:
//   - a shared transform: an engine transform node driven by the group's "Transform"
//     properties, inheriting from its own parent only the channels chosen under "Inherit
//     Transform Channels"; inner nodes named by the internal parent links (IntPLinks)
//     hang below it;
//   - connectors on its boundary that route parent-child and input connections between
//     nodes outside and nodes inside the group;
//   - a published face: each inner node's group-visible properties are listed in a
//     property group named after that node (an exposure group), and each input of an
//     inner node is linkable from outside as "<inner name>::<input name>".
//
// Property groups 0 and 1 are always "Transform" and "Inherit Transform Channels"; every
// further group is an exposure group. An exposure group holds its own reference on each
// listed property while the property's parent group stays the inner node's, so an edit
// through the group still reaches the inner node.
//
// Groups are recognised by class id (kClassId). Main thread only.

#include "FXBase/Effect/Effect.h"
#include "FXBase/Effect/GroupConnector.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Factory;

class GroupNode : public Effect {
public:
    static constexpr const char* kClassId = "39B6FC7B-4FEA-45A7-834E-82F18C38F620";
    static constexpr uint32_t kClassColour = 0xDCDCDC;
    static constexpr int32_t kGraphShape = 4;

    // One pair found by ResolveInnerInputLinks: the outside node and the inner node's
    // linkable name it feeds.
    struct InnerInputLink {
        Node* m_node;
        const std::string* m_name;
    };

    GroupNode();

    // Appends the group's row ("Group", "Group of Nodes", "Test", 0xBBBBBB) to a node table.
    static bool RegisterClass(Factory& factory);
    static Effect* Construct();
    // Whether the node is a group by its class id (null: false).
    static bool IsGroup(const Node* node);

    // --- node operations -------------------------------------------------------------------
    bool Initialise() override;
    void Update(const UpdateContext& context) override;
    void OnEvent(Event* event) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_transformNode; }
    int32_t GetGraphFrameAlpha() const override { return 255; }
    void GetGraphBounds(GraphRect& out) override;
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    int32_t GetTransformKind() override { return 1; }
    bool CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                bool copyChildren) override;
    void CopySubNodesFrom(Node* source) override;
    void GetLinkableNames(std::vector<std::string>& list, bool onlyUnconnected) override;
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    void OnPropertyChanged(Property* property) override;

    // --- effect operations -------------------------------------------------------------------
    // The IntPLink and GroupConnector elements.
    bool SaveLinks(SaveContext* context) override;
    // A group node instance bound to this group (one reference for the caller).
    Node* CreateInstance() override;

    // --- group operations ----------------------------------------------------------------------
    // RemapLinks (drop unmatched off), then every IntPLink GUID and connector link GUID that
    // names an old node is replaced by the GUID of the new node at the same position.
    virtual void RemapConnectorGuids(Node* source, const std::vector<Node*>& oldNodes,
                                     const std::vector<Node*>& newNodes);
    // Rebuilds the exposure groups from the sub-nodes' group-visible properties.
    void RebuildInnerPropertyGroups();
    // The group's input links whose input name is the inner node's name, "::" and one of
    // its linkable names, and whose node is in the layer: (that node, that name), in link
    // order then name order. The names must outlive the result. Nothing without a layer.
    std::vector<InnerInputLink> ResolveInnerInputLinks(Node* inner, const std::vector<std::string>& innerNames) const;
    // Moves the graph rectangle (keeping its size) so that its left and top edges are at
    // most the smallest of the sub-nodes' bounds; nothing without sub-nodes.
    void AlignBoundsToSubNodes();
    bool IsInitialised() const { return m_initialised; }

    // --- connectors ----------------------------------------------------------------------------
    // Appends a connector with a new GUID id, "Connection", 0x464646 at (0, 0).
    GroupConnector* AddConnector();
    GroupConnector* FindConnector(const std::string& id) const;
    // Removes the first connector with that id.
    void RemoveConnector(const std::string& id);
    uint32_t GetNumConnectors() const { return static_cast<uint32_t>(m_connectors.size()); }
    GroupConnector* GetConnector(uint32_t index) const
    {
        return index < m_connectors.size() ? m_connectors[index].get() : nullptr;
    }
    // Replaces the connectors and merges the IntPLinks with copies of the source's; with
    // new ids, inner-side GUIDs of the source's sub-nodes become those of this group's.
    void CopyConnectorsFrom(const GroupNode* source, bool newIds, bool copyOuterLinks);
    // Name, colour and position of each connector of the other group with the same id.
    void CopyConnectorLayout(const GroupNode* other);

    // Mode 0 to 3 link of the node (and child node) in the connector; input links are not
    // searched. False without node or connector.
    virtual bool IsConnectorLinked(const std::string& id, Node* node, ChildNode* childNode);
    // Appends a link to mode 0 (inner target), 1 (inner source, `source`), 2 (outer
    // target, `outer`) or 3 (both).
    virtual void AddConnectorLink(const std::string& id, Node* node, ChildNode* childNode,
                                  const std::string& childIdText, bool source, bool outer);
    // Appends an input link to mode 5 (outer) or 4 (inner) and marks the input connected.
    virtual void AddConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode,
                                       const std::string& inputName, bool outer);
    // Removes the first mode 0, 1, 2, then 3 link of the node with that child id.
    virtual void RemoveConnectorLink(const std::string& id, Node* node, const std::string& childIdText);
    // Removes the first matching mode 4, then mode 5 input link.
    virtual void RemoveConnectorInputLink(const std::string& id, Node* node, ChildNode* childNode,
                                          const std::string& inputName);

    // --- internal parent links -----------------------------------------------------------------
    bool HasIntPLink(const std::string& guid, const std::string& childId) const;
    // Appends unless an equal one exists.
    void AddIntPLink(const std::string& guid, const std::string& childId);
    void RemoveIntPLink(const std::string& guid, const std::string& childId);
    const std::vector<IntPLink>& GetIntPLinks() const { return m_intPLinks; }

    // --- project reader ---------------------------------------------------------------------------
    // IntPLink, GroupConnector and GCLink inside this group's element. True when the
    // element is one of the three (read or ignored).
    bool ReadLinkElement(const char* name, int argc, const char* const* argv);

    // Transform values in storage order: position X, Y, Z, pitch, heading, bank, scale X, Y, Z.
    const float* GetTransformValues() const { return m_transformValues; }

protected:
    ~GroupNode() override;

private:
    // Binds the nine "Transform" properties to the transform node's envelopes.
    void BindTransformNode(Scenegraph::BaseNode* target);
    // Bits 0 to 8 of the mask from the inherit switches.
    uint32_t InheritBits() const;
    // The node that owns the property, when that is another node than this group.
    Node* ForeignOwner(Property* property) const;

    Scenegraph::Node m_transformNode;
    std::vector<IntPLink> m_intPLinks;
    std::vector<std::unique_ptr<GroupConnector>> m_connectors;
    float m_transformValues[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    // Position X, Y, Z, heading, pitch, bank, scale X, Y, Z.
    int32_t m_inherit[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t m_worldPositionOnly = 0;
    int32_t m_inheritTime = 1;
    bool m_initialised = false;
};

} // namespace Orvane::FXBase

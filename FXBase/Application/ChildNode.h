#pragma once
// A named part that a node carries inside itself, with its own properties, its own engine
// node, its own links and its own input list. A node that imports a 3D scene makes one
// per object, so that each object can be linked, shown or hidden and given property
// values of its own. Owned by the node that lists it; not reference counted.

#include "FXBase/Application/GraphRect.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/NodeInputList.h"
#include "FXBase/Application/NodeLinks.h"
#include "FXBase/Property/PropertyManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Node::ChildNode : public PropertyManager {
public:
    // The owning node becomes the property manager's owner node.
    explicit ChildNode(Node* owner);
    // Destroys the engine node, then the inputs and links; the groups go with the base.
    ~ChildNode() override;

    Node* GetOwner() const { return m_owner; }

    // --- inputs -------------------------------------------------------------------------
    void ClearInputs();
    // One record per input of the engine node (and, unless only unconnected inputs are
    // asked for, per named animated object); nothing without engine node.
    void BuildInputList(bool onlyUnconnected);
    // ClearInputs, BuildInputList (all inputs), then the tree, with the connected marks
    // taken from the child node's own input links.
    void RebuildInputs();
    void LayoutInputs(int32_t rowHeight);
    NodeInputRecords& GetInputRecords() { return m_inputs; }
    const InputTree& GetInputTree() const { return m_inputTree; }

    // The engine node's envelope of that name, or null.
    Core::Envelope* FindEnvelope(const char* name);

    // --- engine node (owned) ------------------------------------------------------------------
    // Takes ownership; the previous engine node is destroyed.
    void SetEngineNode(Scenegraph::BaseNode* node);
    Scenegraph::BaseNode* GetEngineNode() const { return m_lightwaveNode; }

    std::string m_name;
    std::string m_uid;
    // A line about the part written by the creating node; not saved.
    std::string m_description;
    std::vector<ChildLink> m_childLinks;
    std::vector<InputLink> m_inputLinks;
    // Filled by the creating node each time it builds its child nodes; not saved.
    std::vector<ChildLink> m_impliedChildLinks;
    std::vector<InputLink> m_impliedInputLinks;
    // Relative to the owning node's rect.
    GraphRect m_rect;
    uint32_t m_colour = 0x808080;
    bool m_visible = true;

private:
    Node* m_owner;
    Scenegraph::BaseNode* m_lightwaveNode = nullptr;
    NodeInputRecords m_inputs;
    InputTree m_inputTree;
};

} // namespace Orvane::FXBase

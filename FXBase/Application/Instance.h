#pragma once
// A node that shows another node, its source, a second time. It has an identity and a
// place of its own (GUID, name, flags, graph rectangle, display group, time segments, own
// child and input links, sub-nodes); everything that says what the node is and how it
// behaves comes from the source: class, properties and their animation, linkable names,
// display name, colour and info text.
//
// It renders through an engine node of its own, a clone of the source's engine node,
// into which the source's code writes: while the instance forwards an operation to its
// source it sets the source's transform engine node to its clone, makes the call and
// clears it again as soon as the call returns.
//
// The instance holds one reference on its source. Its child nodes are copies of the
// source's, made when the source is bound, and are not saved with it. Main thread only.

#include "FXBase/Effect/Effect.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class Instance : public Effect {
public:
    // The colour of an instance without a source.
    static constexpr uint32_t kUnboundColour = 0x5A5A5A;

    // Unbound: no source, no engine node, empty source GUID.
    Instance();

    // --- node operations ---------------------------------------------------------------
    int32_t GetNodeKind() const override { return kNodeKindInstance; }
    // Writes the Instance element.
    bool Save(SaveContext* context) override;
    // The node part's update of the instance itself, then the source's update under the
    // override.
    void Update(const UpdateContext& context) override;
    // Only the source's event handling, under the override; the instance's own sub-nodes
    // get no events through it.
    void OnEvent(Event* event) override;
    Scenegraph::BaseNode* GetEngineNode() override { return m_engineNode; }
    uint32_t GetColour() const override;
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    std::string GetInfoText() override;
    // Own links first, then the source's (which, for an instance source, go on down its
    // chain). Beyond both counts: reported; the modifiable form answers a scratch record
    // of this instance, the read-only forms a shared empty record.
    uint32_t GetNumChildLinks() const override;
    ChildLink* GetChildLink(uint32_t index) override;
    const ChildLink* GetChildLink(uint32_t index) const override;
    uint32_t GetNumInputLinks() const override;
    const InputLink* GetInputLink(uint32_t index) const override;
    // The source's name; the own name without a source. The own name is the one saved.
    std::string GetName() const override;
    // The instance's own property first, then the source's property manager.
    Property* FindNodeProperty(const std::string& groupName, const std::string& propertyName) override;
    void GetLinkableNamesOf(std::vector<std::string>& list, ChildNode* childNode, bool onlyUnconnected) override;
    void GetLinkableNames(std::vector<std::string>& list, bool onlyUnconnected) override;
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    void OnPropertyChanged(Property* property) override;

    // --- added by the instance ---------------------------------------------------------------
    // Binds the instance to a node, or to nothing with null: drops the old clone, source
    // reference and child-node copies, then takes a reference on the new source, clones
    // its engine node and its child nodes and syncs the clone. A source whose instance
    // chain leads back to this instance, or to a node that contains it, is reported and
    // refused; the binding then stays.
    virtual bool SetSource(Node* source);

    Node* GetSource() const { return m_source; }
    // The source's GUID when it was bound; set by the project reader before any binding.
    const std::string& GetSourceGuid() const { return m_sourceGuid; }
    void SetSourceGuid(const std::string& guid) { m_sourceGuid = guid; }

protected:
    // Deletes the child-node copies' engine nodes and its own, releases the source.
    ~Instance() override;

private:
    // Whether binding the node would make this instance its own source along the chain.
    bool WouldFormCycle(Node* source) const;

    Node* m_source = nullptr;
    Scenegraph::BaseNode* m_engineNode = nullptr;
    std::string m_sourceGuid;
    // Answered by the modifiable GetChildLink for an index beyond every list.
    ChildLink m_scratchChildLink;
};

} // namespace Orvane::FXBase

#pragma once
// The base of every node a layer holds. This is the node's core: identity (GUID text and
// display name), its properties (it is its own property manager), its layer, the event
// entry point and the tree walk. Time segments, sub-nodes, links, inputs and the passes
// build on it.
//
// Reference counted: the creator holds the first reference, the layer that takes the node
// holds one of its own.

#include "Core/System/RefCounter.h"
#include "FXBase/Property/PropertyManager.h"

#include <string>

namespace Orvane::FXBase {

class Event;
class Layer;

class Node : public Core::RefCounter, public PropertyManager {
public:
    // Named "Unnamed", no GUID, no layer; owner of its own property manager.
    Node();

    // --- tree node -------------------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodeNode; }
    // Visits the node, then walks it as a property manager (the node once more, then its
    // groups).
    void Accept(TreeNodeIterator* iterator) override;

    // --- property manager --------------------------------------------------------------------
    // Evaluates the changed property again at time 0 with modifiers, so its bound member
    // holds the new value. Nothing happens for no property.
    void OnPropertyChanged(Property* property) override;

    // --- events --------------------------------------------------------------------------------
    virtual void OnEvent(Event* event);

    // --- identity --------------------------------------------------------------------------------
    void SetName(const std::string& name) { m_name = name; }
    std::string GetName() const { return m_name; }
    void SetGuid(const std::string& guid) { m_guid = guid; }
    const std::string& GetGuid() const { return m_guid; }
    // A new GUID text for the node.
    void GenerateGuid();

    void SetLayer(Layer* layer) { m_layer = layer; }
    Layer* GetLayer() const { return m_layer; }

protected:
    ~Node() override;

private:
    std::string m_guid;
    std::string m_name = "Unnamed";
    Layer* m_layer = nullptr;
};

} // namespace Orvane::FXBase

#pragma once
// Stored selections of a layer for the editor, and presets of property values.
//
// A selection set names nodes and node properties by GUID and names rather than by
// pointer, so it survives saving, loading and the deletion of what it names. A preset
// (SelectionSetProperties) keeps, for properties named the same way, the value each had
// when it was captured, as text; applying it writes the values back. Each layer owns its
// sets (sorted by name, ignoring case) and its presets.

#include <string>
#include <vector>

namespace Orvane::FXBase {

class Layer;
class Node;
class Property;
class SaveContext;

class SelectionSet {
public:
    struct PropertyRef {
        std::string m_nodeId;
        std::string m_groupName;
        std::string m_propertyName;
        bool operator==(const PropertyRef&) const = default;
    };

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // The layer of the last capture; not copied, not saved.
    Layer* GetLayer() const { return m_layer; }

    // Appends the node's GUID unless it is listed already.
    void AddNode(const Node* node);
    // Appends without that test.
    void AddNodeId(const std::string& guid) { m_nodeIds.push_back(guid); }
    // Removes every entry of the node's GUID.
    void RemoveNode(const Node* node);
    bool ContainsNode(const Node* node) const;
    const std::vector<std::string>& GetNodeIds() const { return m_nodeIds; }
    std::vector<std::string>& GetNodeIds() { return m_nodeIds; }

    // Appends (owner node GUID, group name, property name) unless listed; a property
    // without a group or owner node is ignored.
    void AddProperty(const Property* property);
    // Appends without that test.
    void AddPropertyIds(const std::string& nodeId, const std::string& groupName, const std::string& propertyName);
    // Removes the first equal reference.
    void RemoveProperty(const Property* property);
    bool ContainsProperty(const Property* property) const;
    bool ContainsPropertyIds(const std::string& nodeId, const std::string& groupName,
                             const std::string& propertyName) const;
    const std::vector<PropertyRef>& GetProperties() const { return m_properties; }
    std::vector<PropertyRef>& GetProperties() { return m_properties; }

    // Replaces both lists by every node of the layer (depth first) and each of their
    // properties.
    void CaptureFromLayer(Layer* layer);
    // Name, node ids and properties; the layer is not copied.
    SelectionSet* Clone() const;
    // Writes the SelectionSet element; false (reported) without a context or stream.
    bool Save(SaveContext* context) const;

private:
    std::string m_name;
    Layer* m_layer = nullptr;
    std::vector<std::string> m_nodeIds;
    std::vector<PropertyRef> m_properties;
};

class SelectionSetProperties {
public:
    struct Value {
        std::string m_nodeId;
        std::string m_groupName;
        std::string m_propertyName;
        std::string m_value;
    };

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    // Appends the entry unless the last entry names the same property (the earlier value
    // then stays).
    void AddValue(const std::string& nodeId, const std::string& groupName, const std::string& propertyName,
                  const std::string& value);
    const std::vector<Value>& GetValues() const { return m_values; }
    std::vector<Value>& GetValues() { return m_values; }

    // Replaces the values by the current value text of each property the set names and
    // the layer holds.
    void Capture(const SelectionSet& set, Layer* layer);
    // Sets each found property from its stored text; missing ones are passed over.
    void Apply(Layer* layer) const;
    SelectionSetProperties* Clone() const;
    // Writes the SelectionSetProperties element; false (reported) without a context or
    // stream.
    bool Save(SaveContext* context) const;

private:
    std::string m_name;
    std::vector<Value> m_values;
};

} // namespace Orvane::FXBase

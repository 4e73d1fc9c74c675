#pragma once
// The global material node: edits, in one place, every material of its layer that carries
// the same name. Object nodes expose their materials as sub-groups of a group
// "Materials", scene nodes as sub-groups of "Shared Materials". While the node is
// selected it gathers those sub-groups from all nodes of its layer, merges them by
// material name into shared groups that it shows as its own property groups, and copies
// every change made to a shared group into all source groups of that name. Deselected, it
// drops the shared groups again. It owns no engine node and renders nothing.
//
// Main thread only (document events and editing).

#include "FXBase/Effect/Effect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvane::FXBase {

class PropertyGroup;

class GlobalMaterialNode : public Effect {
public:
    // One material name of the layer. Entries are never removed: dropping keeps the name
    // and the expanded state, so a material that appears again gets its state back.
    struct SharedMaterial {
        // The node's own group for this material (a clone of the first source group
        // found; one reference held here), or null while the node is not selected.
        PropertyGroup* m_group = nullptr;
        std::string m_name;
        // The material sub-groups of other nodes that carry the name, in gathering
        // order, and the node owning each, index for index.
        std::vector<PropertyGroup*> m_sourceGroups;
        std::vector<Node*> m_sourceNodes;
        // The editor's expanded state of the shared group, kept while it is dropped.
        uint8_t m_expanded = 0;
    };

    GlobalMaterialNode();

    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    // The node's usual handling; then, for a selection change, gathering and pushing when
    // the change selects this node, else dropping.
    void OnEvent(Event* event) override;
    // Adds a clone of each of this node's groups that the destination lacks (by name),
    // then the usual copy.
    bool CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                bool copyChildren) override;
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    // Propagates one edited property of a shared group into every source group that has
    // a property of that name, tells the source node and reports the change to the
    // current document (twice, as a layer-change event) when this node is in a layer.
    void OnPropertyChanged(Property* property) override;

    // =====================================================================================
    // Operations added by the global material node
    // =====================================================================================
    virtual const char* GetTypeName() const { return "Global Material Node"; }

    // Keeps each shared group's expanded state in its entry, removes every group of the
    // node, then releases the shared groups and empties the source lists.
    void Drop();
    // Rebuilds the shared groups from the materials of the node's layer: one group per
    // material name (the part after the last '.'), sorted case-insensitively, holding the
    // values of the first source gathered for that name.
    void Gather();
    // Copies every shared group's values into all of its source groups.
    void PushToSources();

    const std::vector<SharedMaterial>& GetSharedMaterials() const { return m_materials; }

protected:
    ~GlobalMaterialNode() override;

private:
    // Exact-name index into m_materials, so gathering finds a name's entry without
    // walking the list.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Copies the property into the source group's property of the same name (when it has
    // one) and tells the source node; the source property or null.
    static Property* CopyIntoSource(const Property* property, PropertyGroup* sourceGroup, Node* sourceNode);

    std::vector<SharedMaterial> m_materials;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> m_index;
};

} // namespace Orvane::FXBase

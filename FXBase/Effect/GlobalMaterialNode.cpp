#include "FXBase/Effect/GlobalMaterialNode.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kMaterialsGroup = "Materials";
constexpr const char* kSharedMaterialsGroup = "Shared Materials";

// The material name of a source sub-group: the part after the last '.', so that a scene's
// "Scene.Chrome" and an object's "Chrome" merge.
std::string_view MaterialName(const std::string& groupName)
{
    const size_t dot = groupName.rfind('.');
    if (dot == std::string::npos)
        return groupName;
    return std::string_view(groupName).substr(dot + 1);
}

bool IsCheckBoxName(const std::string& name)
{
    static constexpr const char* kCheckBoxes[] = {
        "Casts Shadows",         "Lit",                       "Render Z Only",        "Culling Enabled",
        "Subsurface Scatter Enabled", "Environment Map Enabled", "Reload Materials From LWO",
        "Tessellation Enabled",  "Reflection Enabled",        "Refraction Enabled",
    };
    for (const char* candidate : kCheckBoxes) {
        if (name == candidate)
            return true;
    }
    return false;
}

} // namespace

GlobalMaterialNode::GlobalMaterialNode()
{
    SetName("Global Material Node");
}

GlobalMaterialNode::~GlobalMaterialNode()
{
    Drop();
}

void GlobalMaterialNode::OnEvent(Event* event)
{
    Effect::OnEvent(event);
    if (!event || event->GetType() != kEventSelectionChanged)
        return;
    if (static_cast<SelectionChangedEvent*>(event)->IsSelectedEffect(this)) {
        Gather();
        PushToSources();
    } else {
        Drop();
    }
}

void GlobalMaterialNode::Drop()
{
    for (SharedMaterial& entry : m_materials) {
        if (entry.m_group)
            entry.m_expanded = entry.m_group->IsExpanded() ? 1 : 0;
    }
    ClearGroups();
    for (SharedMaterial& entry : m_materials) {
        if (entry.m_group) {
            entry.m_group->Release();
            entry.m_group = nullptr;
        }
        entry.m_sourceGroups.clear();
        entry.m_sourceNodes.clear();
    }
}

void GlobalMaterialNode::Gather()
{
    Drop();
    Layer* layer = GetLayer();
    if (!layer)
        return;
    std::vector<Node*> nodes;
    layer->CollectAllNodes(nodes);
    std::vector<PropertyGroup*> added;
    for (Node* node : nodes) {
        if (node == this)
            continue;
        PropertyGroup* materials = node->FindGroup(kMaterialsGroup);
        if (!materials)
            materials = node->FindGroup(kSharedMaterialsGroup);
        if (!materials)
            continue;
        const uint32_t count = materials->GetNumGroups();
        for (uint32_t i = 0; i < count; ++i) {
            PropertyGroup* source = materials->GetGroup(i);
            if (!source)
                continue;
            const std::string_view name = MaterialName(source->GetName());
            auto found = m_index.find(name);
            if (found != m_index.end()) {
                SharedMaterial& entry = m_materials[found->second];
                entry.m_sourceGroups.push_back(source);
                entry.m_sourceNodes.push_back(node);
                if (!entry.m_group) {
                    // The first source after a drop: the entry's group comes back with
                    // the expanded state it had.
                    entry.m_group = source->Clone();
                    entry.m_group->SetName(entry.m_name);
                    entry.m_group->SetExpanded(entry.m_expanded != 0);
                    added.push_back(entry.m_group);
                }
                continue;
            }
            SharedMaterial entry;
            entry.m_group = source->Clone();
            entry.m_name = std::string(name);
            entry.m_group->SetName(entry.m_name);
            entry.m_group->SetExpanded(false);
            entry.m_sourceGroups.push_back(source);
            entry.m_sourceNodes.push_back(node);
            added.push_back(entry.m_group);
            m_index.emplace(entry.m_name, m_materials.size());
            m_materials.push_back(std::move(entry));
        }
    }
    std::sort(added.begin(), added.end(), [](const PropertyGroup* a, const PropertyGroup* b) {
        return Core::StrICmp(a->GetName(), b->GetName()) < 0;
    });
    for (PropertyGroup* group : added)
        AddGroup(group);
}

Property* GlobalMaterialNode::CopyIntoSource(const Property* property, PropertyGroup* sourceGroup, Node* sourceNode)
{
    Property* target = sourceGroup ? sourceGroup->FindProperty(property->GetName()) : nullptr;
    if (!target)
        return nullptr;
    property->CopyTo(target);
    if (sourceNode)
        sourceNode->OnPropertyChanged(target);
    return target;
}

void GlobalMaterialNode::PushToSources()
{
    for (SharedMaterial& entry : m_materials) {
        if (!entry.m_group)
            continue;
        const size_t count = std::min(entry.m_sourceGroups.size(), entry.m_sourceNodes.size());
        for (size_t k = 0; k < count; ++k) {
            const uint32_t properties = entry.m_group->GetNumProperties();
            for (uint32_t p = 0; p < properties; ++p) {
                if (const Property* property = entry.m_group->GetProperty(p))
                    CopyIntoSource(property, entry.m_sourceGroups[k], entry.m_sourceNodes[k]);
            }
        }
    }
}

void GlobalMaterialNode::OnPropertyChanged(Property* property)
{
    EvaluateProperties(0.0f);
    if (!property)
        return;
    property->Evaluate(0.0f, true);
    PropertyGroup* group = property->GetParentGroup();
    for (SharedMaterial& entry : m_materials) {
        if (!entry.m_group || entry.m_group != group)
            continue;
        const size_t count = std::min(entry.m_sourceGroups.size(), entry.m_sourceNodes.size());
        for (size_t k = 0; k < count; ++k) {
            Property* target = CopyIntoSource(property, entry.m_sourceGroups[k], entry.m_sourceNodes[k]);
            if (!target || !GetLayer())
                continue;
            // Editors and remote clients follow the change through the layer-change
            // event; it goes out twice in a row.
            LayerChangeEvent change(GetLayer(), entry.m_sourceNodes[k], target);
            if (Document* document = Document::GetCurrent()) {
                document->SendEvent(&change);
                document->SendEvent(&change);
            }
        }
    }
    Node::OnPropertyChanged(property);
}

bool GlobalMaterialNode::CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                                bool copyChildren)
{
    if (destination) {
        const uint32_t count = GetNumGroups();
        for (uint32_t i = 0; i < count; ++i) {
            PropertyGroup* group = GetGroup(i);
            if (!group || destination->FindGroup(group->GetName()))
                continue;
            PropertyGroup* clone = group->Clone();
            destination->AddGroup(clone);
            clone->Release();
        }
    }
    return Effect::CopyTo(destination, newGuid, copyLinks, listener, copyChildren);
}

bool GlobalMaterialNode::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (!request.m_property)
        return Effect::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case kInfoWidget:
        if (IsCheckBoxName(name)) {
            request.m_widget = kWidgetCheckBox;
            return true;
        }
        if (name == "Normal Map Mode" || name == "Alpha Mode") {
            request.m_widget = kWidgetDropDown;
            return true;
        }
        if (name == "Colour") {
            request.m_widget = kWidgetColourPicker;
            return true;
        }
        break;
    case kInfoOptions:
        if (IsCheckBoxName(name)) {
            request.m_options.Add(PropertyOption(0, "No"));
            request.m_options.Add(PropertyOption(1, "Yes"));
            return true;
        }
        if (name == "Normal Map Mode") {
            request.m_options.Add(PropertyOption(0, "Disabled"));
            request.m_options.Add(PropertyOption(1, "Normal Mapping"));
            request.m_options.Add(PropertyOption(2, "Parallax Mapping"));
            request.m_options.Add(PropertyOption(3, "Parallax Occlusion Mapping"));
            return true;
        }
        if (name == "Alpha Mode") {
            request.m_options.Add(PropertyOption(0, "Opaque"));
            request.m_options.Add(PropertyOption(1, "Alpha To Coverage"));
            request.m_options.Add(PropertyOption(2, "Alpha Blended"));
            return true;
        }
        break;
    case kInfoRange:
        if (name == "Object Dissolve") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 1.0f;
            return true;
        }
        if (name == "Subdivision Distance") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 1000.0f;
            return true;
        }
        break;
    default:
        break;
    }
    return Effect::GetPropertyInfo(request);
}

} // namespace Orvane::FXBase

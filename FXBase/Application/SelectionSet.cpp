#include "FXBase/Application/SelectionSet.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\SelectionSet";

// The reference naming the property; false for a property without group or owner node.
bool MakeRef(const Property* property, SelectionSet::PropertyRef& ref)
{
    if (!property || !property->GetParentGroup())
        return false;
    const Node* owner = property->GetOwnerNode();
    if (!owner)
        return false;
    ref = {owner->GetGuid(), property->GetParentGroup()->GetName(), property->GetName()};
    return true;
}

Core::Stream* SelectionStreamOf(SaveContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveCtx";
        return nullptr;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream)
        ORV_FAIL(kModule) << "invalid scriptStream";
    return stream;
}

std::string SelectionText(const std::string& text)
{
    return EscapeQuotes(text);
}

Property* FindProperty(Layer* layer, const std::string& nodeId, const std::string& groupName,
                       const std::string& propertyName)
{
    Node* node = layer ? layer->FindNodeByGuid(nodeId) : nullptr;
    return node ? node->FindPropertyStr(groupName, propertyName) : nullptr;
}

} // namespace

// ---- selection set -----------------------------------------------------------------------

void SelectionSet::AddNode(const Node* node)
{
    if (node && !ContainsNode(node))
        m_nodeIds.push_back(node->GetGuid());
}

void SelectionSet::RemoveNode(const Node* node)
{
    if (node)
        std::erase(m_nodeIds, node->GetGuid());
}

bool SelectionSet::ContainsNode(const Node* node) const
{
    return node && std::find(m_nodeIds.begin(), m_nodeIds.end(), node->GetGuid()) != m_nodeIds.end();
}

void SelectionSet::AddProperty(const Property* property)
{
    PropertyRef ref;
    if (MakeRef(property, ref) && std::find(m_properties.begin(), m_properties.end(), ref) == m_properties.end())
        m_properties.push_back(ref);
}

void SelectionSet::AddPropertyIds(const std::string& nodeId, const std::string& groupName,
                                  const std::string& propertyName)
{
    m_properties.push_back({nodeId, groupName, propertyName});
}

void SelectionSet::RemoveProperty(const Property* property)
{
    PropertyRef ref;
    if (!MakeRef(property, ref))
        return;
    auto it = std::find(m_properties.begin(), m_properties.end(), ref);
    if (it != m_properties.end())
        m_properties.erase(it);
}

bool SelectionSet::ContainsProperty(const Property* property) const
{
    PropertyRef ref;
    return MakeRef(property, ref) && ContainsPropertyIds(ref.m_nodeId, ref.m_groupName, ref.m_propertyName);
}

bool SelectionSet::ContainsPropertyIds(const std::string& nodeId, const std::string& groupName,
                                       const std::string& propertyName) const
{
    const PropertyRef ref{nodeId, groupName, propertyName};
    return std::find(m_properties.begin(), m_properties.end(), ref) != m_properties.end();
}

void SelectionSet::CaptureFromLayer(Layer* layer)
{
    m_nodeIds.clear();
    m_properties.clear();
    m_layer = layer;
    if (!layer)
        return;
    std::vector<Node*> nodes;
    layer->CollectAllNodes(nodes);
    for (Node* node : nodes) {
        m_nodeIds.push_back(node->GetGuid());
        std::vector<Property*> properties;
        node->CollectProperties(properties);
        for (const Property* property : properties) {
            const PropertyGroup* group = property->GetParentGroup();
            m_properties.push_back({node->GetGuid(), group ? group->GetName() : std::string(), property->GetName()});
        }
    }
}

SelectionSet* SelectionSet::Clone() const
{
    auto* clone = new SelectionSet();
    clone->m_name = m_name;
    clone->m_nodeIds = m_nodeIds;
    clone->m_properties = m_properties;
    return clone;
}

bool SelectionSet::Save(SaveContext* context) const
{
    Core::Stream* stream = SelectionStreamOf(context);
    if (!stream)
        return false;
    stream->Printf("\t\t\t<SelectionSet name=\"%s\">\n", SelectionText(m_name).c_str());
    for (const std::string& id : m_nodeIds)
        stream->Printf("\t\t\t\t<SelectedNode name=\"%s\"/>\n", SelectionText(id).c_str());
    for (const PropertyRef& ref : m_properties)
        stream->Printf("\t\t\t\t<SelectedProperty nodeId=\"%s\" groupName=\"%s\" propertyName=\"%s\"/>\n",
                       SelectionText(ref.m_nodeId).c_str(), SelectionText(ref.m_groupName).c_str(), SelectionText(ref.m_propertyName).c_str());
    stream->Printf("\t\t\t</SelectionSet>\n");
    return true;
}

// ---- preset ----------------------------------------------------------------------------------

void SelectionSetProperties::AddValue(const std::string& nodeId, const std::string& groupName,
                                      const std::string& propertyName, const std::string& value)
{
    if (!m_values.empty()) {
        const Value& last = m_values.back();
        if (last.m_nodeId == nodeId && last.m_groupName == groupName && last.m_propertyName == propertyName)
            return;
    }
    m_values.push_back({nodeId, groupName, propertyName, value});
}

void SelectionSetProperties::Capture(const SelectionSet& set, Layer* layer)
{
    m_values.clear();
    for (const SelectionSet::PropertyRef& ref : set.GetProperties()) {
        if (Property* property = FindProperty(layer, ref.m_nodeId, ref.m_groupName, ref.m_propertyName))
            AddValue(ref.m_nodeId, ref.m_groupName, ref.m_propertyName, property->GetValueString());
    }
}

void SelectionSetProperties::Apply(Layer* layer) const
{
    for (const Value& value : m_values) {
        if (Property* property = FindProperty(layer, value.m_nodeId, value.m_groupName, value.m_propertyName))
            property->SetValueString(value.m_value);
    }
}

SelectionSetProperties* SelectionSetProperties::Clone() const
{
    auto* clone = new SelectionSetProperties();
    clone->m_name = m_name;
    for (const Value& value : m_values)
        clone->AddValue(value.m_nodeId, value.m_groupName, value.m_propertyName, value.m_value);
    return clone;
}

bool SelectionSetProperties::Save(SaveContext* context) const
{
    Core::Stream* stream = SelectionStreamOf(context);
    if (!stream)
        return false;
    stream->Printf("\t\t\t<SelectionSetProperties name=\"%s\">\n", SelectionText(m_name).c_str());
    for (const Value& value : m_values)
        stream->Printf(
            "\t\t\t\t<SelectionSetProperty nodeId=\"%s\" groupName=\"%s\" propertyName=\"%s\" value=\"%s\"/>\n",
            SelectionText(value.m_nodeId).c_str(), SelectionText(value.m_groupName).c_str(), SelectionText(value.m_propertyName).c_str(),
            SelectionText(value.m_value).c_str());
    stream->Printf("\t\t\t</SelectionSetProperties>\n");
    return true;
}

} // namespace Orvane::FXBase

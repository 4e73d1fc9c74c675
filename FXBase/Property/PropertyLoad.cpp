// Readers of the property elements from a parsed element tree (the tree-based loads of
// nodes, resources and modifiers). Element names compare exactly, attribute names without
// regard to case; no aliases are used and nothing is created. The streaming document
// reader has its own rules (PropertyStreamReader).
//
// Each Load reads the load context's current element and leaves it current again when it
// returns, whatever the children it made current meanwhile.
#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Property/PropertyModifierManager.h"
#include "FXBase/Property/PropertyResource.h"

#include <string>

namespace Orvane::FXBase {

namespace {

constexpr const char* kManagerModule = "Property\\PropertyManager";
constexpr const char* kGroupModule = "Property\\PropertyGroup";
constexpr const char* kPropertyModule = "Property\\Property";
constexpr const char* kChainModule = "Property\\PropertyModifierManager";
constexpr const char* kModifierModule = "Property\\PropertyModifier";

// Makes the element current again when the reader leaves.
class PropertyCurrentElement {
public:
    explicit PropertyCurrentElement(LoadContext& context) : m_context(context), m_node(context.GetXmlNode()) {}
    ~PropertyCurrentElement() { m_context.SetXmlNode(m_node); }
    Core::XmlNode* Get() const { return m_node; }

private:
    LoadContext& m_context;
    Core::XmlNode* m_node;
};

const char* PropertyAttribute(Core::XmlNode* node, const char* name)
{
    Core::XmlAttribute* attribute = node->GetAttributeValue(name);
    return attribute ? attribute->m_value.c_str() : nullptr;
}

bool IsGroupElement(const std::string& name)
{
    return name == "PropertyGroup" || name == "GRP";
}

bool IsPropertyElement(const std::string& name)
{
    return name == "Property" || name == "PRP";
}

// The checks every reader starts with. Null when they fail (reported).
Core::XmlNode* CheckContext(LoadContext* context, const char* module)
{
    if (!context) {
        ORV_FAIL(module) << "invalid loadContext";
        return nullptr;
    }
    Core::XmlNode* node = context->GetXmlNode();
    if (!node)
        ORV_FAIL(module) << "invalid xmlNode";
    return node;
}

// One Key element into a new key of the track. Handle times and tangents are not read;
// the time is a frame of the current document's time base as it stands. Lists shorter than
// needed leave the remaining fields at the key's defaults.
bool LoadKey(Core::XmlNode* node, Core::Keyframe& track)
{
    const char* time = PropertyAttribute(node, "time");
    const char* value = PropertyAttribute(node, "value");
    const char* interp = PropertyAttribute(node, "interp");
    const char* tcb = PropertyAttribute(node, "tcb");
    if (!time || !value || !interp || !tcb) {
        ORV_FAIL(kPropertyModule) << "invalid key node";
        return false;
    }
    Core::KeyframeKey* key = track.NewKey();
    key->SetFrame(ParseIntAttribute(time), Document::GetCurrentTimeBase());
    ParseFloatList(value, key->m_values, key->m_numChannels);
    key->m_interp = ParseIntAttribute(interp);
    float weights[3];
    const uint32_t count = ParseFloatList(tcb, weights, 3);
    if (count > 0)
        key->m_tension = weights[0];
    if (count > 1)
        key->m_continuity = weights[1];
    if (count > 2)
        key->m_bias = weights[2];
    track.AddKey(key, false);
    return true;
}

} // namespace

// ---- manager and group --------------------------------------------------------------------------

bool PropertyManager::Load(LoadContext* context)
{
    Core::XmlNode* node = CheckContext(context, kManagerModule);
    if (!node)
        return false;
    PropertyCurrentElement restore(*context);
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Core::XmlNode* child = node->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_FAIL(kManagerModule) << "invalid childNode";
            return false;
        }
        if (!IsGroupElement(child->GetName()))
            continue;
        const char* name = PropertyAttribute(child, "name");
        if (!name) {
            ORV_FAIL(kManagerModule) << "invalid propertyGroup";
            continue;
        }
        if (PropertyGroup* group = FindGroup(name)) {
            if (!group->Load(context))
                ORV_FAIL(kManagerModule) << "unable to load propertyGroup";
        } else {
            ORV_LOG(1, kManagerModule) << "unable to find propertyGroup: " << name;
        }
    }
    return true;
}

bool PropertyGroup::Load(LoadContext* context)
{
    Core::XmlNode* node = CheckContext(context, kGroupModule);
    if (!node)
        return false;
    PropertyCurrentElement restore(*context);
    const char* expand = PropertyAttribute(node, "expand");
    if (!expand) {
        ORV_FAIL(kGroupModule) << "invalid propertyGroup node";
        return false;
    }
    m_expanded = ParseIntAttribute(expand) != 0;
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Core::XmlNode* child = node->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_FAIL(kGroupModule) << "invalid childNode";
            return false;
        }
        const std::string& element = child->GetName();
        if (IsGroupElement(element)) {
            const char* name = PropertyAttribute(child, "name");
            if (!name) {
                ORV_FAIL(kGroupModule) << "invalid propertyGroup";
                return false;
            }
            if (PropertyGroup* group = FindGroup(name))
                group->Load(context);
            else
                ORV_LOG(1, kGroupModule) << "unable to find propertyGroup: " << name;
        } else if (IsPropertyElement(element)) {
            const char* name = PropertyAttribute(child, "name");
            if (!name) {
                ORV_FAIL(kGroupModule) << "invalid property";
                continue;
            }
            if (Property* property = FindProperty(name))
                property->Load(context);
        }
    }
    return true;
}

// ---- property ----------------------------------------------------------------------------------------

bool Property::Load(LoadContext* context)
{
    Core::XmlNode* node = CheckContext(context, kPropertyModule);
    if (!node)
        return false;
    PropertyCurrentElement restore(*context);
    const char* value = PropertyAttribute(node, "value");
    if (!value) {
        ORV_FAIL(kPropertyModule) << "invalid property node";
        return false;
    }
    if (GetPropertyType() == kPropertyResource) {
        const uint32_t stored = static_cast<uint32_t>(ParseInt64Attribute(value));
        SetValueString(std::to_string(context->MapResourceReference(stored)));
    } else {
        SetValueText(value);
    }
    if (const char* expanded = PropertyAttribute(node, "expanded"))
        m_expanded = ParseIntAttribute(expanded) != 0;
    if (const char* locked = PropertyAttribute(node, "locked"))
        m_locked = ParseIntAttribute(locked) != 0;
    if (const char* editHeight = PropertyAttribute(node, "editHeight"))
        m_editHeight = ParseIntAttribute(editHeight);

    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Core::XmlNode* child = node->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_FAIL(kPropertyModule) << "invalid childNode";
            return false;
        }
        if (child->GetName() == "Keyframe") {
            const char* pre = PropertyAttribute(child, "pre");
            const char* post = PropertyAttribute(child, "post");
            if (!pre || !post) {
                ORV_FAIL(kPropertyModule) << "invalid keyframe node";
                return false;
            }
            if (!CreateKeyframeTrack())
                continue; // a property without channels takes no track
            m_keyframe->SetPreBehaviour(ParseIntAttribute(pre));
            m_keyframe->SetPostBehaviour(ParseIntAttribute(post));
            bool keysRead = true;
            for (uint32_t k = 0; k < child->GetNumChildren() && keysRead; ++k) {
                Core::XmlNode* keyNode = child->GetChild(k);
                if (keyNode && keyNode->GetName() == "Key")
                    keysRead = LoadKey(keyNode, *m_keyframe);
            }
            // One index rebuild for all keys appended.
            m_keyframe->RebuildIndex();
            if (!keysRead)
                return false;
        } else if (child->GetName() == "PropertyModifierManager") {
            if (!m_modifiers.Load(context)) {
                ORV_FAIL(kPropertyModule) << "invalid propertyModifierManager node";
                return false;
            }
        }
    }

    if (Node* owner = GetOwnerNode()) {
        Evaluate(0.0f, true);
        owner->OnPropertyChanged(this);
    }
    return true;
}

// ---- modifier chain -----------------------------------------------------------------------------------

bool PropertyModifierManager::Load(LoadContext* context)
{
    if (!context) {
        ORV_LOG_AT(2, kChainModule, 111, "false") << "invalid loadContext";
        return false;
    }
    Core::XmlNode* node = context->GetXmlNode();
    if (!node) {
        ORV_LOG_AT(2, kChainModule, 118, "false") << "invalid xmlNode";
        return false;
    }
    PropertyCurrentElement restore(*context);
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Core::XmlNode* child = node->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_LOG_AT(2, kChainModule, 130, "false") << "invalid childNode";
            return false;
        }
        if (child->GetName() != "PropertyModifier")
            continue;
        PropertyModifier* modifier = context->CreatePropertyModifier();
        if (!modifier) {
            ORV_LOG_AT(2, kChainModule, 139, "false") << "unable to create propertyModifier";
            return false;
        }
        if (!modifier->Load(context)) {
            ORV_LOG_AT(2, kChainModule, 144, "false") << "unable to load propertyModifier";
            delete modifier;
            return false;
        }
        if (!modifier->Initialise()) {
            ORV_LOG_AT(2, kChainModule, 151, "false") << "unable to create propertyModifier";
            delete modifier;
            return false;
        }
        AddModifier(modifier);
    }
    return true;
}

bool PropertyModifier::Load(LoadContext* context)
{
    if (!context) {
        ORV_LOG_AT(2, kModifierModule, 109, "false") << "invalid loadContext";
        return false;
    }
    Core::XmlNode* node = context->GetXmlNode();
    if (!node) {
        ORV_LOG_AT(2, kModifierModule, 116, "false") << "invalid xmlNode";
        return false;
    }
    PropertyCurrentElement restore(*context);
    const char* expanded = PropertyAttribute(node, "expanded");
    const char* channels = PropertyAttribute(node, "channels");
    if (!expanded || !channels) {
        ORV_LOG_AT(2, kModifierModule, 124, "false") << "invalid propertyModifier node";
        return false;
    }
    m_expanded = ParseIntAttribute(expanded) != 0;
    m_channelMask = static_cast<uint32_t>(ParseInt64Attribute(channels));
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Core::XmlNode* child = node->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_LOG_AT(2, kModifierModule, 140, "false") << "invalid childNode";
            return false;
        }
        if (child->GetName() != "PropertyManager" && child->GetName() != "PMAN")
            continue;
        if (!PropertyManager::Load(context)) {
            ORV_LOG_AT(2, kModifierModule, 149, "false") << "invalid propertyManager node";
            return false;
        }
    }
    return true;
}

} // namespace Orvane::FXBase

// The Layer element of the project file (writer and tree reader).
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/CuePoint.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/SelectionSet.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/LoadContextEffect.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Effect/Effect.h"

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Layer";

const char* Attribute(Core::XmlNode* node, const char* name)
{
    Core::XmlAttribute* attribute = node->GetAttributeValue(name);
    return attribute ? attribute->m_value.c_str() : nullptr;
}

// Makes the element current again when the reader leaves.
class CurrentElement {
public:
    explicit CurrentElement(LoadContext& context) : m_context(context), m_node(context.GetXmlNode()) {}
    ~CurrentElement() { m_context.SetXmlNode(m_node); }
    CurrentElement(const CurrentElement&) = delete;
    CurrentElement& operator=(const CurrentElement&) = delete;

private:
    LoadContext& m_context;
    Core::XmlNode* m_node;
};

// A node element of the layer into a new node (one reference for the caller); null
// (reported) on a failure.
Node* ReadNode(LoadContext* context, bool instance)
{
    if (instance) {
        auto* node = new Instance();
        if (!Effect::Load(node, context)) {
            ORV_FAIL(kModule) << "unable to load instance";
            node->Release();
            return nullptr;
        }
        return node;
    }
    Effect* node = CreateEffectFromContext(context);
    if (!node) {
        ORV_FAIL(kModule) << "unable to create effect";
        return nullptr;
    }
    if (!Effect::Load(node, context)) {
        ORV_FAIL(kModule) << "unable to load effect";
        node->Release();
        return nullptr;
    }
    node->EvaluateProperties(0.0f);
    if (!node->Initialise()) {
        ORV_FAIL(kModule) << "unable to create/initialise effect";
        node->Release();
        return nullptr;
    }
    return node;
}

} // namespace

bool Layer::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveCtx";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }
    stream->Printf("\t\t<Layer name=\"");
    WriteAttributeText(*stream, m_name);
    stream->Printf("\" expanded=\"%d\" visible=\"%d\" solo=\"%d\" guid=\"", m_expanded ? 1 : 0, m_visible ? 1 : 0,
                   m_solo ? 1 : 0);
    WriteAttributeText(*stream, m_guid);
    stream->Printf("\" colour=\"%d\">\n", m_colour);
    if (!m_time.Save(context)) {
        ORV_FAIL(kModule) << "unable to save time";
        return false;
    }
    for (const auto& group : m_displayGroups) {
        if (!group->Save(context)) {
            ORV_FAIL(kModule) << "unable to save display group";
            return false;
        }
    }
    for (Node* node : m_nodes) {
        if (!node->Save(context)) {
            ORV_FAIL(kModule) << "unable to save node";
            return false;
        }
    }
    for (const auto& set : m_selectionSets) {
        if (!set->Save(context)) {
            ORV_FAIL(kModule) << "unable to save selection set";
            return false;
        }
    }
    for (const auto& preset : m_presets) {
        if (!preset->Save(context)) {
            ORV_FAIL(kModule) << "unable to save preset";
            return false;
        }
    }
    if (m_cuePointManager)
        m_cuePointManager->Save(context);
    stream->Printf("\t\t</Layer>\n");
    return true;
}

bool Layer::LoadTree(LoadContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid loadContext";
        return false;
    }
    Core::XmlNode* element = context->GetXmlNode();
    if (!element) {
        ORV_FAIL(kModule) << "invalid xmlNode";
        return false;
    }
    CurrentElement restore(*context);

    if (const char* name = Attribute(element, "name"))
        m_name = name;
    if (const char* expanded = Attribute(element, "expanded"))
        m_expanded = ParseIntAttribute(expanded) != 0;
    if (const char* visible = Attribute(element, "visible"))
        m_visible = ParseIntAttribute(visible) != 0;
    if (const char* solo = Attribute(element, "solo"))
        m_solo = ParseIntAttribute(solo) != 0;
    if (const char* colour = Attribute(element, "colour"))
        m_colour = ParseIntAttribute(colour);
    if (const char* guid = Attribute(element, "guid"))
        m_guid = guid;
    else
        GenerateGuid();

    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_FAIL(kModule) << "invalid childNode";
            return false;
        }
        const std::string& name = child->GetName();
        if (name == "Time") {
            if (!m_time.Load(context)) {
                ORV_FAIL(kModule) << "unable to load time";
                return false;
            }
        } else if (name == "Effect" || name == "Instance") {
            Node* node = ReadNode(context, name == "Instance");
            if (!node)
                return false;
            AddNode(node);
            node->Release();
        }
    }
    return true;
}

} // namespace Orvane::FXBase

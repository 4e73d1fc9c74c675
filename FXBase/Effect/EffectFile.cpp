// The Effect element of the project file: its writer (Effect::Save), the link lines it
// shares with the Instance element, and the tree reader of both elements (Effect::Load).
//
// Texts (class id, names, descriptions, GUIDs, link texts) go out through the attribute
// quote escaping and WriteString; only numbers pass the stream's formatting buffer.
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/LoadContextEffect.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Effect/DummyEffect.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Effect/EffectElement.h"

#include <sstream>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Effect\\Effect";

// ---- writing ------------------------------------------------------------------------------

// ` name="text"` with the text escaped.
void WriteAttribute(Core::Stream& stream, const char* name, const std::string& text)
{
    stream.Printf(" %s=\"", name);
    WriteAttributeText(stream, text);
    stream.Printf("\"");
}

void WriteChildNode(Core::Stream& stream, SaveContext* context, const Node::ChildNode& childNode)
{
    stream.Printf("\t\t<CN");
    WriteAttribute(stream, "name", childNode.m_name);
    WriteAttribute(stream, "uid", childNode.m_uid);
    stream.Printf(" visible=\"%d\" rl=\"%d\" rt=\"%d\" rr=\"%d\" rb=\"%d\">\n", childNode.m_visible ? 1 : 0,
                  childNode.m_rect.m_left, childNode.m_rect.m_top, childNode.m_rect.m_right, childNode.m_rect.m_bottom);
    childNode.PropertyManager::Save(context);
    if (!childNode.m_childLinks.empty()) {
        stream.Printf("\t<CLS>\n");
        for (const ChildLink& link : childNode.m_childLinks) {
            if (link.m_guid.empty())
                continue;
            stream.Printf("\t\t<CL");
            WriteAttribute(stream, "guid", link.m_guid);
            WriteAttribute(stream, "nid", link.m_subNodeId);
            stream.Printf("/>\n");
        }
        stream.Printf("\t</CLS>\n");
    }
    if (!childNode.m_inputLinks.empty()) {
        stream.Printf("\t<ILS>\n");
        for (const InputLink& link : childNode.m_inputLinks) {
            if (!link.m_guid.empty() && !link.m_inputName.empty())
                WriteInputLinkLine(stream, link);
        }
        stream.Printf("\t</ILS>\n");
    }
    stream.Printf("\t\t</CN>\n");
}

// ---- reading ------------------------------------------------------------------------------

const char* EffectAttribute(Core::XmlNode* node, const char* name)
{
    Core::XmlAttribute* attribute = node->GetAttributeValue(name);
    return attribute ? attribute->m_value.c_str() : nullptr;
}

// The long attribute name first, the short one only when the long one is absent.
const char* EffectAttribute(Core::XmlNode* node, const char* longName, const char* shortName)
{
    const char* value = EffectAttribute(node, longName);
    return value ? value : EffectAttribute(node, shortName);
}

bool IsElement(const std::string& name, const char* longName, const char* shortName)
{
    return name == longName || name == shortName;
}

// Makes the element current again when the reader leaves.
class EffectCurrentElement {
public:
    explicit EffectCurrentElement(LoadContext& context) : m_context(context), m_node(context.GetXmlNode()) {}
    ~EffectCurrentElement() { m_context.SetXmlNode(m_node); }
    EffectCurrentElement(const EffectCurrentElement&) = delete;
    EffectCurrentElement& operator=(const EffectCurrentElement&) = delete;

private:
    LoadContext& m_context;
    Core::XmlNode* m_node;
};

// The ChildLink/CL entries of a child-link wrapper; entries without guid are skipped.
std::vector<ChildLink> ReadChildLinks(Core::XmlNode* wrapper)
{
    std::vector<ChildLink> links;
    for (uint32_t i = 0; i < wrapper->GetNumChildren(); ++i) {
        Core::XmlNode* entry = wrapper->GetChild(i);
        if (!entry || !IsElement(entry->GetName(), "ChildLink", "CL"))
            continue;
        const char* guid = EffectAttribute(entry, "guid");
        if (!guid)
            continue;
        const char* subNodeId = EffectAttribute(entry, "subNodeId", "nid");
        links.push_back(ChildLink{guid, subNodeId ? subNodeId : ""});
    }
    return links;
}

// The InputLink/IL entries of an input-link wrapper; entries without guid or inputName
// are skipped. The node input name is not read.
std::vector<InputLink> ReadInputLinks(Core::XmlNode* wrapper)
{
    std::vector<InputLink> links;
    for (uint32_t i = 0; i < wrapper->GetNumChildren(); ++i) {
        Core::XmlNode* entry = wrapper->GetChild(i);
        if (!entry || !IsElement(entry->GetName(), "InputLink", "IL"))
            continue;
        const char* guid = EffectAttribute(entry, "guid");
        const char* inputName = EffectAttribute(entry, "inputName");
        if (!guid || !inputName)
            continue;
        const char* childId = EffectAttribute(entry, "childId");
        links.push_back(InputLink{guid, childId ? childId : "", std::string(), inputName});
    }
    return links;
}

// One ChildNode/CN element into a new child node of the node. One without name or uid is
// reported and skipped; the load goes on.
void ReadChildNode(Effect* node, Core::XmlNode* element)
{
    const char* name = EffectAttribute(element, "nodeName", "name");
    const char* uid = EffectAttribute(element, "nodeUniqueId", "uid");
    const bool childNodeName = name != nullptr;
    const bool childNodeUniqueId = uid != nullptr;
    if (!(childNodeName && childNodeUniqueId)) {
        ORV_ASSERT(kModule, childNodeName && childNodeUniqueId) << "invalid childNode";
        return;
    }
    auto* childNode = new Node::ChildNode(node);
    childNode->m_name = name;
    childNode->m_uid = uid;
    childNode->m_rect = GraphRect{0, 30, 130, 60};
    if (const char* value = EffectAttribute(element, "rectLeft", "rl"))
        childNode->m_rect.m_left = ParseIntAttribute(value);
    if (const char* value = EffectAttribute(element, "rectTop", "rt"))
        childNode->m_rect.m_top = ParseIntAttribute(value);
    if (const char* value = EffectAttribute(element, "rectRight", "rr"))
        childNode->m_rect.m_right = ParseIntAttribute(value);
    if (const char* value = EffectAttribute(element, "rectBottom", "rb"))
        childNode->m_rect.m_bottom = ParseIntAttribute(value);
    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        if (!child)
            continue;
        if (IsElement(child->GetName(), "ChildLinks", "CLS")) {
            for (ChildLink& link : ReadChildLinks(child))
                childNode->m_childLinks.push_back(std::move(link));
        } else if (IsElement(child->GetName(), "InputLinks", "ILS")) {
            for (InputLink& link : ReadInputLinks(child))
                childNode->m_inputLinks.push_back(std::move(link));
        }
    }
    node->AddChildNode(childNode);
}

// The four numbers of a rect attribute, separated by blanks; fewer numbers leave the
// remaining edges as they are.
void ReadRect(Effect* node, const char* text)
{
    GraphRect rect = node->GetGraphRect();
    int32_t* edges[4] = {&rect.m_left, &rect.m_top, &rect.m_right, &rect.m_bottom};
    std::istringstream words{std::string(text)};
    std::string word;
    for (int32_t* edge : edges) {
        if (!(words >> word))
            break;
        *edge = ParseIntAttribute(word.c_str());
    }
    node->SetGraphRect(rect);
}

// A nested node element read into a new node that becomes a sub-node of the parent.
bool ReadNestedInstance(Effect* parent, LoadContext* context)
{
    auto* instance = new Instance();
    if (!Effect::Load(instance, context)) {
        ORV_FAIL(kModule) << "unable to load instance";
        instance->Release();
        return false;
    }
    parent->AddSubNode(instance);
    instance->Release();
    return true;
}

bool ReadNestedEffect(Effect* parent, LoadContext* context)
{
    Effect* effect = CreateEffectFromContext(context);
    if (!effect) {
        ORV_FAIL(kModule) << "unable to create effect";
        return false;
    }
    if (!Effect::Load(effect, context)) {
        ORV_FAIL(kModule) << "unable to load effect";
        effect->Release();
        return false;
    }
    effect->EvaluateProperties(0.0f);
    if (!effect->Initialise()) {
        ORV_FAIL(kModule) << "unable to create/initialise effect";
        effect->Release();
        return false;
    }
    parent->AddSubNode(effect);
    effect->Release();
    return true;
}

} // namespace

// ---- shared link lines ------------------------------------------------------------------------

void WriteChildLinkLine(Core::Stream& stream, const ChildLink& link)
{
    stream.Printf("\t\t<ChildLink");
    WriteAttribute(stream, "guid", link.m_guid);
    WriteAttribute(stream, "subNodeId", link.m_subNodeId);
    stream.Printf("/>\n");
}

void WriteInputLinkLine(Core::Stream& stream, const InputLink& link)
{
    stream.Printf("\t\t<InputLink");
    WriteAttribute(stream, "guid", link.m_guid);
    if (!link.m_childId.empty())
        WriteAttribute(stream, "childId", link.m_childId);
    if (!link.m_nodeInputName.empty())
        WriteAttribute(stream, "nodeInputName", link.m_nodeInputName);
    WriteAttribute(stream, "inputName", link.m_inputName);
    stream.Printf("/>\n");
}

// ---- Effect element ------------------------------------------------------------------------------

bool Effect::Save(SaveContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }

    // A placeholder writes the class id of the type it stands for.
    const auto* placeholder = dynamic_cast<const DummyEffect*>(this);
    const std::string& classId = placeholder ? placeholder->GetStoredClassId() : GetClassId();
    const GraphRect& rect = GetGraphRect();
    stream->Printf("<Effect");
    WriteAttribute(*stream, "classId", context->EncodeClassId(classId));
    stream->Printf(" expanded=\"%d\" thumbExpanded=\"%d\" visible=\"%d\"", IsExpanded() ? 1 : 0,
                   IsThumbExpanded() ? 1 : 0, IsActive() ? 1 : 0);
    if (!GetExdesc().empty())
        WriteAttribute(*stream, "exdesc", GetExdesc());
    WriteAttribute(*stream, "name", Node::GetName());
    WriteAttribute(*stream, "guid", GetGuid());
    stream->Printf(" displayGroupKey=\"%d\" rect=\"%d %d %d %d\" colour=\"%d\" keyframeColour=\"%d\" "
                   "barMinimised=\"%d\" >\n",
                   GetDisplayGroupKey(), rect.m_left, rect.m_top, rect.m_right, rect.m_bottom,
                   static_cast<int32_t>(GetColour()), static_cast<int32_t>(GetKeyframeColour()),
                   IsBarMinimised() ? 1 : 0);

    if (!GetTime().Save(context)) {
        ORV_FAIL(kModule) << "unable to save time";
        return false;
    }
    if (!SaveLinks(context)) {
        ORV_FAIL(kModule) << "unable to save content";
        return false;
    }
    PropertyManager::Save(context);

    if (GetNumChildNodes() > 0) {
        stream->Printf("\t<CNS>\n");
        for (uint32_t i = 0; i < GetNumChildNodes(); ++i)
            WriteChildNode(*stream, context, *GetChildNode(i));
        stream->Printf("\t</CNS>\n");
    }
    if (!GetChildLinks().empty()) {
        stream->Printf("\t<CLS>\n");
        for (const ChildLink& link : GetChildLinks()) {
            if (!link.m_guid.empty())
                WriteChildLinkLine(*stream, link);
        }
        stream->Printf("\t</CLS>\n");
    }
    if (!GetInputLinks().empty()) {
        stream->Printf("\t<InputLinks>\n");
        for (const InputLink& link : GetInputLinks()) {
            if (!link.m_guid.empty() && !link.m_inputName.empty())
                WriteInputLinkLine(*stream, link);
        }
        stream->Printf("\t</InputLinks>\n");
    }

    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        if (!GetSubNode(i)->Save(context)) {
            ORV_FAIL(kModule) << "unable to save node";
            return false;
        }
    }
    stream->Printf("</Effect>\n");
    return true;
}

bool Effect::Load(Effect* node, LoadContext* context)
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
    if (!node) {
        ORV_FAIL(kModule) << "invalid node";
        return false;
    }
    EffectCurrentElement restore(*context);

    if (const char* guid = EffectAttribute(element, "guid"))
        node->SetGuid(guid);
    else
        node->GenerateGuid();
    if (const char* name = EffectAttribute(element, "name"))
        node->SetName(name);
    if (const char* rect = EffectAttribute(element, "rect"))
        ReadRect(node, rect);
    if (const char* expanded = EffectAttribute(element, "expanded"))
        node->SetExpanded(ParseIntAttribute(expanded) != 0);
    if (const char* visible = EffectAttribute(element, "visible"))
        node->SetActive(ParseIntAttribute(visible) != 0);
    if (const char* exdesc = EffectAttribute(element, "exdesc"))
        node->SetExdesc(exdesc);

    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_FAIL(kModule) << "invalid childNode";
            return false;
        }
        const std::string& name = child->GetName();
        if (name == "Time") {
            if (!node->GetTime().Load(context)) {
                ORV_FAIL(kModule) << "unable to load time";
                return false;
            }
        } else if (IsElement(name, "ChildNodes", "CNS")) {
            for (uint32_t j = 0; j < child->GetNumChildren(); ++j) {
                Core::XmlNode* entry = child->GetChild(j);
                if (entry && IsElement(entry->GetName(), "ChildNode", "CN"))
                    ReadChildNode(node, entry);
            }
        } else if (IsElement(name, "ChildLinks", "CLS")) {
            for (const ChildLink& link : ReadChildLinks(child))
                node->AddChildLink(link.m_guid, link.m_subNodeId);
        } else if (IsElement(name, "InputLinks", "ILS")) {
            for (const InputLink& link : ReadInputLinks(child))
                node->AddInputLink(link);
        } else if (IsElement(name, "PropertyManager", "PMAN")) {
            if (!node->PropertyManager::Load(context)) {
                ORV_FAIL(kModule) << "invalid propertyManager node";
                return false;
            }
        } else if (name == "Instance") {
            if (!ReadNestedInstance(node, context))
                return false;
        } else if (name == "Effect") {
            if (!ReadNestedEffect(node, context))
                return false;
        }
    }
    return true;
}

} // namespace Orvane::FXBase

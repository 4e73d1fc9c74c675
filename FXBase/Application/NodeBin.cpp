#include "FXBase/Application/NodeBin.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/SaveContext.h"

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\NodeBin";

// An author name with the five characters special to XML replaced by their entities.
std::string EscapeXml(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"':
            result += "&quot;";
            break;
        case '&':
            result += "&amp;";
            break;
        case '\'':
            result += "&apos;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

// Makes the element current again when the reader leaves.
class BinCurrentElement {
public:
    explicit BinCurrentElement(LoadContext& context) : m_context(context), m_node(context.GetXmlNode()) {}
    ~BinCurrentElement() { m_context.SetXmlNode(m_node); }
    BinCurrentElement(const BinCurrentElement&) = delete;
    BinCurrentElement& operator=(const BinCurrentElement&) = delete;

private:
    LoadContext& m_context;
    Core::XmlNode* m_node;
};

} // namespace

NodeBin::NodeBin(NodeBinDocument* owner) : m_ownerBinDocument(owner) {}

NodeBin::NodeBin(Document* owner) : m_ownerDocument(owner) {}

NodeBin::~NodeBin()
{
    SetLayer(nullptr);
}

void NodeBin::AddAuthor(const std::string& name)
{
    for (const std::string& author : m_authors) {
        if (Core::StrICmp(author, name) == 0)
            return;
    }
    m_authors.push_back(name);
}

void NodeBin::SetLayer(Layer* layer)
{
    if (layer == m_layer)
        return;
    if (m_layer)
        m_layer->Release();
    m_layer = layer;
}

bool NodeBin::Save(SaveContext* context) const
{
    if (!context) {
        ORV_LOG_AT(2, kModule, 95, "false") << "invalid saveCtx";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_LOG_AT(2, kModule, 102, "false") << "invalid scriptStream";
        return false;
    }
    if (!m_layer)
        return false;

    stream->Printf("\t\t<NodeBin guid=\"");
    WriteAttributeText(*stream, m_guid);
    stream->Printf("\" name=\"");
    WriteAttributeText(*stream, m_name);
    stream->Printf("\" category=\"");
    WriteAttributeText(*stream, m_category);
    stream->Printf("\">\n");
    if (!m_authors.empty()) {
        stream->Printf("\t\t<AuthorData>\n");
        for (const std::string& author : m_authors) {
            stream->Printf("\t\t\t<Author name=\"");
            stream->WriteString(EscapeXml(author));
            stream->Printf("\" />\n");
        }
        stream->Printf("\t\t</AuthorData>\n");
    }
    m_layer->Save(context);
    stream->Printf("\t\t</NodeBin>\n");
    return true;
}

bool NodeBin::Load(LoadContext* context)
{
    if (!context) {
        ORV_LOG_AT(2, kModule, 125, "false") << "invalid loadContext";
        return false;
    }
    Core::XmlNode* element = context->GetXmlNode();
    if (!element) {
        ORV_LOG_AT(2, kModule, 132, "false") << "invalid xmlNode";
        return false;
    }
    Core::XmlAttribute* guid = element->GetAttributeValue("guid");
    Core::XmlAttribute* name = element->GetAttributeValue("name");
    Core::XmlAttribute* category = element->GetAttributeValue("category");
    if (!name) {
        ORV_LOG_AT(2, kModule, 141, "false") << "invalid layer node";
        return false;
    }
    m_guid = guid ? guid->m_value : NewGuidText();
    m_name = name->m_value;
    if (category)
        m_category = category->m_value;

    BinCurrentElement restore(*context);
    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_LOG_AT(2, kModule, 168, "false") << "invalid childNode";
            return false;
        }
        if (child->GetName() != "Layer")
            continue;
        auto* layer = new Layer();
        if (!layer->LoadTree(context)) {
            ORV_LOG_AT(2, kModule, 177, "false") << "unable to load layer";
            layer->Release();
            return false;
        }
        SetLayer(layer);
        layer->RebuildNodeMaps();
    }
    return true;
}

NodeBin* NodeBin::Copy() const
{
    NodeBin* copy = m_ownerBinDocument ? new NodeBin(m_ownerBinDocument) : new NodeBin(m_ownerDocument);
    if (m_layer)
        copy->SetLayer(m_layer->Clone(true));
    copy->m_name = m_name + " Copy";
    copy->m_category = m_category;
    copy->m_guid = NewGuidText();
    return copy;
}

} // namespace Orvane::FXBase

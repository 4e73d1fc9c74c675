#include "Core/System/XmlDocument.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"

#include <tinyxml.h>

#include <string>
#include <vector>

namespace Orvane::Core {

namespace {
constexpr const char* kModule = "System\\XmlDocument";
}

XmlNode::XmlNode() = default;

XmlNode::~XmlNode()
{
    Clear();
}

void XmlNode::Clear()
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        delete *m_children.At(i);
    m_children.Clear();
    ClearAttributes();
    delete m_text;
    m_text = nullptr;
    m_name.clear();
}

void XmlNode::ClearAttributes()
{
    for (uint32_t i = 0; i < m_attributes.GetCount(); ++i)
        delete *m_attributes.At(i);
    m_attributes.Clear();
}

bool XmlNode::AddChild(XmlNode* child)
{
    ORV_ASSERT(kModule, child != 0) << "invalid child";
    if (!child)
        return false;
    m_children.PushBack(child);
    return true;
}

bool XmlNode::AddAttribute(XmlAttribute* attribute)
{
    ORV_ASSERT(kModule, attribute != 0) << "invalid attribute";
    if (!attribute)
        return false;
    m_attributes.PushBack(attribute);
    return true;
}

XmlNode* XmlNode::GetChild(uint32_t index)
{
    ORV_ASSERT(kModule, index < GetNumChildren()) << "index out of bounds";
    if (index >= GetNumChildren())
        return nullptr;
    return *m_children.At(index);
}

XmlAttribute* XmlNode::GetAttribute(uint32_t index)
{
    ORV_ASSERT(kModule, index < GetNumAttributes()) << "index out of bounds";
    if (index >= GetNumAttributes())
        return nullptr;
    return *m_attributes.At(index);
}

XmlAttribute* XmlNode::GetAttributeValue(const char* name)
{
    for (uint32_t i = 0; i < m_attributes.GetCount(); ++i) {
        XmlAttribute* attribute = *m_attributes.At(i);
        if (StrICmp(attribute->m_name, name ? name : "") == 0)
            return attribute;
    }
    return nullptr;
}

void XmlNode::SetText(const std::string& text)
{
    delete m_text;
    m_text = new std::string(text);
}

XmlNode* XmlDocument::GetRoot()
{
    ORV_ASSERT(kModule, GetNumChildren() > 0) << "document has no root";
    if (GetNumChildren() == 0)
        return nullptr;
    return *m_children.At(0);
}

bool XmlDocument::Load(const char* path, int encoding)
{
    ORV_LOG(0, kModule) << "parsing xml document: " << path;
    FileStream stream;
    if (!stream.Open(path)) {
        ORV_FAIL(kModule) << "unable to open xml file: " << path;
        return false;
    }
    const uint64_t size = stream.GetSize();
    std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
    stream.Read(buffer.data(), size);
    stream.Close();
    return Parse(buffer.data(), encoding);
}

bool XmlDocument::Parse(const char* data, int encoding)
{
    ORV_ASSERT(kModule, data != 0) << "invalid dataptr";
    if (!data)
        return false;
    Clear();
    // The library steps over a UTF-8 sequence by its lead byte's length, which can carry
    // it past the terminator of a text cut inside a sequence; it reads a private copy
    // whose terminator is followed by more zero bytes than any step.
    std::string text(data);
    text.append(16, '\0');
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, static_cast<TiXmlEncoding>(encoding));
    if (document.Error()) {
        ORV_FAIL(kModule) << "unable to parse xml document";
        return false;
    }
    if (const TiXmlElement* root = document.FirstChildElement())
        AddChild(ConvertNode(root));
    return true;
}

XmlNode* XmlDocument::ConvertNode(const TiXmlNode* nodePtr)
{
    ORV_ASSERT(kModule, nodePtr != 0) << "invalid nodeptr";
    if (!nodePtr)
        return nullptr;
    const TiXmlNode* source = nodePtr;
    auto* node = new XmlNode();
    if (source->Type() == TiXmlNode::TINYXML_ELEMENT) {
        const TiXmlElement* tinyXmlElement = source->ToElement();
        ORV_ASSERT(kModule, tinyXmlElement != 0) << "invalid element";
        if (tinyXmlElement) {
            node->SetName(tinyXmlElement->Value());
            for (const TiXmlAttribute* a = tinyXmlElement->FirstAttribute(); a; a = a->Next()) {
                auto* attribute = new XmlAttribute();
                attribute->m_name = a->Name();
                attribute->m_value = a->Value();
                node->AddAttribute(attribute);
            }
        }
    }
    for (const TiXmlNode* child = source->FirstChild(); child; child = child->NextSibling()) {
        switch (child->Type()) {
        case TiXmlNode::TINYXML_ELEMENT: {
            XmlNode* ChildNode = ConvertNode(child);
            ORV_ASSERT(kModule, ChildNode != 0) << "invalid ChildNode";
            if (ChildNode)
                node->AddChild(ChildNode);
            break;
        }
        case TiXmlNode::TINYXML_TEXT: {
            const TiXmlText* tinyXmlText = child->ToText();
            ORV_ASSERT(kModule, tinyXmlText != 0) << "invalid text";
            if (tinyXmlText)
                node->SetText(tinyXmlText->Value());
            break;
        }
        default:
            ORV_LOG(0, kModule) << "parsing non valid xml node type";
            break;
        }
    }
    return node;
}

} // namespace Orvane::Core

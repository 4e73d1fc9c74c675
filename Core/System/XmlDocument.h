#pragma once
// A small owned tree of XML elements: element names, attributes (looked up by name,
// ignoring case) and the element's text. Filled from a parsed document; only elements,
// attributes and text survive.

#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

class TiXmlNode;

namespace Orvane::Core {

class XmlAttribute {
public:
    XmlAttribute() = default;
    virtual ~XmlAttribute() = default;

    std::string m_name;
    std::string m_value;
};

class XmlNode {
public:
    XmlNode();
    virtual ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    void Clear();
    void ClearAttributes();
    bool AddChild(XmlNode* child);
    bool AddAttribute(XmlAttribute* attribute);
    uint32_t GetNumChildren() const { return m_children.GetCount(); }
    uint32_t GetNumAttributes() const { return m_attributes.GetCount(); }
    XmlNode* GetChild(uint32_t index);
    XmlAttribute* GetAttribute(uint32_t index);
    // First attribute, in document order, whose name equals the given one ignoring case.
    XmlAttribute* GetAttributeValue(const char* name);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // The element's character data, or null when it has none.
    const std::string* GetText() const { return m_text; }
    void SetText(const std::string& text);

protected:
    std::string m_name;
    DynamicArray<XmlNode*> m_children;
    DynamicArray<XmlAttribute*> m_attributes;
    std::string* m_text = nullptr;
};

class XmlDocument : public XmlNode {
public:
    XmlDocument() = default;
    ~XmlDocument() override = default;

    XmlNode* GetRoot();
    bool Load(const char* path, int encoding);
    bool Parse(const char* data, int encoding);

private:
    XmlNode* ConvertNode(const TiXmlNode* node);
};

} // namespace Orvane::Core

#pragma once
// The entries of a document's exposed-property list: node properties marked for outside
// control (scripts, the remote-editing server, the web control page) gathered across all
// scenes and layers. Properties that share a unique id form one entry and move together;
// the optional layer selector comes first and picks the layer the runner shows.
//
// Entries are made and deleted by the document (Document::UpdateExposedProperties);
// indexes into the list are valid only until the next rebuild.

#include "FXBase/Application/Document.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::FXBase {

class Layer;
class Property;

// A value crossing the scripting interface: a number or a text.
struct ExposedValue {
    bool m_isText = false;
    double m_number = 0.0;
    std::string m_text;

    static ExposedValue Number(double number)
    {
        ExposedValue value;
        value.m_number = number;
        return value;
    }
    static ExposedValue Text(std::string text)
    {
        ExposedValue value;
        value.m_isText = true;
        value.m_text = std::move(text);
        return value;
    }
    // A text read as a script reads a number: surrounding white space ignored, an empty
    // text is 0, anything that is not a whole number text is NaN.
    double ToNumber() const;
    // A number written as a script writes it ("2", "0.5", "1e+21", "NaN", "Infinity").
    std::string ToText() const;
};

class Document::BaseExposedProperty {
public:
    BaseExposedProperty() = default;
    virtual ~BaseExposedProperty() = default;
    BaseExposedProperty(const BaseExposedProperty&) = delete;
    BaseExposedProperty& operator=(const BaseExposedProperty&) = delete;

    // 0 for a property entry, 1 for the layer selector.
    virtual int32_t GetKind() const = 0;

    std::string m_id;
    std::string m_name;
    std::string m_groupName;
    // The highest source rank that has set the entry; lower ranks are then ignored.
    uint32_t m_sourceRank = 0;
};

class Document::ExposedProperty : public Document::BaseExposedProperty {
public:
    struct Binding {
        Property* m_property; // one reference held
        Layer* m_layer;       // the layer the property counts for; not held
    };

    ExposedProperty() = default;
    // Releases the bound properties.
    ~ExposedProperty() override;

    int32_t GetKind() const override { return 0; }

    // Appends the binding (taking a reference on the property) and the layer.
    void AddBinding(Property* property, Layer* layer);

    std::vector<Binding> m_bindings;
    // One per binding, duplicates kept.
    std::vector<Layer*> m_layers;
    // The last value set; controllers show it as the value of enum entries.
    std::string m_lastValueText;
    // Kind code of the first bound property (PropertyType).
    int32_t m_propertyKind = 0;
    // Values cross the interface in degrees and are stored in radians.
    int32_t m_degrees = 0;
    // The property's sort key in the high 16 bits, the discovery order in the low 16.
    uint32_t m_sortKey = 0;
};

class Document::ExposedLayerProperty : public Document::ExposedProperty {
public:
    static constexpr const char* kId = "layerlayerlayer";
    static constexpr const char* kName = "Vantrel Layer";

    int32_t GetKind() const override { return 1; }

    int32_t m_selectedLayer = 0;
};

} // namespace Orvane::FXBase

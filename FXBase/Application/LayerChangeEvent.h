#pragma once
// Tells the document's scenes, layers and nodes that a layer changed: after a document
// load with only the layer set, and when one property of one node changed with all three.

#include "FXBase/Application/Event.h"

namespace Orvane::FXBase {

class Layer;
class Node;
class Property;

class LayerChangeEvent : public Event {
public:
    LayerChangeEvent() = default;
    LayerChangeEvent(Layer* layer, Node* node, Property* property)
        : m_layer(layer), m_node(node), m_property(property)
    {
    }

    int32_t GetType() const override { return kEventLayerChange; }

    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
    Property* m_property = nullptr;
};

} // namespace Orvane::FXBase

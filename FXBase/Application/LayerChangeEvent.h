#pragma once
// Tells the document's scenes, layers and nodes that a layer changed: after a document
// load with only the layer set, and when one property of one node changed with all three.
// Reaches every node of every layer, hidden, out of range or disabled.

#include "FXBase/Application/Event.h"

namespace Orvane::FXBase {

class Layer;
class Node;
class Property;

class LayerChangeEvent : public Event {
public:
    LayerChangeEvent() = default;
    explicit LayerChangeEvent(Layer* layer, Node* node = nullptr, Property* property = nullptr)
        : m_layer(layer), m_node(node), m_property(property)
    {
    }

    int32_t GetType() const override { return kEventLayerChange; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }
    bool DeliverToHiddenLayers() const override { return true; }

    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
    Property* m_property = nullptr;
};

} // namespace Orvane::FXBase

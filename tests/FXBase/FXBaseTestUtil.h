#pragma once
// Small fixtures of the FXBase tests: a node that records what it is told, a modifier
// class with a factory, and a current document set for the length of a test.

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyModifier.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {

// A node that records property changes and events, and answers the keyframe question as
// told.
class RecordingNode : public Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }

    bool m_animatable = true;
    std::vector<Property*> m_changed;
    std::vector<int32_t> m_eventTypes;
    std::vector<LayerChangeEvent> m_layerChanges;

    bool GetPropertyInfo(PropertyInfoRequest& request) override
    {
        if (request.m_property && request.m_infoType == kInfoAnimatable) {
            request.m_animatable = m_animatable;
            return true;
        }
        return Effect::GetPropertyInfo(request);
    }
    void OnPropertyChanged(Property* property) override
    {
        m_changed.push_back(property);
        Node::OnPropertyChanged(property);
    }
    void OnEvent(Event* event) override
    {
        m_eventTypes.push_back(event->GetType());
        if (event->GetType() == kEventLayerChange)
            m_layerChanges.push_back(*static_cast<LayerChangeEvent*>(event));
    }

protected:
    ~RecordingNode() override = default;
};

// A modifier class of the tests: adds its "Amount" setting to the value and counts calls.
class AddModifier : public PropertyModifier {
public:
    static constexpr const char* kClassId = "0A1B2C3D-0000-4000-8000-000000000001";

    float m_amount = 0.0f;
    int m_calls = 0;
    std::vector<Property*> m_changed;

    AddModifier()
    {
        SetClassInfo({kClassId, "Add", "Test", "Adds an amount"});
        AddPropertyFloat("Settings", "Amount", "0", &m_amount);
    }
    float ModifyValue(const UpdateContext& context, float value) override
    {
        PropertyModifier::ModifyValue(context, value);
        ++m_calls;
        return value + m_amount;
    }
    void OnPropertyChanged(Property* property) override { m_changed.push_back(property); }
};

// The catalogue of the test factory: one modifier class.
inline void* TestModifierCatalogue(int32_t query, int32_t index)
{
    if (index != 0)
        return nullptr;
    switch (query) {
    case kCatalogueClassId:
        return const_cast<char*>(AddModifier::kClassId);
    case kCatalogueName:
        return const_cast<char*>("Add");
    case kCatalogueDescription:
        return const_cast<char*>("Adds an amount");
    case kCatalogueCategory:
        return const_cast<char*>("Test");
    case kCatalogueConstruct:
        return new AddModifier();
    default:
        return nullptr;
    }
}

// A document made current for the length of a test (time base 100), with a factory manager
// that knows the test modifier.
class CurrentDocument {
public:
    CurrentDocument()
    {
        FactoryManager* factories = new FactoryManager();
        factories->AddFactory(std::make_unique<Factory>(&TestModifierCatalogue));
        m_document.SetFactoryManager(factories);
        factories->Release();
        // The node-model tests count document time in hundredths of a second, the base of
        // project files that store none.
        m_document.SetTimeBase(Document::kDefaultTimeBase);
        m_previous = Document::GetCurrent();
        Document::SetCurrent(&m_document);
    }
    ~CurrentDocument() { Document::SetCurrent(m_previous); }

    Document* operator->() { return &m_document; }
    Document* Get() { return &m_document; }

private:
    Document m_document;
    Document* m_previous = nullptr;
};

// Releases a reference-counted object at the end of a scope.
template <class T>
struct Ref {
    T* p;
    explicit Ref(T* object) : p(object) {}
    ~Ref()
    {
        if (p)
            p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

} // namespace Orvane::FXBase::Testing

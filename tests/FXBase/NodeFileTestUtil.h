#pragma once
// Fixtures of the node-file, instance, copy and node-bin tests: node classes registered
// in a factory of the current document, and helpers that write a node to text and parse
// text into a load context.

#include "FXBaseTestUtil.h"
#include "StreamFeeder.h"

#include "Core/System/MemStream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/Effect.h"
#include "scenegraph/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {

constexpr const char* kPlainClassId = "5A1D2B3C-1111-4222-8333-444455556666";
constexpr const char* kTransformClassId = "5A1D2B3C-2222-4222-8333-444455556666";
constexpr uint32_t kPlainColour = 0x123456;
constexpr uint32_t kTransformColour = 0x654321;

// A node with one number property and no engine node; its save or its link content can be
// made to fail.
class PlainEffect : public Effect {
public:
    PlainEffect() { AddPropertyFloat("Main", "Amount", "0.5", &m_amount); }

    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    bool Save(SaveContext* context) override { return m_failSave ? false : Effect::Save(context); }
    bool SaveLinks(SaveContext* context) override { return m_failLinks ? false : Effect::SaveLinks(context); }

    static Effect* Construct() { return new PlainEffect(); }

    float m_amount = 0.0f;
    bool m_failSave = false;
    bool m_failLinks = false;

protected:
    ~PlainEffect() override = default;
};

// A transform node family in miniature: the "Transform" group bound, channel 0, into the
// envelopes of the engine node it syncs (the target, else its transform engine node, so
// an instance's override redirects it). It records the transform engine node it sees
// during its passes.
class KeyedTransformEffect : public Effect {
public:
    static constexpr const char* kNames[9] = {"Position X",       "Position Y",     "Position Z",
                                              "Rotation Heading", "Rotation Pitch", "Rotation Bank",
                                              "Scale X",          "Scale Y",        "Scale Z"};

    KeyedTransformEffect()
    {
        for (int i = 0; i < 9; ++i)
            AddPropertyFloat("Transform", kNames[i], i < 6 ? "0" : "1", &m_values[i]);
    }

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override
    {
        Effect::SyncEngineNode(target);
        auto* node = dynamic_cast<Scenegraph::Node*>(target ? target : GetTransformEngineNode());
        if (!node)
            return;
        for (uint32_t i = 0; i < 9; ++i)
            BindEnvelope("Transform", kNames[i], 0, node->GetTransformEnvelope(i));
    }
    void Update(const UpdateContext& context) override
    {
        m_seen.push_back(GetTransformEngineNode());
        Effect::Update(context);
    }
    void OnEvent(Event* event) override
    {
        m_seen.push_back(GetTransformEngineNode());
        Effect::OnEvent(event);
    }
    std::string GetInfoText() override { return "info"; }

    static Effect* Construct() { return new KeyedTransformEffect(); }

    Scenegraph::Node m_engineNode;
    float m_values[9] = {};
    std::vector<Scenegraph::BaseNode*> m_seen;

protected:
    ~KeyedTransformEffect() override = default;
};

// The current document for the length of a test, whose factory manager also knows the
// framework rows and the two test node types.
class NodeDocument : public CurrentDocument {
public:
    NodeDocument()
    {
        auto factory = std::make_unique<Factory>();
        InitFxBaseFactory(*factory);
        factory->AddEffectClass({kPlainClassId, "Plain", "Test", "A plain node", kPlainColour, -1},
                                &PlainEffect::Construct);
        factory->AddEffectClass({kTransformClassId, "Transform", "Test", "A transform node", kTransformColour, -1},
                                &KeyedTransformEffect::Construct);
        Get()->GetFactoryManager()->AddFactory(std::move(factory));
    }

    // A new node of the class through the factory manager (one reference for the caller).
    template <class T = Effect>
    T* Create(const char* classId)
    {
        return static_cast<T*>(Get()->GetFactoryManager()->CreateEffect(classId));
    }
};

// What the writer of the object puts into a stream.
template <class T>
std::string SaveText(T& object, bool* result = nullptr)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    const bool saved = object.Save(&context);
    if (result)
        *result = saved;
    return Contents(stream);
}

// A load context holding the parsed text, its root element current.
inline std::unique_ptr<LoadContext> ParseText(const std::string& text)
{
    auto context = std::make_unique<LoadContext>();
    auto* tree = new Core::XmlDocument();
    tree->Parse(text.c_str(), 0);
    context->SetXmlTree(tree);
    context->SetXmlNode(tree->GetNumChildren() > 0 ? tree->GetChild(0) : nullptr);
    return context;
}

} // namespace Orvane::FXBase::Testing

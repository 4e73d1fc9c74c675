#pragma once
// Fixtures of the framework node tests: the player's node factories, nodes made by class
// id with a time segment, a layer with the renderer's root node, and property edits as
// the editor makes them.

#include "Core/System/MemStream.h"
#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdNodeHierarchy.h"

#include <gtest/gtest.h>

#include <string>

namespace Orvane::FwdFX::Testing {

// A current document (time base given) whose factories are the player's.
class PlayerDocument {
public:
    explicit PlayerDocument(int32_t timeBase = FXBase::Document::kDefaultTimeBase)
    {
        auto* factories = new FXBase::FactoryManager();
        factories->Initialise();
        auto* framework = new FXBase::Factory();
        FXBase::InitFxBaseFactory(*framework);
        factories->AddFactory(framework);
        auto* effects = new FXBase::Factory();
        FillFwdFactory(*effects);
        factories->AddFactory(effects);
        m_document.SetFactoryManager(factories);
        factories->Release();
        m_document.SetTimeBase(timeBase);
        m_previous = FXBase::Document::GetCurrent();
        FXBase::Document::SetCurrent(&m_document);
    }
    ~PlayerDocument() { FXBase::Document::SetCurrent(m_previous); }
    PlayerDocument(const PlayerDocument&) = delete;
    PlayerDocument& operator=(const PlayerDocument&) = delete;

    // A node of the class with a GUID and one segment from frame 0 to 500, initialised
    // unless asked not to (one reference for the caller).
    template <typename T>
    T* Create(const char* classId, bool initialise = true)
    {
        FXBase::Effect* effect = m_document.GetFactoryManager()->CreateEffect(classId);
        auto* node = dynamic_cast<T*>(effect);
        if (!node) {
            ADD_FAILURE() << "no node of the expected class for " << classId;
            if (effect)
                effect->Release();
            return nullptr;
        }
        node->GenerateGuid();
        node->GetTime().AddSegment(new FXBase::TimeSegment(0, 500));
        if (initialise) {
            EXPECT_TRUE(node->Initialise());
        }
        return node;
    }

    FXBase::Document& Get() { return m_document; }

private:
    FXBase::Document m_document;
    FXBase::Document* m_previous = nullptr;
};

// A layer holding the renderer's root node; nodes added to it are held by the layer.
class RootLayer {
public:
    RootLayer()
        : m_layer(new FXBase::Layer())
    {
        m_root = static_cast<FwdNodeHierarchy*>(FwdNodeCatalogue(5, 45));
        m_root->GenerateGuid();
        m_layer->AddNode(m_root);
        m_root->Release();
    }
    ~RootLayer() { m_layer->Release(); }
    RootLayer(const RootLayer&) = delete;
    RootLayer& operator=(const RootLayer&) = delete;

    // The layer takes the caller's reference.
    void Add(FXBase::Node* node)
    {
        m_layer->AddNode(node);
        node->Release();
    }
    // The node maps and, through the root, the engine graph from the links.
    void Rebuild() { m_layer->RebuildNodeMaps(); }

    FXBase::Layer* Get() const { return m_layer; }
    FwdNodeHierarchy* Root() const { return m_root; }

private:
    FXBase::Layer* m_layer;
    FwdNodeHierarchy* m_root = nullptr;
};

inline FXBase::PropertyNumber* Number(FXBase::Node* node, const char* group, const char* name)
{
    FXBase::Property* property = node->FindProperty(group, name);
    EXPECT_NE(property, nullptr) << group << " / " << name;
    if (!property || property->GetPropertyType() != FXBase::kPropertyNumber)
        return nullptr;
    return static_cast<FXBase::PropertyNumber*>(property);
}

// Sets the value text and tells the node, as an edit or the project loader does.
inline void Edit(FXBase::Node* node, const char* group, const char* name, const std::string& value)
{
    FXBase::Property* property = node->FindProperty(group, name);
    ASSERT_NE(property, nullptr) << group << " / " << name;
    property->SetValueString(value);
    node->OnPropertyChanged(property);
}

// The node's answer to one property-info question.
struct Answer {
    bool answered = false;
    FXBase::PropertyInfoRequest request;
};
inline void Ask(FXBase::Node* node, int32_t kind, const char* group, const char* name, Answer& answer)
{
    answer.request.m_infoType = kind;
    answer.request.m_property = node->FindProperty(group, name);
    ASSERT_NE(answer.request.m_property, nullptr) << group << " / " << name;
    answer.answered = node->GetPropertyInfo(answer.request);
}

// Loads a project of one layer holding one node of the class (segment 0 to 500) whose
// PropertyManager element holds `groups` into the document; answers that node or null.
inline FXBase::Node* LoadSingleNode(FXBase::Document& document, const std::string& classId,
                                    const std::string& groups)
{
    const std::string text = "<Orvane version=\"1\" timeBase=\"100\">\n\t<Scene name=\"S\">\n"
                             "\t\t<Layer name=\"L\" guid=\"layer\">\n<Effect classId=\"" +
                             classId +
                             "\" name=\"N\" guid=\"node\">\n\t<Time>\n\t<Segment start=\"0\" end=\"500\" />\n"
                             "\t</Time>\n\t<PropertyManager>\n" +
                             groups + "\t</PropertyManager>\n</Effect>\n\t\t</Layer>\n\t</Scene>\n</Orvane>\n";
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    FXBase::LoadContext context;
    if (!FXBase::LoadDocumentXml(&context, &document, crlf.data(), crlf.size(), FXBase::DocXmlInterface::kModeFull))
        return nullptr;
    if (document.GetNumScenes() < 1 || document.GetScene(0)->GetNumLayers() < 1)
        return nullptr;
    FXBase::Layer* layer = document.GetScene(0)->GetLayer(0);
    return layer->GetNumNodes() == 1 ? layer->GetNode(0) : nullptr;
}

inline std::string SaveText(const FXBase::Document& document)
{
    Core::MemStream stream;
    FXBase::SaveContext context(&stream);
    EXPECT_TRUE(document.Save(&context));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

inline std::string OptionsText(const FXBase::PropertyOptionList& options)
{
    std::string text;
    for (uint32_t i = 0; i < options.GetCount(); ++i)
        text += std::to_string(options.Get(i).m_value) + "=" + options.Get(i).m_label + ";";
    return text;
}

} // namespace Orvane::FwdFX::Testing

// The document's exposed-property list: how it is gathered and sorted, how entries are
// described to controllers, and how values are set and read.
#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Effect/LayerPrecompNode.h"
#include "FXBase/Property/PropertyDivider.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"
#include "FXBase/Resource/Resource.h"
#include "FXBaseTestUtil.h"
#include "ProjectTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace Orvane::FXBase::Testing {
namespace {

constexpr const char* kImageClass = "D0A4CD06-9DB6-4a28-BF94-810233742698";
constexpr const char* kTableClass = "0A1B2C3D-0000-4000-8000-0000000000C1";
constexpr double kPi = 3.14159265358979323846;

// A node whose answers about its properties the test sets, and which records the
// properties it is told about.
class ExposeNode : public Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }

    std::map<const Property*, int32_t> m_widgets;
    std::map<const Property*, std::pair<float, float>> m_ranges;
    std::set<const Property*> m_rotations;
    std::set<const Property*> m_refused;
    std::vector<std::string> m_options;
    std::vector<const char*> m_resourceClasses;
    bool m_exposeDividers = false;
    std::vector<Property*> m_changed;
    Resource* m_resource = nullptr;
    // Called on each change, as nodes that rebuild their properties do.
    std::function<void()> m_onChange;

    bool GetPropertyInfo(PropertyInfoRequest& request) override
    {
        const Property* property = request.m_property;
        switch (request.m_infoType) {
        case kInfoWidget:
            if (m_widgets.count(property)) {
                request.m_widget = m_widgets[property];
                return true;
            }
            break;
        case kInfoRange:
            if (m_ranges.count(property)) {
                request.m_rangeMin = m_ranges[property].first;
                request.m_rangeMax = m_ranges[property].second;
                return true;
            }
            return false;
        case kInfoIsRotation:
            request.m_isRotation = m_rotations.count(property) > 0;
            return true;
        case kInfoExposable:
            if (m_refused.count(property)) {
                request.m_exposable = false;
                return true;
            }
            if (m_exposeDividers && property && property->GetPropertyType() == kPropertyDivider) {
                request.m_exposable = true;
                return true;
            }
            break;
        case kInfoOptions:
            for (size_t i = 0; i < m_options.size(); ++i)
                request.m_options.Add(PropertyOption(static_cast<int32_t>(i), m_options[i]));
            return true;
        case kInfoResourceTypes:
            request.m_resourceClassIds.Clear();
            for (const char* id : m_resourceClasses)
                request.m_resourceClassIds.PushBack(id);
            return true;
        default:
            break;
        }
        return Effect::GetPropertyInfo(request);
    }
    void OnPropertyChanged(Property* property) override
    {
        m_changed.push_back(property);
        Effect::OnPropertyChanged(property);
        if (m_onChange)
            m_onChange();
    }

protected:
    ~ExposeNode() override = default;
};

class NamedResource : public Resource {
public:
    NamedResource(const char* typeId, std::string name) : m_typeId(typeId), m_name(std::move(name)) {}
    const char* GetTypeId() const override { return m_typeId; }
    std::string GetName() const override { return m_name; }

protected:
    ~NamedResource() override = default;

private:
    const char* m_typeId;
    std::string m_name;
};

void Expose(Property* property, const std::string& id, const std::string& name, const std::string& group = "G",
            int32_t sortKey = 0)
{
    property->SetExportedName(name);
    property->SetExportedGroupName(group);
    property->SetUniqueId(id);
    property->SetSortKey(sortKey);
    property->SetExported(true);
}

// A current document with one scene of two layers, "First" and "Second".
class Exposed : public ::testing::Test {
protected:
    Exposed()
    {
        Ref<Scene> scene(new Scene());
        m_first = new Layer();
        m_first->SetName("First");
        m_first->GenerateGuid();
        m_second = new Layer();
        m_second->SetName("Second");
        m_second->GenerateGuid();
        scene->AddLayer(m_first);
        scene->AddLayer(m_second);
        m_document->AddScene(scene.get());
    }

    ExposeNode* AddNode(Layer* layer, const std::string& name = "Node")
    {
        auto* node = new ExposeNode();
        node->SetName(name);
        node->GenerateGuid();
        layer->AddNode(node);
        node->Release();
        return node;
    }

    // A float property exposed under the id.
    PropertyNumber* AddFloat(ExposeNode* node, const std::string& id, const std::string& value = "0",
                             const std::string& group = "G", int32_t sortKey = 0)
    {
        m_floats.push_back(std::make_unique<float[]>(16));
        PropertyNumber* property = node->AddPropertyFloat("Values", id, value, m_floats.back().get());
        Expose(property, id, id, group, sortKey);
        return property;
    }
    PropertyNumber* AddInt(ExposeNode* node, const std::string& id, const std::string& value)
    {
        m_ints.push_back(std::make_unique<int32_t[]>(16));
        PropertyNumber* property = node->AddPropertyInt("Values", id, value, m_ints.back().get());
        Expose(property, id, id);
        return property;
    }
    PropertyResource* AddResourceProperty(ExposeNode* node, const std::string& id)
    {
        PropertyResource* property = node->AddPropertyResource("Values", id, "0", &node->m_resource);
        Expose(property, id, id);
        return property;
    }
    // Adds a resource of the class with the id and name to the document.
    void AddResource(const char* typeId, uint32_t id, const std::string& name)
    {
        auto* resource = new NamedResource(typeId, name);
        resource->SetId(id);
        m_document->GetResourceManager()->AddResource(resource);
        resource->Release();
    }

    uint32_t Index(const std::string& id)
    {
        const uint32_t index = m_document->FindExposedPropertyIndex(id);
        EXPECT_NE(index, Document::kExposedPropertyNotFound) << id;
        return index;
    }
    Document::ExposedProperty* Entry(const std::string& id)
    {
        return static_cast<Document::ExposedProperty*>(m_document->GetExposedProperty(Index(id)));
    }
    std::string Text(const std::string& id)
    {
        char buffer[Document::kExposedStringSize];
        EXPECT_TRUE(m_document->GetExposedPropertyString(Index(id), buffer));
        return buffer;
    }
    std::string Type(uint32_t index)
    {
        char buffer[Document::kExposedTypeSize] = "unchanged";
        return m_document->GetExposedPropertyType(index, buffer) ? std::string(buffer) : std::string("(none)");
    }

    CurrentDocument m_document;
    Layer* m_first = nullptr;
    Layer* m_second = nullptr;
    std::vector<std::unique_ptr<float[]>> m_floats;
    std::vector<std::unique_ptr<int32_t[]>> m_ints;
};

// ---- gathering ---------------------------------------------------------------------------------------------

TEST_F(Exposed, SelectorComesFirstAndSharedIdsMergeAcrossLayers)
{
    PropertyNumber* a = AddFloat(AddNode(m_first), "level");
    PropertyNumber* b = AddFloat(AddNode(m_second), "level");
    m_document->UpdateExposedProperties();

    ASSERT_EQ(m_document->GetNumExposedProperties(), 2u);
    const Document::BaseExposedProperty* selector = m_document->GetExposedProperty(0);
    EXPECT_EQ(selector->GetKind(), 1);
    EXPECT_EQ(selector->m_id, "layerlayerlayer");
    EXPECT_EQ(selector->m_name, "Vantrel Layer");
    EXPECT_EQ(selector->m_groupName, "");
    EXPECT_EQ(m_document->GetExposedPropertyKind(0), kPropertyNumber);
    EXPECT_EQ(m_document->GetExposedProperty(2), nullptr);

    Document::ExposedProperty* entry = Entry("level");
    EXPECT_EQ(entry->GetKind(), 0);
    ASSERT_EQ(entry->m_bindings.size(), 2u);
    EXPECT_EQ(entry->m_bindings[0].m_property, a);
    EXPECT_EQ(entry->m_bindings[0].m_layer, m_first);
    EXPECT_EQ(entry->m_bindings[1].m_property, b);
    EXPECT_EQ(entry->m_bindings[1].m_layer, m_second);
    EXPECT_EQ(entry->m_layers, (std::vector<Layer*>{m_first, m_second}));
    EXPECT_TRUE(m_document->ExposedPropertyBelongsToLayer(1, m_second->GetGuid()));
    EXPECT_FALSE(m_document->ExposedPropertyBelongsToLayer(1, "no such layer"));
    EXPECT_TRUE(m_document->ExposedPropertyBelongsToLayer(0, "no such layer"));
    EXPECT_FALSE(m_document->ExposedPropertyBelongsToLayer(2, m_second->GetGuid()));

    // Without SelectLayersSeparately index 0 is the first node property.
    m_document->GetSettings().SetSelectLayersSeparately(false);
    m_document->UpdateExposedProperties();
    ASSERT_EQ(m_document->GetNumExposedProperties(), 1u);
    EXPECT_EQ(m_document->GetExposedProperty(0)->m_id, "level");
    EXPECT_EQ(m_document->FindExposedProperty("layerlayerlayer"), nullptr);
}

TEST_F(Exposed, EntriesSortByGroupThenSortKeyThenDiscovery)
{
    ExposeNode* node = AddNode(m_first);
    AddFloat(node, "b-late", "0", "B", 2);
    AddFloat(node, "b-early", "0", "B", 1);
    AddFloat(node, "lower", "0", "a", 0);  // bytes: "a" sorts after "B"
    AddFloat(node, "prefix-longer", "0", "AB", 0);
    AddFloat(node, "prefix", "0", "A", 5);
    AddFloat(AddNode(m_second), "tie-second", "0", "B", 2);
    // A property joining an existing entry keeps that entry's place and names.
    PropertyNumber* joined = AddFloat(AddNode(m_second), "prefix", "0", "Z", 0);
    joined->SetExportedName("Other Name");
    m_document->GetSettings().SetSelectLayersSeparately(false);
    m_document->UpdateExposedProperties();

    std::vector<std::string> order;
    for (uint32_t i = 0; i < m_document->GetNumExposedProperties(); ++i)
        order.push_back(m_document->GetExposedProperty(i)->m_id);
    EXPECT_EQ(order, (std::vector<std::string>{"prefix", "prefix-longer", "b-early", "b-late", "tie-second", "lower"}));
    EXPECT_EQ(Entry("prefix")->m_name, "prefix");
    EXPECT_EQ(Entry("prefix")->m_groupName, "A");
    EXPECT_EQ(Entry("prefix")->m_bindings.size(), 2u);
}

TEST_F(Exposed, OnlyExposablePropertiesWithNameAndIdTakePart)
{
    ExposeNode* node = AddNode(m_first);
    PropertyNumber* refused = AddFloat(node, "refused");
    node->m_refused.insert(refused);
    PropertyNumber* unnamed = AddFloat(node, "unnamed");
    unnamed->SetExportedName("");
    PropertyNumber* noId = AddFloat(node, "no-id");
    noId->SetUniqueId("");
    PropertyNumber* hidden = AddFloat(node, "hidden");
    hidden->SetExported(false);
    AddFloat(node, "kept");
    // The base node refuses dividers.
    Expose(node->AddPropertyDivider("Values", "Line"), "divider", "Line");
    m_document->UpdateExposedProperties();

    ASSERT_EQ(m_document->GetNumExposedProperties(), 2u);
    EXPECT_EQ(m_document->GetExposedProperty(1)->m_id, "kept");
    EXPECT_FALSE(refused->IsExported());
    EXPECT_TRUE(unnamed->IsExported());
    EXPECT_FALSE(node->FindProperty("Values", "Line")->IsExported());
}

// A node class the factories can make (so that layer clones copy it), declaring "level".
class LevelNode : public ExposeNode {
public:
    static constexpr const char* kClassId = "7E57C0DE-0000-4000-8000-0000000000E1";
    LevelNode() { AddPropertyFloat("Values", "level", "1", &m_level); }
    float m_level = 0.0f;

protected:
    ~LevelNode() override = default;
};

TEST_F(Exposed, PrecompSourceLayersCountForTheOuterLayer)
{
    auto factory = std::make_unique<Factory>();
    factory->AddEffectClass({LevelNode::kClassId, "Level", "", "", 0, -1}, []() -> Effect* { return new LevelNode(); });
    m_document->GetFactoryManager()->AddFactory(std::move(factory));
    Effect* node = m_document->GetFactoryManager()->CreateEffect(LevelNode::kClassId);
    ASSERT_NE(node, nullptr);
    node->GenerateGuid();
    m_first->AddNode(node);
    node->Release();
    auto* source = static_cast<PropertyNumber*>(node->FindProperty("Values", "level"));
    Expose(source, "level", "Level");

    auto* precomp = new LayerPrecompNode();
    precomp->SetClassInfo({LayerPrecompNode::kClassId, "Layer Precomp", "", "", 0, -1});
    precomp->GenerateGuid();
    m_second->AddNode(precomp);
    precomp->Release();
    precomp->FindProperty("Attributes", "Source Layer")->SetValueText(m_first->GetGuid().c_str());
    precomp->Initialise();
    Layer* clone = precomp->GetSourceLayerClone();
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetNumNodes(), 1u);
    m_document->UpdateExposedProperties();

    Document::ExposedProperty* entry = Entry("level");
    ASSERT_EQ(entry->m_bindings.size(), 2u);
    EXPECT_EQ(entry->m_bindings[0].m_property, source);
    EXPECT_EQ(entry->m_bindings[0].m_layer, m_first);
    auto* cloned = static_cast<PropertyNumber*>(clone->GetNode(0)->FindProperty("Values", "level"));
    EXPECT_EQ(entry->m_bindings[1].m_property, cloned);
    EXPECT_EQ(entry->m_bindings[1].m_layer, m_second);
    EXPECT_EQ(entry->m_layers, (std::vector<Layer*>{m_first, m_second}));

    // Setting for the outer layer reaches the copy the precomp renders, not the source.
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(Index("level"), 4.0f, 0, m_second, nullptr));
    EXPECT_EQ(cloned->GetValue(0), 4.0f);
    EXPECT_EQ(source->GetValue(0), 1.0f);

    // A precomp rebuilding its clone rebuilds the list, so no entry keeps the old copy.
    precomp->RebuildSourceLayer();
    entry = Entry("level");
    ASSERT_EQ(entry->m_bindings.size(), 2u);
    EXPECT_EQ(entry->m_bindings[1].m_property,
              precomp->GetSourceLayerClone()->GetNode(0)->FindProperty("Values", "level"));
}

TEST_F(Exposed, PrecompsShowingEachOtherAreCollectedOnce)
{
    auto factory = std::make_unique<Factory>();
    factory->AddEffectClass({LevelNode::kClassId, "Level", "", "", 0, -1}, []() -> Effect* { return new LevelNode(); });
    m_document->GetFactoryManager()->AddFactory(std::move(factory));
    for (Layer* layer : {m_first, m_second}) {
        Effect* node = m_document->GetFactoryManager()->CreateEffect(LevelNode::kClassId);
        ASSERT_NE(node, nullptr);
        node->GenerateGuid();
        layer->AddNode(node);
        node->Release();
        Expose(node->FindProperty("Values", "level"), layer == m_first ? "first" : "second", "Level");
    }
    // Each layer shows the other through a precomp.
    std::vector<LayerPrecompNode*> precomps;
    for (Layer* layer : {m_first, m_second}) {
        auto* precomp = new LayerPrecompNode();
        precomp->SetClassInfo({LayerPrecompNode::kClassId, "Layer Precomp", "", "", 0, -1});
        precomp->GenerateGuid();
        layer->AddNode(precomp);
        precomp->Release();
        precomps.push_back(precomp);
    }
    precomps[0]->FindProperty("Attributes", "Source Layer")->SetValueText(m_second->GetGuid().c_str());
    precomps[1]->FindProperty("Attributes", "Source Layer")->SetValueText(m_first->GetGuid().c_str());
    for (LayerPrecompNode* precomp : precomps)
        precomp->Initialise();
    m_document->UpdateExposedProperties();

    // Each property counts for its own layer and, through the precomp, for the other one.
    ASSERT_EQ(m_document->GetNumExposedProperties(), 3u);
    for (const char* id : {"first", "second"}) {
        SCOPED_TRACE(id);
        Document::ExposedProperty* entry = Entry(id);
        ASSERT_EQ(entry->m_bindings.size(), 2u);
        std::vector<Layer*> layers = entry->m_layers;
        std::sort(layers.begin(), layers.end());
        std::vector<Layer*> both{m_first, m_second};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(layers, both);
    }
}

TEST_F(Exposed, EntriesKeepTheirPropertiesAlive)
{
    ExposeNode* node = AddNode(m_first);
    AddFloat(node, "level", "3");
    m_document->UpdateExposedProperties();
    ASSERT_TRUE(m_first->RemoveAndReleaseNode(node));
    // The node is gone; the entry still holds its property.
    EXPECT_EQ(Text("level"), "3.00000000");
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(Index("level"), 5.0f, 0, nullptr, nullptr));
    m_document->UpdateExposedProperties();
    EXPECT_EQ(m_document->GetNumExposedProperties(), 1u);
}

// A node told of a change may rebuild its properties and the list: the setter finishes
// its walk first and the list is rebuilt afterwards.
TEST_F(Exposed, RebuildAskedForDuringASetterWaitsForIt)
{
    ExposeNode* first = AddNode(m_first);
    ExposeNode* second = AddNode(m_second);
    PropertyNumber* a = AddFloat(first, "level");
    PropertyNumber* b = AddFloat(second, "level");
    m_document->UpdateExposedProperties();
    first->m_onChange = [this, first]() {
        if (!first->FindProperty("Values", "added"))
            AddFloat(first, "added");
        m_document->UpdateExposedProperties();
    };

    bool changed = false;
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(Index("level"), 2.0f, 0, nullptr, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(a->GetValue(0), 2.0f);
    EXPECT_EQ(b->GetValue(0), 2.0f);
    EXPECT_EQ(m_document->GetNumExposedProperties(), 3u);
    EXPECT_NE(m_document->FindExposedProperty("added"), nullptr);

    EXPECT_TRUE(m_document->SetExposedPropertyString(Index("level"), "3", 0, nullptr, &changed));
    m_document->SetExposedPropertyValue("level", ExposedValue::Number(4.0));
    EXPECT_EQ(b->GetValue(0), 4.0f);
    EXPECT_EQ(m_document->GetNumExposedProperties(), 3u);
}

// ---- describing ---------------------------------------------------------------------------------------------

TEST_F(Exposed, TypeWords)
{
    ExposeNode* node = AddNode(m_first);
    node->m_exposeDividers = true;
    std::string text;
    Expose(node->AddPropertyString("Values", "text", "", &text), "string", "string");
    struct WidgetCase {
        const char* id;
        int32_t widget;
        const char* word;
    };
    const WidgetCase widgets[] = {{"enum", kWidgetDropDown, "enum"},
                                  {"colour", kWidgetColourPicker, "float3"},
                                  {"posquat", kWidgetExposableTransform, "posquat"},
                                  {"camera", kWidgetExposableCamera, "cameraparams"},
                                  {"prs", kWidgetPositionRotationScale, "posrotscale"},
                                  {"pqs", kWidgetPositionQuaternionScale, "posquatscale"},
                                  {"matrix", kWidgetMatrix, "matrix4x4"}};
    for (const WidgetCase& c : widgets)
        node->m_widgets[AddFloat(node, c.id, "0,0,0")] = c.widget;
    struct ChannelCase {
        const char* id;
        const char* value;
        bool isInteger;
        const char* word;
    };
    const ChannelCase channels[] = {{"i1", "1", true, "int1"},          {"i2", "1,2", true, "int2"},
                                    {"i3", "1,2,3", true, "int3"},      {"i5", "1,2,3,4,5", true, "int4"},
                                    {"f1", "1", false, "float1"},       {"f2", "1,2", false, "float2"},
                                    {"f4", "1,2,3,4", false, "float4"}, {"f6", "1,2,3,4,5,6", false, "float4"}};
    for (const ChannelCase& c : channels) {
        if (c.isInteger)
            AddInt(node, c.id, c.value);
        else
            AddFloat(node, c.id, c.value);
    }
    ExposeNode* images = AddNode(m_first);
    images->m_resourceClasses = {kTableClass, kImageClass};
    AddResourceProperty(images, "image");
    ExposeNode* tables = AddNode(m_first);
    tables->m_resourceClasses = {kTableClass};
    AddResourceProperty(tables, "table");
    Expose(node->AddPropertyDivider("Values", "Line"), "divider", "Line");
    m_document->UpdateExposedProperties();

    EXPECT_EQ(Type(0), "int");
    EXPECT_EQ(Type(Index("string")), "string");
    for (const WidgetCase& c : widgets)
        EXPECT_EQ(Type(Index(c.id)), c.word) << c.id;
    for (const ChannelCase& c : channels)
        EXPECT_EQ(Type(Index(c.id)), c.word) << c.id;
    EXPECT_EQ(Type(Index("image")), "image");
    EXPECT_EQ(Type(Index("table")), "enum");
    EXPECT_EQ(Type(Index("divider")), "(none)");
    EXPECT_EQ(m_document->GetExposedPropertyKind(Index("divider")), kPropertyDivider);
    EXPECT_EQ(Type(m_document->GetNumExposedProperties()), "(none)");

    m_document->GetSettings().SetExposeColoursAsColours(true);
    EXPECT_EQ(Type(Index("colour")), "colour");
}

TEST_F(Exposed, Ranges)
{
    ExposeNode* node = AddNode(m_first);
    PropertyNumber* angle = AddFloat(node, "angle");
    node->m_rotations.insert(angle);
    node->m_ranges[angle] = {static_cast<float>(-kPi), static_cast<float>(kPi)};
    angle->SetUserMinMaxEnabled(true);
    angle->SetUserMin(-90.0f);
    angle->SetUserMax(400.0f);
    PropertyNumber* answered = AddFloat(node, "answered");
    node->m_ranges[answered] = {-2.0f, 8.0f};
    PropertyNumber* turn = AddFloat(node, "turn", "400");
    node->m_rotations.insert(turn);
    PropertyNumber* spin = AddFloat(node, "spin", "2");
    node->m_rotations.insert(spin);
    PropertyNumber* small = AddFloat(node, "small", "0.5");
    PropertyNumber* negative = AddFloat(node, "negative", "-3");
    PropertyNumber* colour = AddFloat(node, "colour", "1,1,1");
    node->m_widgets[colour] = kWidgetColourPicker;
    node->m_ranges[colour] = {0.0f, 1.0f};
    PropertyNumber* choice = AddInt(node, "choice", "0");
    node->m_widgets[choice] = kWidgetDropDown;
    node->m_ranges[choice] = {0.0f, 3.0f};
    std::string text;
    Expose(node->AddPropertyString("Values", "text", "", &text), "text", "text");
    AddResourceProperty(node, "media");
    AddResource(kTableClass, 3, "a.csv");
    AddResource(kTableClass, 7, "b.csv");
    m_document->UpdateExposedProperties();
    (void)small;
    (void)negative;

    struct Case {
        const char* id;
        float minimum;
        float maximum;
    };
    const Case cases[] = {
        {"layerlayerlayer", 0.0f, 2.0f},
        {"angle", -90.0f, static_cast<float>(static_cast<float>(kPi) * 57.29577951308232)},
        {"answered", -2.0f, 8.0f},
        {"turn", 0.0f, 400.0f},
        {"spin", 0.0f, 360.0f},
        {"small", 0.0f, 1.0f},
        {"negative", -3.0f, 1.0f},
        {"media", 0.0f, 8.0f},
    };
    for (const Case& c : cases) {
        float minimum = -1.0f;
        float maximum = -1.0f;
        ASSERT_TRUE(m_document->GetExposedPropertyRange(Index(c.id), &minimum, &maximum)) << c.id;
        EXPECT_FLOAT_EQ(minimum, c.minimum) << c.id;
        EXPECT_FLOAT_EQ(maximum, c.maximum) << c.id;
    }
    float minimum = 0.0f;
    float maximum = 0.0f;
    for (const char* id : {"colour", "choice", "text"})
        EXPECT_FALSE(m_document->GetExposedPropertyRange(Index(id), &minimum, &maximum)) << id;
    EXPECT_FALSE(m_document->GetExposedPropertyRange(99, &minimum, &maximum));

    // Without the degrees switch the user range is not applied to the radians answer.
    m_document->GetSettings().SetExposeRotationsAsDegrees(false);
    m_document->UpdateExposedProperties();
    ASSERT_TRUE(m_document->GetExposedPropertyRange(Index("angle"), &minimum, &maximum));
    EXPECT_FLOAT_EQ(maximum, static_cast<float>(kPi));
    ASSERT_TRUE(m_document->GetExposedPropertyRange(Index("turn"), &minimum, &maximum));
    EXPECT_FLOAT_EQ(maximum, 400.0f);
}

TEST_F(Exposed, Options)
{
    m_second->SetVisible(false);
    ExposeNode* node = AddNode(m_first);
    node->m_options = {"Off", "Slow", "Fast"};
    node->m_widgets[AddInt(node, "speed", "0")] = kWidgetDropDown;
    AddFloat(node, "plain");
    ExposeNode* media = AddNode(m_first);
    // A resource counts once for each accepted class id equal to its own.
    media->m_resourceClasses = {kImageClass, kTableClass, kImageClass};
    AddResourceProperty(media, "media");
    AddResource(kImageClass, 1, "\\media\\one.png");
    AddResource("0A1B2C3D-0000-4000-8000-0000000000FF", 2, "other.bin");
    AddResource(kTableClass, 3, "C:/tables/two.csv");
    m_document->UpdateExposedProperties();

    char buffer[256];
    ASSERT_TRUE(m_document->GetExposedPropertyOptions(0, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "'First', '--------------------------'");
    ASSERT_TRUE(m_document->GetExposedPropertyOptions(Index("speed"), buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "'Off', 'Slow', 'Fast'");
    ASSERT_TRUE(m_document->GetExposedPropertyOptions(Index("media"), buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "'one.png', 'one.png', 'two.csv'");
    EXPECT_FALSE(m_document->GetExposedPropertyOptions(Index("plain"), buffer, sizeof(buffer)));

    // The text needs 22 bytes with its end: a buffer of 21 takes nothing.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(m_document->GetExposedPropertyOptions(Index("speed"), buffer, 21));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(m_document->GetExposedPropertyOptions(Index("speed"), buffer, 22));
}

// ---- setting and reading ---------------------------------------------------------------------------------------

TEST_F(Exposed, FloatSetterSkipsTinyChangesAndHonoursSourceRank)
{
    ExposeNode* node = AddNode(m_first);
    PropertyNumber* level = AddFloat(node, "level", "0.5");
    m_document->UpdateExposedProperties();
    const uint32_t index = Index("level");

    bool changed = true;
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(index, 0.5f, 0, nullptr, &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(node->m_changed.empty());
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(index, 0.75f, 0, nullptr, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(node->m_changed, (std::vector<Property*>{level}));
    EXPECT_EQ(Entry("level")->m_lastValueText, "0");

    // The web page (rank 1) sets; a rank-0 update afterwards is ignored but succeeds.
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(index, 2.5f, 1, nullptr, &changed));
    EXPECT_EQ(Entry("level")->m_lastValueText, "2");
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(index, 9.0f, 0, nullptr, &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(m_document->SetExposedPropertyString(index, "9", 0, nullptr, &changed));
    EXPECT_FALSE(changed);
    float value = 0.0f;
    ASSERT_TRUE(m_document->GetExposedPropertyFloat(index, &value));
    EXPECT_EQ(value, 2.5f);
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(index, 3.0f, 1, nullptr, &changed));
    EXPECT_TRUE(changed);

    EXPECT_FALSE(m_document->SetExposedPropertyFloat(0, 1.0f, 0, nullptr, &changed));
    EXPECT_FALSE(m_document->SetExposedPropertyFloat(99, 1.0f, 0, nullptr, &changed));
}

TEST_F(Exposed, FloatSettersRefuseWholeNumbersButStillNotify)
{
    ExposeNode* node = AddNode(m_first);
    PropertyNumber* count = AddInt(node, "mixed", "1");
    PropertyNumber* amount = AddFloat(AddNode(m_second), "mixed", "1,1,1");
    m_document->UpdateExposedProperties();
    const uint32_t index = Index("mixed");

    bool changed = false;
    EXPECT_FALSE(m_document->SetExposedPropertyFloat(index, 4.0f, 0, nullptr, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(count->GetValue(0), 1.0f);
    EXPECT_EQ(amount->GetValue(0), 4.0f);
    EXPECT_EQ(node->m_changed, (std::vector<Property*>{count}));

    const float values[4] = {7.0f, 8.0f, 9.0f, 10.0f};
    EXPECT_FALSE(m_document->SetExposedPropertyFloats(index, values, 4, 0, nullptr, &changed));
    EXPECT_EQ(amount->GetValueString(), "7.000000,8.000000,9.000000");
    float read[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(m_document->GetExposedPropertyFloats(index, read, 4));
    EXPECT_EQ(std::vector<float>(read, read + 4), (std::vector<float>{7.0f, 8.0f, 9.0f, 0.0f}));
    EXPECT_FALSE(m_document->GetExposedPropertyFloats(0, read, 4));
    EXPECT_EQ(read[0], 0.0f);
    EXPECT_FALSE(m_document->GetExposedPropertyFloats(index, nullptr, 4));
}

TEST_F(Exposed, LayerFilterSparesResourceProperties)
{
    ExposeNode* first = AddNode(m_first);
    ExposeNode* second = AddNode(m_second);
    PropertyNumber* a = AddFloat(first, "level", "1");
    PropertyNumber* b = AddFloat(second, "level", "1");
    first->m_resourceClasses = second->m_resourceClasses = {kTableClass};
    PropertyResource* ra = AddResourceProperty(first, "media");
    PropertyResource* rb = AddResourceProperty(second, "media");
    AddResource(kTableClass, 5, "a.csv");
    m_document->UpdateExposedProperties();

    EXPECT_TRUE(m_document->SetExposedPropertyFloat(Index("level"), 6.0f, 0, m_second, nullptr));
    EXPECT_EQ(a->GetValue(0), 1.0f);
    EXPECT_EQ(b->GetValue(0), 6.0f);
    EXPECT_TRUE(m_document->SetExposedPropertyString(Index("level"), "2", 0, m_first, nullptr));
    EXPECT_EQ(a->GetValue(0), 2.0f);
    EXPECT_EQ(b->GetValue(0), 6.0f);

    EXPECT_TRUE(m_document->SetExposedPropertyString(Index("media"), "0", 0, m_second, nullptr));
    EXPECT_EQ(ra->GetResourceId(), 5u);
    EXPECT_EQ(rb->GetResourceId(), 5u);
}

TEST_F(Exposed, ResourceIndexesRoundTrip)
{
    ExposeNode* node = AddNode(m_first);
    node->m_resourceClasses = {kTableClass};
    PropertyResource* media = AddResourceProperty(node, "media");
    AddResource(kTableClass, 4, "a.csv");
    AddResource(kImageClass, 5, "skip.png");
    AddResource(kTableClass, 9, "b.csv");
    m_document->UpdateExposedProperties();
    const uint32_t index = Index("media");

    // Nothing held reads as -1.
    EXPECT_EQ(Text("media"), "-1");

    struct Case {
        const char* text;
        uint32_t rank;
        uint32_t id;
    };
    const Case cases[] = {{"0", 0, 4}, {"1", 0, 9}, {"2", 0, 0}, {"-1", 0, 0},
                          {"0", 1, 0}, {"1", 1, 4}, {"2", 1, 9}, {"3", 1, 0}};
    for (const Case& c : cases) {
        Entry("media")->m_sourceRank = 0;
        bool changed = false;
        EXPECT_TRUE(m_document->SetExposedPropertyString(index, c.text, c.rank, nullptr, &changed));
        EXPECT_TRUE(changed);
        EXPECT_EQ(media->GetResourceId(), c.id) << c.text << " at rank " << c.rank;
    }

    // What is read can be set back at rank 0.
    Entry("media")->m_sourceRank = 0;
    media->SetResourceId(9);
    EXPECT_EQ(Text("media"), "1");
    media->SetResourceId(5); // a resource of a class the property does not take
    EXPECT_EQ(Text("media"), "-1");

    EXPECT_TRUE(m_document->SetExposedResourceText(index, "4"));
    EXPECT_EQ(media->GetResourceId(), 4u);
    EXPECT_EQ(Entry("media")->m_lastValueText, "4");
    EXPECT_EQ(media, node->m_changed.back());
}

TEST_F(Exposed, DegreesCrossTheInterface)
{
    ExposeNode* node = AddNode(m_first);
    PropertyNumber* angle = AddFloat(node, "angle");
    node->m_rotations.insert(angle);
    m_document->UpdateExposedProperties();
    const uint32_t index = Index("angle");
    EXPECT_EQ(Entry("angle")->m_degrees, 1);

    EXPECT_TRUE(m_document->SetExposedPropertyFloat(index, 90.0f, 0, nullptr, nullptr));
    EXPECT_FLOAT_EQ(angle->GetValue(0), static_cast<float>(kPi / 2));
    EXPECT_EQ(Entry("angle")->m_lastValueText, "90");
    EXPECT_TRUE(m_document->SetExposedPropertyString(index, "180", 0, nullptr, nullptr));
    EXPECT_FLOAT_EQ(angle->GetValue(0), static_cast<float>(kPi));
    EXPECT_EQ(Text("angle"), "180.00000000");
    float value = 0.0f;
    ASSERT_TRUE(m_document->GetExposedPropertyFloat(index, &value));
    EXPECT_FLOAT_EQ(value, static_cast<float>(kPi));

    // With the switch off the values are taken as they are.
    m_document->GetSettings().SetExposeRotationsAsDegrees(false);
    m_document->UpdateExposedProperties();
    EXPECT_EQ(Entry("angle")->m_degrees, 0);
    EXPECT_TRUE(m_document->SetExposedPropertyFloat(Index("angle"), 2.0f, 0, nullptr, nullptr));
    EXPECT_EQ(angle->GetValue(0), 2.0f);
}

TEST_F(Exposed, StringsSelectorAndReaders)
{
    ExposeNode* node = AddNode(m_first);
    std::string text;
    PropertyString* label = node->AddPropertyString("Values", "label", "hi", &text);
    Expose(label, "label", "label");
    PropertyNumber* wide = AddFloat(node, "wide", "1,2,3,4,5");
    wide->SetDmxOffset(12);
    wide->SetDmx16(1);
    wide->SetReadable(true);
    m_document->UpdateExposedProperties();

    bool changed = false;
    EXPECT_TRUE(m_document->SetExposedPropertyString(Index("label"), "hello", 0, nullptr, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(Text("label"), "hello");
    EXPECT_EQ(m_document->GetExposedPropertyKind(Index("label")), kPropertyString);
    float value = 1.0f;
    EXPECT_FALSE(m_document->GetExposedPropertyFloat(Index("label"), &value));
    EXPECT_EQ(value, 0.0f);
    // More than four channels read as the plain value text.
    EXPECT_EQ(Text("wide"), "1.000000,2.000000,3.000000,4.000000,5.000000");

    EXPECT_TRUE(m_document->SetExposedPropertyString(0, "1", 0, nullptr, nullptr));
    EXPECT_EQ(static_cast<Document::ExposedLayerProperty*>(m_document->GetExposedProperty(0))->m_selectedLayer, 1);
    char buffer[Document::kExposedStringSize];
    ASSERT_TRUE(m_document->GetExposedPropertyString(0, buffer));
    EXPECT_STREQ(buffer, "1");
    EXPECT_FALSE(m_document->GetExposedPropertyString(99, buffer));
    EXPECT_FALSE(m_document->SetExposedPropertyString(99, "1", 0, nullptr, nullptr));

    int32_t offset = 0;
    EXPECT_TRUE(m_document->GetExposedPropertyDmxOffset(Index("wide"), &offset));
    EXPECT_EQ(offset, 12);
    EXPECT_TRUE(m_document->IsExposedPropertyDmx16(Index("wide")));
    EXPECT_TRUE(m_document->IsExposedPropertyReadable(Index("wide")));
    EXPECT_FALSE(m_document->IsExposedPropertyReadable(Index("label")));
    EXPECT_FALSE(m_document->GetExposedPropertyDmxOffset(0, &offset));
    EXPECT_FALSE(m_document->IsExposedPropertyDmx16(0));
}

TEST_F(Exposed, LookupByIdAndLetterCase)
{
    AddFloat(AddNode(m_first), "Level");
    m_document->UpdateExposedProperties();
    EXPECT_EQ(m_document->FindExposedProperty("LAYERLAYERLAYER"), m_document->GetExposedProperty(0));
    EXPECT_EQ(m_document->FindExposedProperty("level"), m_document->GetExposedProperty(1));
    EXPECT_EQ(m_document->FindExposedProperty("missing"), nullptr);
    EXPECT_EQ(m_document->FindExposedPropertyIndex("LAYERLAYERLAYER"), Document::kExposedPropertyNotFound);
    EXPECT_EQ(m_document->FindExposedPropertyIndex("layerlayerlayer"), 0u);
    EXPECT_EQ(m_document->FindExposedPropertyIndex("level"), Document::kExposedPropertyNotFound);
    EXPECT_EQ(m_document->FindExposedPropertyIndex("Level"), 1u);
}

TEST_F(Exposed, ScriptAccess)
{
    ExposeNode* first = AddNode(m_first);
    ExposeNode* second = AddNode(m_second);
    PropertyNumber* a = AddFloat(first, "level", "1.5,2");
    PropertyNumber* b = AddInt(second, "level", "3");
    std::string text;
    PropertyString* label = first->AddPropertyString("Values", "label", "hi", &text);
    Expose(label, "label", "label");
    first->m_resourceClasses = {kTableClass};
    PropertyResource* media = AddResourceProperty(first, "media");
    AddResource(kTableClass, 6, "a.csv");
    media->SetResourceId(6);
    m_document->UpdateExposedProperties();

    ExposedValue value = m_document->GetExposedPropertyValue("LEVEL");
    EXPECT_FALSE(value.m_isText);
    EXPECT_EQ(value.m_number, 1.5);
    value = m_document->GetExposedPropertyValue("label");
    EXPECT_TRUE(value.m_isText);
    EXPECT_EQ(value.m_text, "hi");
    for (const char* id : {"media", "layerlayerlayer", "missing"}) {
        value = m_document->GetExposedPropertyValue(id);
        EXPECT_FALSE(value.m_isText) << id;
        EXPECT_EQ(value.m_number, 0.0) << id;
    }

    // Numbers go into channel 0 of every bound number property, whatever its layer.
    value = m_document->SetExposedPropertyValue("level", ExposedValue::Number(7.25));
    EXPECT_FALSE(value.m_isText);
    EXPECT_EQ(value.m_number, 0.0);
    EXPECT_EQ(a->GetValue(0), 7.25f);
    EXPECT_EQ(a->GetValue(1), 2.0f);
    EXPECT_EQ(b->GetValue(0), 7.25f);
    EXPECT_EQ(first->m_changed, (std::vector<Property*>{a}));
    EXPECT_EQ(second->m_changed, (std::vector<Property*>{b}));
    m_document->SetExposedPropertyValue("level", ExposedValue::Text(" 4 "));
    EXPECT_EQ(a->GetValue(0), 4.0f);

    // Texts go to string properties; numbers are written as scripts write them.
    m_document->SetExposedPropertyValue("label", ExposedValue::Number(2.5));
    EXPECT_EQ(text, "2.5");
    m_document->SetExposedPropertyValue("label", ExposedValue::Number(3));
    EXPECT_EQ(text, "3");
    m_document->SetExposedPropertyValue("label", ExposedValue::Text("words"));
    EXPECT_EQ(text, "words");
    // Resource properties are left alone.
    m_document->SetExposedPropertyValue("media", ExposedValue::Number(0));
    EXPECT_EQ(media->GetResourceId(), 6u);
}

TEST(ExposedValue, Conversions)
{
    struct NumberCase {
        const char* text;
        double number;
    };
    for (const NumberCase& c : std::vector<NumberCase>{{"", 0.0}, {"  ", 0.0}, {"12", 12.0}, {" -0.5\t", -0.5},
                                                       {"1e3", 1000.0}})
        EXPECT_EQ(ExposedValue::Text(c.text).ToNumber(), c.number) << c.text;
    EXPECT_TRUE(std::isnan(ExposedValue::Text("12abc").ToNumber()));

    struct TextCase {
        double number;
        const char* text;
    };
    for (const TextCase& c : std::vector<TextCase>{{0.0, "0"},
                                                   {2.0, "2"},
                                                   {-0.25, "-0.25"},
                                                   {0.1, "0.1"},
                                                   {1e21, "1e+21"},
                                                   {1.5e-7, "1.5e-7"},
                                                   {0.000001, "0.000001"},
                                                   {123456789012.0, "123456789012"}})
        EXPECT_EQ(ExposedValue::Number(c.number).ToText(), c.text) << c.number;
    EXPECT_EQ(ExposedValue::Number(std::nan("")).ToText(), "NaN");
    EXPECT_EQ(ExposedValue::Number(-HUGE_VAL).ToText(), "-Infinity");
}

// ---- from a project text ------------------------------------------------------------------------------------

// A node of a type still made by the stand-in node, which keeps the stored properties.
std::string NullEffect(const std::string& guid, const std::string& uniqueId, const std::string& value)
{
    return "\t\t\t<Effect classId=\"960B2100-3FF2-417F-B0C4-F2AE197D9AE2\" name=\"N\" guid=\"" + guid +
           "\">\n\t<PropertyManager>\n\t\t<GRP name=\"Transform\">\n"
           "\t\t\t<PRP name=\"Scale\" propertyType=\"1\" value=\"" +
           value +
           "\">\n"
           "\t\t\t\t\t<ExposedParameterSettings isExported=\"1\" name=\"Size\" groupName=\"Shared\" uniqueId=\"" +
           uniqueId +
           "\" artnetLocation=\"-1\" sortKey=\"0\" isReadable=\"1\" dmxOffset=\"-1\" dmx16=\"0\" />\n"
           "\t\t\t</PRP>\n\t\t</GRP>\n\t</PropertyManager>\n\t\t\t</Effect>\n";
}

TEST(ExposedProject, TwoLayerProjectMergesSharedIds)
{
    PlayerFactories factories;
    const std::string text =
        CrLf("<Orvane version=\"1\" timeBase=\"100\">\n\t<Scene name=\"S\" id=\"1\">\n"
             "\t\t<Layer name=\"One\" guid=\"layer-one\">\n" +
             NullEffect("n1", "size-id", "2") +
             "\t\t</Layer>\n"
             "\t\t<Layer name=\"Two\" guid=\"layer-two\">\n" +
             NullEffect("n2", "size-id", "3") + "\t\t</Layer>\n\t</Scene>\n</Orvane>\n");
    Document document;
    ASSERT_TRUE(document.Initialise());
    LoadContext context;
    ASSERT_TRUE(LoadDocumentXml(&context, &document, text.data(), text.size(), DocXmlInterface::kModeFull));

    // The load rebuilt the list.
    ASSERT_EQ(document.GetNumExposedProperties(), 2u);
    EXPECT_EQ(document.GetExposedProperty(0)->m_id, "layerlayerlayer");
    const auto* entry = static_cast<const Document::ExposedProperty*>(document.GetExposedProperty(1));
    EXPECT_EQ(entry->m_id, "size-id");
    EXPECT_EQ(entry->m_name, "Size");
    EXPECT_EQ(entry->m_groupName, "Shared");
    ASSERT_EQ(entry->m_bindings.size(), 2u);
    ASSERT_EQ(entry->m_layers.size(), 2u);
    EXPECT_EQ(entry->m_layers[0]->GetName(), "One");
    EXPECT_EQ(entry->m_layers[1]->GetName(), "Two");
    EXPECT_TRUE(document.IsExposedPropertyReadable(1));
    float range[2] = {};
    ASSERT_TRUE(document.GetExposedPropertyRange(0, &range[0], &range[1]));
    EXPECT_EQ(range[1], 2.0f);

    float value = 0.0f;
    ASSERT_TRUE(document.GetExposedPropertyFloat(1, &value));
    EXPECT_EQ(value, 3.0f); // the last binding wins
    EXPECT_TRUE(document.SetExposedPropertyFloat(1, 5.0f, 0, nullptr, nullptr));
    EXPECT_EQ(entry->m_bindings[0].m_property->GetValueString(), "5.000000");
    EXPECT_EQ(entry->m_bindings[1].m_property->GetValueString(), "5.000000");
}

} // namespace
} // namespace Orvane::FXBase::Testing

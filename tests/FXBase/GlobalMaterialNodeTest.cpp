// The global material node gathering the material sub-groups of its layer's nodes into
// shared groups by material name, pushing and propagating edits, and keeping the
// editor's expanded state across selections.
#include "FXBaseTestUtil.h"
#include "StepTestUtil.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Effect/GlobalMaterialNode.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace Orvane::FXBase::GlobalMaterialTests {

using Testing::CurrentDocument;
using Testing::RecordingNode;
using Testing::Ref;

// The manager's top-level group of that name, made and appended when missing.
PropertyGroup* TopGroup(PropertyManager& manager, const std::string& name)
{
    if (PropertyGroup* group = manager.FindGroup(name))
        return group;
    auto* group = new PropertyGroup(name);
    manager.AddGroup(group);
    group->Release();
    return group;
}

// A node bearing materials the way object and scene nodes do: one sub-group per material
// under a top-level group ("Materials" or "Shared Materials").
class MaterialHolder : public RecordingNode {
public:
    // A standard material set whose "Colour" starts with the red channel given.
    PropertyGroup* AddMaterial(const std::string& parentName, const std::string& name, float red = 1.0f)
    {
        auto set = std::make_unique<MaterialPropertyGroup>();
        PropertyGroup* parent = TopGroup(*this, parentName);
        set->AddProperties(this, name, parent);
        PropertyGroup* group = set->GetGroup();
        static_cast<PropertyNumber*>(group->FindProperty("Colour"))->SetChannelValue(0, red);
        m_sets.push_back(std::move(set));
        return group;
    }
    // A material sub-group with one "Roughness" property and no "Colour".
    PropertyGroup* AddPlainMaterial(const std::string& parentName, const std::string& name)
    {
        PropertyGroup* parent = TopGroup(*this, parentName);
        Ref<PropertyGroup> group(new PropertyGroup(name));
        group->AddPropertyFloat("Roughness", "0.25", &m_members.emplace_back());
        parent->AddGroup(group.get());
        return group.get();
    }

protected:
    ~MaterialHolder() override = default;

private:
    std::vector<std::unique_ptr<MaterialPropertyGroup>> m_sets;
    std::deque<float> m_members;
};

float Red(const PropertyGroup* group)
{
    return static_cast<const PropertyNumber*>(group->FindProperty("Colour"))->GetValue(0);
}

std::vector<std::string> GroupNames(const PropertyManager& manager)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < manager.GetNumGroups(); ++i)
        names.push_back(manager.GetGroup(i)->GetName());
    return names;
}

class GlobalMaterialTest : public ::testing::Test {
protected:
    GlobalMaterialTest()
    {
        m_layer = Testing::AddLayer(m_scene.get(), "layer");
        m_document->AddScene(m_scene.get());
        m_layer->AddNode(m_global.get());
    }
    ~GlobalMaterialTest() override { m_document->RemoveScene(m_scene.get()); }

    // A material holder appended to the layer, or under the parent node when given.
    MaterialHolder* AddHolder(Node* parent = nullptr)
    {
        auto* node = new MaterialHolder();
        if (parent)
            parent->AddSubNode(node);
        else
            m_layer->AddNode(node);
        node->Release();
        return node;
    }
    void Select(Node* node)
    {
        SelectionChangedEvent event;
        event.SetEffect(node);
        m_global->OnEvent(&event);
    }

    CurrentDocument m_document;
    Ref<Scene> m_scene{new Scene()};
    Layer* m_layer = nullptr;
    Ref<GlobalMaterialNode> m_global{new GlobalMaterialNode()};
};

TEST_F(GlobalMaterialTest, MergesSameNamedMaterialsInLayerOrderAndPushesTheFirstValues)
{
    MaterialHolder* first = AddHolder();
    MaterialHolder* second = AddHolder(first); // a sub-node: gathered right after its parent
    MaterialHolder* scene = AddHolder();
    PropertyGroup* a = first->AddMaterial("Materials", "Metal", 0.9f);
    PropertyGroup* b = second->AddMaterial("Materials", "Metal", 0.2f);
    PropertyGroup* c = scene->AddMaterial("Shared Materials", "Scene.Metal", 0.3f);

    EXPECT_EQ(m_global->GetName(), "Global Material Node");
    EXPECT_STREQ(m_global->GetTypeName(), "Global Material Node");
    EXPECT_EQ(m_global->GetEngineNode(), nullptr);

    Select(m_global.get());
    ASSERT_EQ(GroupNames(*m_global.get()), std::vector<std::string>{"Metal"});
    const auto& entries = m_global->GetSharedMaterials();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].m_sourceGroups, (std::vector<PropertyGroup*>{a, b, c}));
    EXPECT_EQ(entries[0].m_sourceNodes, (std::vector<Node*>{first, second, scene}));
    EXPECT_FLOAT_EQ(Red(m_global->GetGroup(0)), 0.9f);
    for (PropertyGroup* source : {a, b, c})
        EXPECT_FLOAT_EQ(Red(source), 0.9f);
    // Each source node was told about its properties being set.
    for (MaterialHolder* node : {first, second, scene}) {
        EXPECT_EQ(node->m_changed.size(), m_global->GetGroup(0)->GetNumProperties());
        EXPECT_EQ(node->m_changed[0]->GetParentGroup()->GetManager(), node);
    }
}

TEST_F(GlobalMaterialTest, SortsGroupsWithoutCaseAndTakesMaterialsBeforeSharedMaterials)
{
    MaterialHolder* objects = AddHolder();
    objects->AddMaterial("Materials", "beta");
    objects->AddMaterial("Materials", "Alpha");
    objects->AddMaterial("Materials", "Gamma");
    MaterialHolder* both = AddHolder();
    both->AddMaterial("Materials", "x.alpha2");
    both->AddMaterial("Shared Materials", "Ignored");
    // An empty "Materials" group makes the node contribute nothing, even with shared ones.
    MaterialHolder* empty = AddHolder();
    TopGroup(*empty, "Materials");
    empty->AddMaterial("Shared Materials", "AlsoIgnored");
    AddHolder()->AddMaterial("Other", "NotAMaterial");

    Select(m_global.get());
    EXPECT_EQ(GroupNames(*m_global.get()), (std::vector<std::string>{"Alpha", "alpha2", "beta", "Gamma"}));
}

TEST_F(GlobalMaterialTest, DeselectionDropsGroupsAndReselectionRestoresTheExpandedState)
{
    MaterialHolder* holder = AddHolder();
    holder->AddMaterial("Materials", "Metal");
    TopGroup(*m_global.get(), "Restored From File");

    Select(m_global.get());
    ASSERT_EQ(GroupNames(*m_global.get()), std::vector<std::string>{"Metal"});
    EXPECT_FALSE(m_global->GetGroup(0)->IsExpanded()); // a new name starts collapsed
    m_global->GetGroup(0)->SetExpanded(true);

    Select(holder);
    EXPECT_EQ(m_global->GetNumGroups(), 0u);
    ASSERT_EQ(m_global->GetSharedMaterials().size(), 1u);
    EXPECT_EQ(m_global->GetSharedMaterials()[0].m_group, nullptr);
    EXPECT_TRUE(m_global->GetSharedMaterials()[0].m_sourceGroups.empty());
    EXPECT_TRUE(m_global->GetSharedMaterials()[0].m_sourceNodes.empty());

    holder->AddMaterial("Materials", "Gold");
    Select(m_global.get());
    ASSERT_EQ(GroupNames(*m_global.get()), (std::vector<std::string>{"Gold", "Metal"}));
    EXPECT_FALSE(m_global->GetGroup(0)->IsExpanded());
    EXPECT_TRUE(m_global->GetGroup(1)->IsExpanded());

    m_global->GetGroup(1)->SetExpanded(false);
    Select(nullptr);
    Select(m_global.get());
    EXPECT_FALSE(m_global->FindGroup("Metal")->IsExpanded());
    EXPECT_EQ(m_global->GetSharedMaterials().size(), 2u);
}

TEST_F(GlobalMaterialTest, EditPropagatesToSourcesThatHaveThePropertyAndReportsEachTwice)
{
    MaterialHolder* first = AddHolder();
    MaterialHolder* plain = AddHolder();
    MaterialHolder* scene = AddHolder();
    PropertyGroup* a = first->AddMaterial("Materials", "Metal", 0.1f);
    PropertyGroup* b = plain->AddPlainMaterial("Materials", "Metal");
    PropertyGroup* c = scene->AddMaterial("Shared Materials", "Scene.Metal", 0.2f);
    Select(m_global.get());
    for (MaterialHolder* node : {first, plain, scene}) {
        node->m_changed.clear();
        node->m_layerChanges.clear();
    }

    auto* colour = static_cast<PropertyNumber*>(m_global->FindProperty("Metal", "Colour"));
    ASSERT_NE(colour, nullptr);
    colour->SetChannelValue(0, 0.75f);
    m_global->OnPropertyChanged(colour);

    EXPECT_FLOAT_EQ(Red(a), 0.75f);
    EXPECT_FLOAT_EQ(Red(c), 0.75f);
    EXPECT_EQ(b->FindProperty("Colour"), nullptr);
    EXPECT_EQ(first->m_changed, std::vector<Property*>{a->FindProperty("Colour")});
    EXPECT_TRUE(plain->m_changed.empty());
    EXPECT_EQ(scene->m_changed, std::vector<Property*>{c->FindProperty("Colour")});

    // Every node of the document hears every event: two per source that took the edit.
    ASSERT_EQ(plain->m_layerChanges.size(), 4u);
    const auto& events = plain->m_layerChanges;
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].m_layer, m_layer);
        EXPECT_EQ(events[i].m_node, i < 2 ? static_cast<Node*>(first) : static_cast<Node*>(scene));
        EXPECT_EQ(events[i].m_property, (i < 2 ? a : c)->FindProperty("Colour"));
    }

    // A property of no shared group changes nothing elsewhere.
    m_global->OnPropertyChanged(nullptr);
    EXPECT_EQ(plain->m_layerChanges.size(), 4u);
}

TEST_F(GlobalMaterialTest, WithoutLayerGathersNothing)
{
    Ref<GlobalMaterialNode> loose(new GlobalMaterialNode());
    AddHolder()->AddMaterial("Materials", "Metal");
    SelectionChangedEvent event;
    event.SetEffect(loose.get());
    loose->OnEvent(&event);
    EXPECT_EQ(loose->GetNumGroups(), 0u);
    EXPECT_TRUE(loose->GetSharedMaterials().empty());
}

TEST_F(GlobalMaterialTest, CopyToClonesOnlyTheGroupsTheTargetLacks)
{
    MaterialHolder* holder = AddHolder();
    holder->AddMaterial("Materials", "Metal");
    holder->AddMaterial("Materials", "Alpha");
    Select(m_global.get());

    Ref<GlobalMaterialNode> target(new GlobalMaterialNode());
    PropertyGroup* own = TopGroup(*target.get(), "Metal");
    ASSERT_TRUE(m_global->CopyTo(target.get(), true, false, nullptr, false));
    EXPECT_EQ(GroupNames(*target.get()), (std::vector<std::string>{"Metal", "Alpha"}));
    EXPECT_EQ(target->FindGroup("Metal"), own);
    EXPECT_EQ(target->FindGroup("Alpha")->GetNumProperties(), m_global->FindGroup("Alpha")->GetNumProperties());
    EXPECT_NE(target->FindGroup("Alpha"), m_global->FindGroup("Alpha"));
}

TEST(GlobalMaterialInfo, AnswersWidgetsOptionsAndRanges)
{
    Ref<GlobalMaterialNode> node(new GlobalMaterialNode());
    float member = 0.0f;
    auto ask = [&](int32_t kind, const char* name, PropertyInfoRequest& request) {
        PropertyNumber* property = node->AddPropertyFloat("G", name, "0", &member);
        request.m_infoType = kind;
        request.m_property = property;
        return node->GetPropertyInfo(request);
    };
    struct WidgetCase {
        const char* name;
        int32_t widget;
        std::vector<std::string> options;
    };
    const std::vector<std::string> yesNo{"No", "Yes"};
    const WidgetCase cases[] = {
        {"Casts Shadows", kWidgetCheckBox, yesNo},
        {"Reload Materials From LWO", kWidgetCheckBox, yesNo},
        {"Refraction Enabled", kWidgetCheckBox, yesNo},
        {"Normal Map Mode", kWidgetDropDown,
         {"Disabled", "Normal Mapping", "Parallax Mapping", "Parallax Occlusion Mapping"}},
        {"Alpha Mode", kWidgetDropDown, {"Opaque", "Alpha To Coverage", "Alpha Blended"}},
        {"Colour", kWidgetColourPicker, {}},
    };
    for (const WidgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyInfoRequest widget;
        EXPECT_TRUE(ask(kInfoWidget, c.name, widget));
        EXPECT_EQ(widget.m_widget, c.widget);
        PropertyInfoRequest options;
        ask(kInfoOptions, c.name, options);
        ASSERT_EQ(options.m_options.GetCount(), c.options.size());
        for (uint32_t i = 0; i < options.m_options.GetCount(); ++i) {
            EXPECT_EQ(options.m_options.Get(i).m_value, static_cast<int32_t>(i));
            EXPECT_EQ(options.m_options.Get(i).m_label, c.options[i]);
        }
    }
    PropertyInfoRequest dissolve;
    EXPECT_TRUE(ask(kInfoRange, "Object Dissolve", dissolve));
    EXPECT_EQ(dissolve.m_rangeMin, 0.0f);
    EXPECT_EQ(dissolve.m_rangeMax, 1.0f);
    PropertyInfoRequest distance;
    EXPECT_TRUE(ask(kInfoRange, "Subdivision Distance", distance));
    EXPECT_EQ(distance.m_rangeMax, 1000.0f);
    // Names are exact: another letter case is not a check box.
    PropertyInfoRequest other;
    ask(kInfoWidget, "lit", other);
    EXPECT_NE(other.m_widget, kWidgetCheckBox);
}

} // namespace Orvane::FXBase::GlobalMaterialTests

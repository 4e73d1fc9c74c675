// Property managers and groups: declaration order, finding, aliases, evaluation order,
// indexed access, reference rules and the node-copy family.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyString.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::RecordingNode;
using Testing::Ref;

// A property that records the order in which properties are evaluated.
class OrderProperty : public Property {
public:
    OrderProperty(const std::string& name, std::vector<std::string>* log) : m_log(log) { SetName(name); }
    int32_t GetPropertyType() const override { return kPropertyNumber + 100; }
    uint32_t GetNumChannels() const override { return 1; }
    void Evaluate(float, bool) override { m_log->push_back(m_name); }
    std::string GetValueString() const override { return m_name; }
    void SetValueString(const std::string&) override {}
    void* GetBoundMember() const override { return nullptr; }

private:
    std::vector<std::string>* m_log;
};

TEST(PropertyManager, GroupsKeepTheOrderOfFirstDeclaration)
{
    PropertyManager manager;
    float a = 0, b = 0, c = 0;
    manager.AddPropertyFloat("Transform", "X", "0", &a);
    manager.AddPropertyFloat("Attributes", "Opacity", "1", &b);
    manager.AddPropertyFloat("Transform", "Y", "0", &c);

    ASSERT_EQ(manager.GetNumGroups(), 2u);
    EXPECT_EQ(manager.GetGroup(0)->GetName(), "Transform");
    EXPECT_EQ(manager.GetGroup(1)->GetName(), "Attributes");
    EXPECT_EQ(manager.GetGroup(0)->GetNumProperties(), 2u);
    // The list holds the only reference to a declared group.
    EXPECT_EQ(manager.GetGroup(0)->GetRefCount(), 1u);
    EXPECT_EQ(manager.GetGroup(0)->GetManager(), &manager);
}

TEST(PropertyManager, FindingIsExactSortingIgnoresCase)
{
    PropertyManager manager;
    int32_t v = 0;
    manager.AddPropertyInt("Zeta", "Z", "0", &v);
    manager.AddPropertyInt("Attributes", "Speed", "0", &v);
    manager.AddPropertyInt("attributes", "Other", "0", &v);
    manager.AddPropertyInt("Attributes", "Sub", "Inner", "1", &v);

    EXPECT_EQ(manager.GetNumGroups(), 3u);
    EXPECT_EQ(manager.FindGroup("attributes")->FindProperty("Other")->GetName(), "Other");
    EXPECT_EQ(manager.FindGroup("Attributes")->FindProperty("Other"), nullptr);
    EXPECT_EQ(manager.FindGroup("ATTRIBUTES"), nullptr);
    EXPECT_NE(manager.FindProperty("Attributes", "Speed"), nullptr);
    // Only the top-level group itself is searched.
    EXPECT_EQ(manager.FindProperty("Attributes", "Inner"), nullptr);
    EXPECT_NE(manager.FindGroup("Attributes")->FindGroup("Sub")->FindProperty("Inner"), nullptr);

    manager.SortGroups();
    ASSERT_EQ(manager.GetNumGroups(), 3u);
    // "attributes" and "Attributes" compare equal: either may come first, Zeta is last.
    EXPECT_EQ(Core::StrICmp(manager.GetGroup(0)->GetName(), "attributes"), 0);
    EXPECT_EQ(Core::StrICmp(manager.GetGroup(1)->GetName(), "attributes"), 0);
    EXPECT_EQ(manager.GetGroup(2)->GetName(), "Zeta");
}

TEST(PropertyManager, AliasesAreAddedOnce)
{
    PropertyManager manager;
    float speed = 0;
    manager.AddPropertyFloat("Attributes", "Speed", "1", &speed);
    manager.AddPropertyAlias("Attributes", "Speed", "Rate");
    manager.AddPropertyAlias("Attributes", "Speed", "Rate");
    manager.AddPropertyAlias("Missing", "Speed", "Tempo");
    manager.AddPropertyAlias("Attributes", "Missing", "Tempo");
    manager.AddPropertyAlias(nullptr, "Tempo");
    manager.AddGroupAlias("Attributes", "Settings");
    manager.AddGroupAlias("Attributes", "Settings");

    PropertyGroup* group = manager.FindGroup("Attributes");
    Property* found = group->FindPropertyByAlias("Rate");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), "Speed");
    EXPECT_EQ(found->GetAliases().size(), 1u);
    EXPECT_EQ(group->FindPropertyByAlias("Tempo"), nullptr);
    EXPECT_EQ(manager.FindGroupByAlias("Settings"), group);
    EXPECT_EQ(group->GetAliases().size(), 1u);
}

TEST(PropertyManager, EvaluatesAndCollectsGroupByGroup)
{
    std::vector<std::string> log;
    PropertyManager manager;
    auto* groupA = new PropertyGroup("A");
    auto* subA1 = new PropertyGroup("A1");
    auto* groupB = new PropertyGroup("B");
    manager.AddGroup(groupA);
    manager.AddGroup(groupB);
    groupA->AddGroup(subA1);
    subA1->AddProperty(new OrderProperty("a3", &log));
    groupA->AddProperty(new OrderProperty("a1", &log));
    groupA->AddProperty(new OrderProperty("a2", &log));
    groupB->AddProperty(new OrderProperty("b1", &log));
    groupA->Release();
    subA1->Release();
    groupB->Release();

    // A sub-group added before its parent joined the manager knows the manager now.
    EXPECT_EQ(subA1->GetManager(), &manager);
    EXPECT_EQ(subA1->GetParentGroup(), groupA);

    manager.EvaluateProperties(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "a3", "b1"}));

    std::vector<Property*> list;
    manager.CollectProperties(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2]->GetName(), "a3");
    EXPECT_EQ(list[3]->GetName(), "b1");
}

TEST(PropertyManager, IndexedAccessOutOfRangeReportsAndGivesNull)
{
    PropertyManager manager;
    float v = 0;
    manager.AddPropertyFloat("G", "P", "0", &v);
    PropertyGroup* group = manager.GetGroup(0);

    Orvane::Test::LogCapture cap;
    EXPECT_EQ(group->GetProperty(1), nullptr);
    EXPECT_EQ(group->GetGroup(0), nullptr);
    EXPECT_EQ(manager.GetGroup(1), nullptr);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "index out of bounds");
    EXPECT_EQ(records[0].expression, "index < GetNumProperties()");
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "Property\\PropertyGroup");
    EXPECT_EQ(records[1].expression, "index < GetNumGroups()");
    EXPECT_EQ(records[1].line, 122);
    EXPECT_EQ(records[2].expression, "index < GetNumGroups()");
    EXPECT_EQ(records[2].file, "Property\\PropertyManager");
}

TEST(PropertyManager, NullGroupsAndPropertiesAreRefused)
{
    PropertyManager manager;
    Ref<PropertyGroup> group(new PropertyGroup("G"));
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(manager.AddGroup(nullptr));
    EXPECT_FALSE(group->AddGroup(nullptr));
    EXPECT_FALSE(group->AddProperty(nullptr));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "invalid group");
    EXPECT_EQ(records[0].expression, "group != 0");
    EXPECT_EQ(records[2].text, "invalid property");
    EXPECT_EQ(records[2].expression, "property != 0");
}

TEST(PropertyGroup, ReferenceRulesOfAddDetachRemove)
{
    Ref<PropertyGroup> group(new PropertyGroup("G"));
    auto* property = new PropertyString();
    property->Create("Text", "a", nullptr);
    group->AddProperty(property); // adopts the creator's reference
    EXPECT_EQ(property->GetRefCount(), 1u);
    EXPECT_EQ(property->GetParentGroup(), group.get());

    Ref<PropertyString> outsider(new PropertyString());
    EXPECT_FALSE(group->RemoveProperty(outsider.get()));
    EXPECT_EQ(outsider->GetRefCount(), 1u);

    EXPECT_TRUE(group->DetachProperty(property));
    EXPECT_EQ(property->GetParentGroup(), nullptr);
    EXPECT_EQ(property->GetRefCount(), 1u);
    group->AddProperty(property);
    property->AddRef();
    EXPECT_TRUE(group->RemoveProperty(property));
    EXPECT_EQ(property->GetRefCount(), 1u);
    property->Release();

    // A sub-group taken out of a manager by detaching survives with its manager cleared.
    PropertyManager manager;
    auto* top = new PropertyGroup("Top");
    auto* sub = new PropertyGroup("Sub");
    top->AddGroup(sub);
    manager.AddGroup(top);
    EXPECT_EQ(top->GetRefCount(), 2u);
    EXPECT_EQ(sub->GetManager(), &manager);
    EXPECT_TRUE(manager.DetachGroup(top));
    EXPECT_EQ(top->GetRefCount(), 2u);
    EXPECT_EQ(sub->GetManager(), nullptr);
    EXPECT_FALSE(manager.RemoveGroup(top));
    top->Release();
    sub->Release();
    top->Release();
}

TEST(PropertyGroup, CloneHasNoSubGroups)
{
    Ref<PropertyGroup> group(new PropertyGroup("G"));
    float v = 0;
    group->AddPropertyFloat("Opacity", "0.25", &v);
    group->AddDivider("Advanced");
    auto* sub = new PropertyGroup("Sub");
    group->AddGroup(sub);
    sub->Release();
    group->AddAlias("Old");

    Ref<PropertyGroup> clone(group->Clone());
    EXPECT_EQ(clone->GetName(), "G");
    EXPECT_EQ(clone->GetNumGroups(), 0u);
    EXPECT_TRUE(clone->GetAliases().empty());
    ASSERT_EQ(clone->GetNumProperties(), 2u);
    EXPECT_EQ(clone->GetProperty(0)->GetValueString(), "0.250000");
    EXPECT_EQ(clone->GetProperty(0)->GetBoundMember(), nullptr);
    EXPECT_EQ(clone->GetProperty(1)->GetValueString(), "Advanced");
}

TEST(PropertyGroup, ManagerBaseAnswersOnlyTheWidgetQuestion)
{
    PropertyManager manager;
    float v = 0;
    PropertyNumber* number = manager.AddPropertyFloat("G", "P", "0", &v);
    PropertyInfoRequest animatable(kInfoAnimatable, number);
    EXPECT_FALSE(manager.GetPropertyInfo(animatable));
    EXPECT_FALSE(animatable.m_animatable);
    PropertyInfoRequest widget(kInfoWidget, number);
    EXPECT_TRUE(manager.GetPropertyInfo(widget));
    EXPECT_EQ(widget.m_widget, kWidgetNumber);
    PropertyInfoRequest noProperty(kInfoWidget, nullptr);
    EXPECT_FALSE(manager.GetPropertyInfo(noProperty));
}

TEST(PropertyGroup, CopyToNodeCreatesAMissingGroupEmpty)
{
    Ref<RecordingNode> source(new RecordingNode());
    Ref<RecordingNode> target(new RecordingNode());
    float s = 0.75f, t = 0.0f;
    source->AddPropertyFloat("Attributes", "Opacity", "0.75", &s);
    target->AddPropertyFloat("Other", "Opacity", "0", &t);

    EXPECT_TRUE(source->FindGroup("Attributes")->CopyToNode(source.get(), target.get(), true, nullptr, true));
    PropertyGroup* created = target->FindGroup("Attributes");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetNumProperties(), 0u);
    EXPECT_EQ(created->GetManager(), target.get());
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(target->m_changed.empty());
}

TEST(PropertyGroup, CopyToNodePairsTargetPropertiesByName)
{
    Ref<RecordingNode> source(new RecordingNode());
    Ref<RecordingNode> target(new RecordingNode());
    float sa = 0, sb = 0, ta = 0, tb = 0, sub = 0, tsub = 0;
    source->AddPropertyFloat("G", "A", "0.25", &sa);
    source->AddPropertyFloat("G", "B", "0.5", &sb);
    source->AddPropertyFloat("G", "S", "X", "0.125", &sub);
    // Target order differs; pairing is by the target's positions, values by name.
    target->AddPropertyFloat("G", "B", "0", &tb);
    target->AddPropertyFloat("G", "A", "0", &ta);
    target->AddPropertyFloat("G", "S", "X", "0", &tsub);
    source->FindGroup("G")->SetExpanded(false);

    struct Listener : PropertyCopyListener {
        int count = 0;
        void OnPropertyCopied(Property*) override { ++count; }
    } listener;
    EXPECT_TRUE(source->FindGroup("G")->CopyToNode(source.get(), target.get(), true, &listener, true));
    EXPECT_EQ(ta, 0.25f);
    EXPECT_EQ(tb, 0.5f);
    EXPECT_EQ(tsub, 0.125f);
    EXPECT_EQ(listener.count, 3);
    EXPECT_EQ(target->m_changed.size(), 3u);
    EXPECT_FALSE(target->FindGroup("G")->IsExpanded());

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(source->FindGroup("G")->CopyToNode(nullptr, target.get(), true, nullptr, true));
    EXPECT_TRUE(cap.Contains("invalid param"));
}

} // namespace
} // namespace Orvane::FXBase

// The property base: tracks and their palette colours, exposure, and the copy and clone
// operations.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"

#include "Core/Math/Keyframe.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Orvane::FXBase {
namespace {

using Testing::AddModifier;
using Testing::CurrentDocument;
using Testing::RecordingNode;
using Testing::Ref;

PropertyNumber* NewFloat(const std::string& name, const std::string& text)
{
    auto* p = new PropertyNumber();
    p->CreateFloat(name, text, nullptr);
    return p;
}

TEST(Property, PaletteColoursCycleEvery36Tracks)
{
    Orvane::Test::LogCapture cap; // no group: "no parent group" warnings
    std::vector<Ref<PropertyNumber>*> keep;
    auto track = [&]() {
        auto* ref = new Ref<PropertyNumber>(NewFloat("P", "0"));
        EXPECT_TRUE((*ref)->CreateKeyframeTrack());
        keep.push_back(ref);
        return (*ref)->GetCurveColour();
    };
    // The palette counter is shared by the program: advance it to its start first.
    const uint32_t* palette = Property::kCurveColours;
    const uint32_t first = track();
    const uint32_t position = static_cast<uint32_t>(std::find(palette, palette + 36, first) - palette);
    ASSERT_LT(position, 36u);
    for (uint32_t i = position + 1; i < 36; ++i)
        track();

    std::vector<uint32_t> colours;
    for (int i = 0; i < 37; ++i)
        colours.push_back(track());
    for (uint32_t i = 0; i < 36; ++i)
        EXPECT_EQ(colours[i], palette[i]);
    EXPECT_EQ(colours[36], 0x0000FFu);
    for (auto* ref : keep)
        delete ref;
    EXPECT_TRUE(cap.Contains("no parent group"));
}

TEST(Property, CreateKeyframeTrack)
{
    // Without channels: false, the track stays.
    Ref<PropertyNumber> empty(new PropertyNumber());
    auto* existing = new Core::Keyframe();
    existing->Create(1, false);
    empty->SetKeyframeTrack(existing);
    EXPECT_FALSE(empty->CreateKeyframeTrack());
    EXPECT_EQ(empty->GetKeyframe(), existing);

    Orvane::Test::LogCapture cap;
    Ref<PropertyNumber> loose(NewFloat("P", "1,2,3"));
    EXPECT_TRUE(loose->CreateKeyframeTrack());
    EXPECT_EQ(loose->GetKeyframe()->GetNumChannels(), 3u);
    EXPECT_FALSE(loose->GetKeyframe()->IsRotation());

    Ref<PropertyGroup> group(new PropertyGroup("G"));
    auto* grouped = NewFloat("Rotation", "0");
    group->AddProperty(grouped);
    EXPECT_TRUE(grouped->CreateKeyframeTrack());
    EXPECT_FALSE(grouped->GetKeyframe()->IsRotation());

    auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "no parent group");
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[1].text, "no parent node");
    EXPECT_EQ(records[1].file, "Property\\Property");

    // A wide property gets a track of its own width.
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += "1,";
    Ref<PropertyNumber> wide(NewFloat("Wide", text));
    EXPECT_TRUE(wide->CreateKeyframeTrack());
    EXPECT_EQ(wide->GetKeyframe()->GetNumChannels(), 64u);
}

TEST(Property, SetExportedFillsEmptyExposureStrings)
{
    Ref<RecordingNode> node(new RecordingNode());
    node->SetName("Sphere");
    node->GenerateGuid();
    float v = 0;
    PropertyNumber* p = node->AddPropertyFloat("Attributes", "Opacity", "1", &v);

    p->SetExported(true);
    EXPECT_TRUE(p->IsExported());
    EXPECT_EQ(p->GetExportedName(), "Opacity");
    EXPECT_EQ(p->GetExportedGroupName(), "Sphere");
    EXPECT_EQ(p->GetUniqueId(), "Opacity::Attributes::" + node->GetGuid());

    node->SetName("Cube");
    p->SetExported(true);
    EXPECT_EQ(p->GetExportedGroupName(), "Sphere");
    p->SetExported(false);
    EXPECT_FALSE(p->IsExported());
    EXPECT_EQ(p->GetUniqueId(), "Opacity::Attributes::" + node->GetGuid());

    Ref<PropertyNumber> loose(NewFloat("Loose", "0"));
    loose->SetExported(true);
    EXPECT_EQ(loose->GetExportedName(), "Loose");
    EXPECT_EQ(loose->GetExportedGroupName(), "");
    EXPECT_EQ(loose->GetUniqueId(), "");

    p->RegenerateUniqueId();
    EXPECT_EQ(p->GetUniqueId().rfind("Opacity::Attributes::", 0), 0u);
    EXPECT_EQ(p->GetUniqueId().size(), std::string("Opacity::Attributes::").size() + 36);
    EXPECT_NE(p->GetUniqueId(), "Opacity::Attributes::" + node->GetGuid());
}

TEST(Property, CopyToCopiesEverythingButGroupAndBinding)
{
    CurrentDocument document;
    float a = 0, b = 0;
    Ref<PropertyNumber> source(new PropertyNumber());
    source->CreateFloat("Position", "1,2,3", &a);
    source->SetExported(true);
    source->SetExportedName("Pos");
    source->SetSortKey(4);
    source->SetLocked(true);
    source->SetUserMinMaxEnabled(true);
    source->SetUserMin(-5.0f);
    source->SetUserMax(5.0f);
    source->SetRangeMin(-50.0f);
    source->AddAlias("Old");
    source->CreateKeyframeTrack();
    source->GetModifiers().AddModifier(new AddModifier());

    Ref<PropertyNumber> target(new PropertyNumber());
    target->CreateFloat("Other", "0", &b);
    auto* oldTrack = new Core::Keyframe();
    oldTrack->Create(1, false);
    target->SetKeyframeTrack(oldTrack);
    oldTrack->AddRef();

    EXPECT_TRUE(source->CopyTo(target.get()));
    EXPECT_EQ(target->GetName(), "Position");
    EXPECT_EQ(target->GetNumChannels(), 3u);
    EXPECT_EQ(target->GetValueString(), "1.000000,2.000000,3.000000");
    EXPECT_EQ(target->GetExportedName(), "Pos");
    EXPECT_EQ(target->GetSortKey(), 4);
    EXPECT_TRUE(target->IsLocked());
    EXPECT_EQ(target->GetUserMin(), -5.0f);
    EXPECT_EQ(target->GetRangeMin(), -50.0f);
    EXPECT_TRUE(target->GetAliases().empty());
    EXPECT_EQ(target->GetBoundMember(), &b);
    EXPECT_EQ(target->GetModifiers().GetNumModifiers(), 1u);
    // Exactly one track: a copy of the source's; the old one was given back.
    ASSERT_NE(target->GetKeyframe(), nullptr);
    EXPECT_NE(target->GetKeyframe(), source->GetKeyframe());
    EXPECT_EQ(target->GetKeyframe()->GetNumChannels(), 3u);
    EXPECT_EQ(oldTrack->GetRefCount(), 1u);
    oldTrack->Release();

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(source->CopyTo(nullptr));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "invalid destination property");
    EXPECT_EQ(records[0].expression, "false");
}

TEST(Property, CloneOfAKeyedFloatOwnsItsTrack)
{
    float member = 0;
    Ref<PropertyGroup> group(new PropertyGroup("G"));
    PropertyNumber* source = group->AddPropertyFloat("Opacity", "0.5", &member);
    source->SetRangeMax(3.0f);
    source->CreateKeyframeTrack();
    source->SetValuesAtTime(0, std::vector<float>{0.5f}.data(), false, Core::kInterpLinear, true);
    Core::KeyframeKey* key = source->GetKeyframe()->NewKey();
    key->SetFrame(10, 100.0);
    key->m_values[0] = 0.75f;
    source->GetKeyframe()->AddKey(key, true);

    Ref<Property> clone(source->Clone());
    ASSERT_EQ(clone->GetPropertyType(), kPropertyNumber);
    auto* number = static_cast<PropertyNumber*>(clone.get());
    EXPECT_FALSE(number->IsInteger());
    EXPECT_EQ(number->GetName(), "Opacity");
    EXPECT_EQ(number->GetValue(0), 0.5f);
    EXPECT_EQ(number->GetRangeMax(), 3.0f);
    EXPECT_EQ(number->GetBoundMember(), nullptr);
    EXPECT_EQ(number->GetParentGroup(), nullptr);
    ASSERT_NE(number->GetKeyframe(), nullptr);
    EXPECT_NE(number->GetKeyframe(), source->GetKeyframe());
    EXPECT_EQ(number->GetKeyframe()->GetNumKeys(), 1u);

    // The source's track goes away; the clone's stays usable.
    source->SetKeyframeTrack(nullptr);
    number->Evaluate(10.0f, true);
    EXPECT_EQ(number->GetKeyframe()->GetRefCount(), 1u);

    Ref<Property> integerClone(group->AddPropertyInt("Count", "4", nullptr)->Clone());
    EXPECT_TRUE(static_cast<PropertyNumber*>(integerClone.get())->IsInteger());
    EXPECT_EQ(integerClone->GetValueString(), "4");
}

// A clone is what creating from the source's value text and copying the source gives: the
// same values, current and default ranges and default text, for values on, near and past
// the range bounds that the text rounds differently.
TEST(Property, CloneMatchesCreationFromTheValueText)
{
    struct Case {
        const char* name;
        bool integer;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"Opacity", false, {0.5f}},
        {"Opacity", false, {1.0f}},
        {"Opacity", false, {0.0f}},
        {"Opacity", false, {1.0000001f}},
        {"Opacity", false, {1.0000006f}},
        {"Opacity", false, {0.9999996f}},
        {"Opacity", false, {-0.0000004f}},
        {"Opacity", false, {-0.00002f}},
        {"Opacity", false, {-2.5f, 1.0f}},
        {"Opacity", false, {3.25e20f}},
        {"Opacity", false, {-1e-9f, 4.0f, 5.0f, 6.0f}},
        {"Position X", false, {10.0000003f}},
        {"Rotation", false, {3.1415927f}},
        {"Colour", false, {1.0f, 0.25f, 0.125f, 1.0f}},
        {"Count", true, {25.7f}},
        {"Count", true, {-3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.values[0]));
        Ref<PropertyNumber> source(new PropertyNumber());
        if (c.integer)
            source->CreateInt(c.name, "1", nullptr);
        else
            source->CreateFloat(c.name, "1", nullptr);
        source->SetNumChannels(static_cast<uint32_t>(c.values.size()));
        for (uint32_t i = 0; i < c.values.size(); ++i)
            source->SetChannelValue(i, c.values[i]);
        source->SetDefaultValueText("0.25");

        Ref<PropertyNumber> expected(new PropertyNumber());
        if (c.integer)
            expected->CreateInt(c.name, source->GetValueString(), nullptr);
        else
            expected->CreateFloat(c.name, source->GetValueString(), nullptr);
        source->CopyTo(expected.get());

        Ref<Property> clone(source->Clone());
        auto* number = static_cast<PropertyNumber*>(clone.get());
        ASSERT_EQ(number->GetNumChannels(), expected->GetNumChannels());
        for (uint32_t i = 0; i < number->GetNumChannels(); ++i)
            EXPECT_EQ(number->GetValue(i), expected->GetValue(i));
        EXPECT_EQ(number->IsInteger(), expected->IsInteger());
        EXPECT_EQ(number->GetRangeMin(), expected->GetRangeMin());
        EXPECT_EQ(number->GetRangeMax(), expected->GetRangeMax());
        EXPECT_EQ(number->GetDefaultRangeMin(), expected->GetDefaultRangeMin());
        EXPECT_EQ(number->GetDefaultRangeMax(), expected->GetDefaultRangeMax());
        EXPECT_EQ(number->GetDefaultValueText(), "0.25");
        EXPECT_EQ(number->GetName(), c.name);
    }
}

TEST(Property, CopyValueTo)
{
    CurrentDocument document;
    Ref<RecordingNode> node(new RecordingNode());
    float member = 0;
    std::string text = "keep";
    PropertyNumber* target = node->AddPropertyFloat("G", "Opacity", "0.5", &member);
    PropertyString* string = node->AddPropertyString("G", "Name", "keep", &text);

    Ref<PropertyNumber> source(NewFloat("Opacity", "-2,7"));
    source->SetDefaultValueText("0");
    source->SetRangeMin(0.0f);
    source->SetRangeMax(1.0f);
    source->GetModifiers().AddModifier(new AddModifier());

    // Different kinds: false, nothing copied.
    EXPECT_FALSE(source->CopyValueTo(node.get(), string, true, nullptr, true));
    EXPECT_EQ(string->GetText(), "keep");
    EXPECT_TRUE(node->m_changed.empty());

    EXPECT_TRUE(source->CopyValueTo(node.get(), target, true, nullptr, false));
    EXPECT_EQ(target->GetNumChannels(), 2u);
    EXPECT_EQ(target->GetDefaultValueText(), "0.5");
    // The values lie outside both ranges: the target's range widens to hold them.
    EXPECT_EQ(target->GetRangeMin(), -2.0f);
    EXPECT_EQ(target->GetRangeMax(), 7.0f);
    EXPECT_EQ(member, -2.0f); // evaluated at time 0 into its member
    ASSERT_EQ(node->m_changed.size(), 1u);
    EXPECT_EQ(node->m_changed[0], target);

    // A second copy appends the modifiers once more.
    EXPECT_TRUE(source->CopyValueTo(node.get(), target, false, nullptr, true));
    EXPECT_EQ(target->GetModifiers().GetNumModifiers(), 2u);
    EXPECT_EQ(target->GetDefaultValueText(), "0");
    EXPECT_EQ(node->m_changed.size(), 1u);

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(source->CopyValueTo(nullptr, target, true, nullptr, true));
    EXPECT_TRUE(cap.Contains("invalid param"));
}

TEST(Property, CopyValueAndRangeToSkipsPushButtons)
{
    CurrentDocument document;
    struct ButtonNode : RecordingNode {
        bool GetPropertyInfo(PropertyInfoRequest& request) override
        {
            if (request.m_infoType == kInfoWidget && request.m_property->GetName() == "Bake Now..") {
                request.m_widget = kWidgetPushButton;
                return true;
            }
            return RecordingNode::GetPropertyInfo(request);
        }
    };
    Ref<ButtonNode> node(new ButtonNode());
    PropertyNumber* button = node->AddPropertyButton("G", "Bake Now..");
    float member = 0;
    PropertyNumber* value = node->AddPropertyFloat("G", "Value", "0", &member);

    Ref<PropertyNumber> source(NewFloat("Value", "4"));
    source->SetRangeMax(10.0f);
    EXPECT_TRUE(source->CopyValueAndRangeTo(node.get(), button, true));
    EXPECT_TRUE(node->m_changed.empty());
    EXPECT_TRUE(source->CopyValueAndRangeTo(node.get(), value, true));
    EXPECT_EQ(node->m_changed.size(), 1u);
    EXPECT_EQ(member, 4.0f);
    EXPECT_EQ(value->GetRangeMax(), 10.0f);
}

TEST(Property, CopyForModifierTellsTheTargetModifier)
{
    CurrentDocument document;
    AddModifier source;
    AddModifier target;
    static_cast<PropertyNumber*>(source.FindProperty("Settings", "Amount"))->SetChannelValue(0, 2.5f);
    source.FindGroup("Settings")->SetExpanded(false);

    EXPECT_TRUE(source.FindGroup("Settings")->CopyToModifier(&source, &target));
    EXPECT_EQ(target.m_amount, 2.5f);
    EXPECT_EQ(target.m_changed.size(), 1u);
    EXPECT_FALSE(target.FindGroup("Settings")->IsExpanded());
}

} // namespace
} // namespace Orvane::FXBase

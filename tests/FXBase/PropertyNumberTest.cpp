// Number properties: creation from default texts, the text forms, evaluation into bound
// members (keyed, static, modified), setting values at a frame, ranges, curves, envelope
// binding and recorded values.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"

#include "Core/Math/Curve.h"
#include "Core/Math/Keyframe.h"
#include "Core/Renderer/Envelope.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Orvane::FXBase {
namespace {

using Testing::AddModifier;
using Testing::CurrentDocument;
using Testing::RecordingNode;
using Testing::Ref;

PropertyNumber* NewNumber(const std::string& name, const std::string& text, bool isInteger)
{
    auto* property = new PropertyNumber();
    property->CreateFromText(name, text, isInteger);
    return property;
}

TEST(PropertyNumber, CreationTable)
{
    struct Case {
        const char* name;
        const char* text;
        bool isInteger;
        uint32_t channels;
        float minimum;
        float maximum;
    };
    const float pi = 3.14159265358979323846f;
    const Case cases[] = {
        {"Opacity", "0.5", false, 1, 0.0f, 1.0f},
        {"Opacity", "1,,2", false, 2, 0.0f, 1.0f},
        {"Count", "3", true, 1, 0.0f, 20.0f},
        {"Count", "-3", true, 1, -4.0f, 4.0f},
        {"Rotation Heading", "0", false, 1, -pi, pi},
        {"Rotation Heading", "-4", false, 1, -5.0f, 5.0f},
        {"Rotation X", "0", false, 1, 0.0f, 1.0f},
        {"position y", "-15", false, 1, -16.0f, 16.0f},
        {"Scale Z", "1", false, 1, 0.0f, 5.0f},
        {"Scale Factor", "1", false, 1, 0.0f, 1.0f},
        {"Opacity", "-0.000001", false, 1, -0.000001f - 1.0f, 1.0f},
        {"Colour", " 0.25, x ,1", false, 3, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.text);
        Ref<PropertyNumber> p(NewNumber(c.name, c.text, c.isInteger));
        EXPECT_EQ(p->GetNumChannels(), c.channels);
        EXPECT_FLOAT_EQ(p->GetRangeMin(), c.minimum);
        EXPECT_FLOAT_EQ(p->GetRangeMax(), c.maximum);
        EXPECT_EQ(p->GetDefaultRangeMin(), p->GetRangeMin());
        EXPECT_EQ(p->GetDefaultValueText(), c.text);
    }
    Ref<PropertyNumber> colour(NewNumber("Colour", " 0.25, x ,1", false));
    EXPECT_EQ(colour->GetValue(0), 0.25f);
    EXPECT_EQ(colour->GetValue(1), 0.0f);
}

TEST(PropertyNumber, CreationFailuresAreReported)
{
    Orvane::Test::LogCapture cap;
    Ref<PropertyNumber> empty(NewNumber("Opacity", "", false));
    EXPECT_EQ(empty->GetNumChannels(), 0u);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Num channels is zero when creating property: Opacity");
    EXPECT_EQ(records[0].expression, "nc > 0");
    EXPECT_EQ(records[0].line, 96);
    EXPECT_EQ(records[0].file, "Property\\PropertyNumber");

    cap.Clear();
    int32_t member = 7;
    Ref<PropertyNumber> p(new PropertyNumber());
    EXPECT_TRUE(p->CreateInt("Count", "2", &member));
    EXPECT_FALSE(p->CreateInt("Other", "5,6", &member));
    EXPECT_FALSE(p->CreateFloat("Other", "5,6", nullptr));
    records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "property allready created");
    EXPECT_EQ(records[0].expression, "m_numChannels == 0");
    EXPECT_EQ(records[0].line, 66);
    EXPECT_EQ(records[1].line, 55);
    EXPECT_EQ(p->GetName(), "Count");
    EXPECT_EQ(p->GetNumChannels(), 1u);
    EXPECT_EQ(p->GetBoundMember(), &member);

    // More than 64 values: reported, the rest dropped.
    cap.Clear();
    std::string text;
    for (int i = 0; i < 70; ++i)
        text += std::to_string(i) + ",";
    Ref<PropertyNumber> wide(NewNumber("Wide", text, false));
    EXPECT_EQ(wide->GetNumChannels(), 64u);
    EXPECT_EQ(wide->GetValue(63), 63.0f);
    records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].expression, "nc < sizeof(c) / sizeof(c[0])");
    EXPECT_EQ(records[0].line, 91);
}

TEST(PropertyNumber, TextForms)
{
    Ref<PropertyNumber> p(NewNumber("Position", "1,2,3", false));
    p->SetValueString("1,2");
    EXPECT_EQ(p->GetNumChannels(), 2u);
    EXPECT_EQ(p->GetValueString(), "1.000000,2.000000");

    Ref<PropertyNumber> q(NewNumber("Position", "7,8,9", false));
    q->SetValuesFromText("1,2", false);
    EXPECT_EQ(q->GetNumChannels(), 3u);
    EXPECT_EQ(q->GetValueString(), "1.000000,2.000000,9.000000");
    // Growing counts as a change.
    EXPECT_TRUE(q->SetValuesFromText("1,2,9,4", false));
    EXPECT_EQ(q->GetNumChannels(), 4u);

    Ref<PropertyNumber> angle(NewNumber("Rotation", "0", false));
    EXPECT_TRUE(angle->SetValuesFromText("90", true));
    EXPECT_EQ(angle->GetValue(0), 1.5707964f);
    EXPECT_FALSE(angle->SetValuesFromText("90", true));
    Ref<PropertyNumber> integer(NewNumber("Count", "3", true));
    EXPECT_TRUE(integer->SetValuesFromText("3", false));
    integer->SetValueString("-2.9,4");
    EXPECT_EQ(integer->GetValueString(), "-2,4");

    char buffer[128];
    Ref<PropertyNumber> six(NewNumber("Six", "3.14159265,1,2,3,4,5", false));
    EXPECT_EQ(six->FormatValue(buffer, sizeof(buffer), true),
              static_cast<int32_t>(std::strlen("180.00000000,57.29578018,114.59156036,171.88734436")));
    EXPECT_STREQ(buffer, "180.00000000,57.29578018,114.59156036,171.88734436");
    EXPECT_EQ(integer->FormatValue(buffer, sizeof(buffer), false), 4);
    EXPECT_STREQ(buffer, "-2,4");
    // Too small a buffer, or no channels: nothing written.
    std::strcpy(buffer, "keep");
    Ref<PropertyNumber> none(new PropertyNumber());
    EXPECT_EQ(none->FormatValue(buffer, sizeof(buffer), false), 0);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(six->FormatValue(buffer, 8, false), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(PropertyNumber, EvaluationFromTracksIntoMembers)
{
    CurrentDocument document;
    document->SetTimeBase(100);
    Ref<RecordingNode> node(new RecordingNode());
    float position[3] = {0, 0, 0};
    int32_t count = 0;
    PropertyNumber* pos = node->AddPropertyFloat("Transform", "Position", "0,0,0", position);
    PropertyNumber* cnt = node->AddPropertyInt("Attributes", "Count", "0", &count);

    // Keyed: key at frame 0 and frame 100 (1 s), linear; evaluated at frame 50.
    pos->SetValuesAtTime(0, std::vector<float>{0, 10, 20}.data(), true, Core::kInterpLinear, true);
    pos->SetValuesAtTime(100, std::vector<float>{2, 30, 40}.data(), true, Core::kInterpLinear, true);
    ASSERT_NE(pos->GetKeyframe(), nullptr);
    EXPECT_EQ(pos->GetKeyframe()->GetNumKeys(), 2u);

    pos->Evaluate(50.0f, false);
    EXPECT_FLOAT_EQ(pos->GetValue(1), 20.0f);
    EXPECT_EQ(position[1], 10.0f); // values updated, the member keeps the value of frame 0
    node->EvaluateProperties(50.0f);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[1], 20.0f);
    EXPECT_FLOAT_EQ(position[2], 30.0f);

    // Static: the track returns its static values until the mark is cleared.
    cnt->SetChannelValue(0, -1.7f);
    cnt->CreateKeyframeTrack();
    cnt->SetStaticValuesFromCurrent();
    node->EvaluateProperties(0.0f);
    EXPECT_EQ(count, -1);
    node->FindGroup("Attributes")->ClearStaticValues();
    EXPECT_FALSE(cnt->GetKeyframe()->IsStatic());
}

TEST(PropertyNumber, IntegerMembersSaturate)
{
    int32_t member = 5;
    Ref<PropertyNumber> p(new PropertyNumber());
    p->CreateInt("Count", "0", &member);
    const struct {
        float value;
        int32_t expected;
    } cases[] = {
        {-1.7f, -1},
        {1.9f, 1},
        {3.0e9f, std::numeric_limits<int32_t>::max()},
        {-3.0e9f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        p->SetChannelValue(0, c.value);
        p->Evaluate(0.0f, true);
        EXPECT_EQ(member, c.expected);
    }
    p->SetChannelValue(0, 3.0e9f);
    EXPECT_EQ(p->GetValueString(), "2147483647");
}

TEST(PropertyNumber, EvaluationNeverWritesPastTheBoundMember)
{
    // The member has three channels, guarded on both sides.
    float storage[5] = {-9, 0, 0, 0, -9};
    Ref<PropertyNumber> p(new PropertyNumber());
    p->CreateFloat("Position", "1,2,3", storage + 1);
    p->SetValueString("4,5,6,7,8");
    EXPECT_EQ(p->GetNumChannels(), 5u);
    p->Evaluate(0.0f, true);
    EXPECT_EQ(storage[1], 4.0f);
    EXPECT_EQ(storage[3], 6.0f);
    EXPECT_EQ(storage[4], -9.0f);

    // Fewer channels than the member: only those are written.
    p->SetValueString("1");
    storage[2] = 42.0f;
    p->Evaluate(0.0f, true);
    EXPECT_EQ(storage[1], 1.0f);
    EXPECT_EQ(storage[2], 42.0f);

    // A wider track than the member, and copies that raise the channel count.
    Ref<PropertyNumber> wide(NewNumber("Wide", "1,2,3,4,5,6", false));
    wide->CopyTo(p.get());
    EXPECT_EQ(p->GetNumChannels(), 6u);
    p->Evaluate(0.0f, true);
    EXPECT_EQ(storage[3], 3.0f);
    EXPECT_EQ(storage[4], -9.0f);
    EXPECT_EQ(storage[0], -9.0f);
}

TEST(PropertyNumber, ModifiersActOnMaskedChannels)
{
    CurrentDocument document;
    float member[3] = {0, 0, 0};
    Ref<PropertyNumber> p(new PropertyNumber());
    p->CreateFloat("Position", "1,2,3", member);

    // An empty chain copies the values unchanged.
    p->Evaluate(0.0f, true);
    EXPECT_EQ(member[1], 2.0f);

    auto* first = new AddModifier();
    first->SetChannelMask(5);
    auto* second = new AddModifier();
    second->SetChannelMask(1);
    p->GetModifiers().AddModifier(first);
    p->GetModifiers().AddModifier(second);
    // The modifiers' own "Amount" properties are evaluated on each call; set their values.
    static_cast<PropertyNumber*>(first->FindProperty("Settings", "Amount"))->SetChannelValue(0, 10.0f);
    static_cast<PropertyNumber*>(second->FindProperty("Settings", "Amount"))->SetChannelValue(0, 100.0f);

    p->Evaluate(0.0f, true);
    EXPECT_EQ(member[0], 111.0f); // first, then second on its output
    EXPECT_EQ(member[1], 2.0f);   // bit 1 clear in both
    EXPECT_EQ(member[2], 13.0f);
    EXPECT_EQ(p->GetValue(0), 1.0f); // the values keep the unmodified value
    EXPECT_EQ(first->m_calls, 2);
    EXPECT_EQ(second->m_calls, 1);
}

TEST(PropertyNumber, ChannelsFromThe33rdOnAreNotModified)
{
    std::vector<float> member(40, 0.0f);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "1,";
    Ref<PropertyNumber> p(new PropertyNumber());
    p->CreateFloat("Wide", text, member.data());
    auto* modifier = new AddModifier();
    static_cast<PropertyNumber*>(modifier->FindProperty("Settings", "Amount"))->SetChannelValue(0, 1.0f);
    p->GetModifiers().AddModifier(modifier);
    p->Evaluate(0.0f, true);
    EXPECT_EQ(member[31], 2.0f);
    EXPECT_EQ(member[32], 1.0f);
    EXPECT_EQ(member[39], 1.0f);
}

// SetValuesAtTime through each branch, with the owner told every time.
TEST(PropertyNumber, SetValuesAtTimeBranches)
{
    CurrentDocument document;
    document->SetTimeBase(100);
    Ref<RecordingNode> node(new RecordingNode());
    float member = 0;
    PropertyNumber* p = node->AddPropertyFloat("G", "Amount", "0", &member);
    const float one = 1.0f, two = 2.0f, three = 3.0f, four = 4.0f;

    // Not animatable: the values are set directly, no track, owner told.
    node->m_animatable = false;
    p->SetValuesAtTime(10, &one, true, Core::kInterpLinear, true);
    EXPECT_EQ(p->GetValue(0), 1.0f);
    EXPECT_EQ(p->GetKeyframe(), nullptr);
    EXPECT_EQ(node->m_changed.size(), 1u);
    EXPECT_EQ(member, 1.0f); // the node's OnPropertyChanged evaluated it

    // Animatable, no track, no create-track: values set directly.
    node->m_animatable = true;
    p->SetValuesAtTime(10, &two, false, Core::kInterpLinear, true);
    EXPECT_EQ(p->GetValue(0), 2.0f);
    EXPECT_EQ(p->GetKeyframe(), nullptr);

    // Create the track and a key at frame 10.
    p->SetValuesAtTime(10, &three, true, Core::kInterpStepped, true);
    Core::Keyframe* track = p->GetKeyframe();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetNumKeys(), 1u);
    Core::KeyframeKey* key = track->FindKeyAtFrame(10);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_values[0], 3.0f);
    EXPECT_EQ(key->m_interp, Core::kInterpStepped);
    EXPECT_FLOAT_EQ(key->GetFTime(), 0.1f);

    // A key exists at the frame: its values change and the static mark is cleared.
    track->SetStatic(true);
    p->SetValuesAtTime(10, &four, false, Core::kInterpLinear, false);
    EXPECT_EQ(key->m_values[0], 4.0f);
    EXPECT_FALSE(track->IsStatic());

    // No key, no create-key: current and static values, static mark set.
    p->SetValuesAtTime(50, &one, false, Core::kInterpLinear, false);
    EXPECT_EQ(track->GetNumKeys(), 1u);
    EXPECT_TRUE(track->IsStatic());
    EXPECT_EQ(track->GetStaticValue(0), 1.0f);
    EXPECT_EQ(p->GetValue(0), 1.0f);

    // A property without an owner only takes the values.
    Ref<PropertyNumber> loose(NewNumber("Loose", "0", false));
    loose->SetValuesAtTime(10, &two, true, Core::kInterpLinear, true);
    EXPECT_EQ(loose->GetValue(0), 2.0f);
    EXPECT_EQ(loose->GetKeyframe(), nullptr);

    EXPECT_EQ(node->m_changed.size(), 5u);

    // Missing values: reported, nothing changes, nobody told.
    Orvane::Test::LogCapture cap;
    p->SetValuesAtTime(10, nullptr, true, Core::kInterpLinear, true);
    p->SetIntValuesAtTime(10, nullptr, true, Core::kInterpLinear);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "invalid values");
    EXPECT_EQ(records[0].line, 568);
    EXPECT_EQ(records[1].line, 640);
    EXPECT_EQ(node->m_changed.size(), 5u);
}

TEST(PropertyNumber, KeyedPathsServeFourChannels)
{
    CurrentDocument document;
    Ref<RecordingNode> node(new RecordingNode());
    float member[6] = {};
    PropertyNumber* p = node->AddPropertyFloat("G", "Six", "0,0,0,0,0,0", member);
    const float values[6] = {1, 2, 3, 4, 5, 6};
    p->SetValuesAtTime(0, values, true, Core::kInterpLinear, true);
    ASSERT_NE(p->GetKeyframe(), nullptr);
    EXPECT_EQ(p->GetKeyframe()->GetNumChannels(), 6u);
    EXPECT_EQ(p->GetValue(4), 5.0f);
    EXPECT_EQ(p->GetKeyframe()->GetStaticValue(5), 6.0f);

    const int32_t ints[6] = {7, 8, 9, 10, 11, 12};
    p->SetIntValuesAtTime(20, ints, true, Core::kInterpLinear);
    EXPECT_EQ(p->GetKeyframe()->GetNumKeys(), 2u);

    p->Evaluate(20.0f, true);
    EXPECT_FLOAT_EQ(member[0], 7.0f);
    EXPECT_FLOAT_EQ(member[3], 10.0f);
    EXPECT_EQ(member[4], 11.0f);
    EXPECT_EQ(member[5], 12.0f);
}

TEST(PropertyNumber, TrackNarrowerThanTheChannelsIsReadOnlyToItsWidth)
{
    float member[3] = {};
    Ref<PropertyNumber> p(new PropertyNumber());
    p->CreateFloat("Position", "1,2,3", member);
    auto* track = new Core::Keyframe();
    track->Create(1, false);
    track->SetStaticValue(0, 9.0f);
    track->SetStatic(true);
    p->SetKeyframeTrack(track);
    p->Evaluate(0.0f, true);
    EXPECT_EQ(member[0], 9.0f);
    EXPECT_EQ(member[1], 2.0f);
    EXPECT_EQ(member[2], 3.0f);
    float out[3] = {};
    p->GetValuesAtTime(0.0f, out);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(out[2], 3.0f);
}

TEST(PropertyNumber, SingleChannelsAndRanges)
{
    Ref<PropertyNumber> p(NewNumber("Position", "1,2", false));
    Orvane::Test::LogCapture cap;
    EXPECT_EQ(p->GetValue(2), 0.0f);
    p->SetChannelValue(2, 1.0f);
    p->SetChannelValueFromInt(1, 2);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "index out of bounds");
    EXPECT_EQ(records[1].text, "channel out of bounds");
    EXPECT_EQ(records[1].line, 540);
    EXPECT_EQ(records[2].line, 552);
    EXPECT_EQ(p->GetNumChannels(), 2u);

    p->SetChannelValueFromInt(-30, 1);
    p->SetChannelValue(0, 40.0f);
    p->ExpandRangeToValues();
    EXPECT_EQ(p->GetRangeMin(), -30.0f);
    EXPECT_EQ(p->GetRangeMax(), 40.0f);
    EXPECT_EQ(p->GetDefaultRangeMin(), -10.0f);
    p->SetDefaultRangeMin(-1.0f);
    EXPECT_EQ(p->GetRangeMin(), -1.0f);
    EXPECT_EQ(p->GetDefaultRangeMin(), -1.0f);
}

TEST(PropertyNumber, GradientFromChannelPairs)
{
    Ref<PropertyNumber> five(NewNumber("Gradient", "0,0.5,0.25,0.75,9", false));
    Core::SimpleCurve curve;
    five->GetGradient(&curve);
    EXPECT_EQ(curve.m_count, 2u);
    EXPECT_EQ(curve.m_points[1].x, 0.25f);
    EXPECT_EQ(curve.m_points[1].y, 0.75f);
    for (uint32_t j = 2; j < 8; ++j) {
        EXPECT_EQ(curve.m_points[j].x, 1.0f);
        EXPECT_EQ(curve.m_points[j].y, 0.75f);
    }
    Ref<PropertyNumber> one(NewNumber("Gradient", "0.5", false));
    Core::SimpleCurve untouched;
    untouched.m_points[0].x = 7.0f;
    one->GetGradient(&untouched);
    EXPECT_EQ(untouched.m_count, 0u);
    EXPECT_EQ(untouched.m_points[0].x, 7.0f);
}

TEST(PropertyNumber, BindEnvelopeDmxChannels)
{
    Ref<PropertyNumber> p(NewNumber("Position", "0.5,0.25", false));
    p->CreateKeyframeTrack();
    Core::Envelope envelope;
    p->BindEnvelope(1, &envelope);
    EXPECT_EQ(envelope.GetKeyframe(), p->GetKeyframe());
    EXPECT_EQ(envelope.GetChannel(), 1);
    EXPECT_EQ(envelope.GetDefaultValue(), 0.25f);
    EXPECT_EQ(envelope.m_dmxChannel, -1);
    EXPECT_EQ(envelope.m_dmxMaximum, 1.0f);

    {
        CurrentDocument document;
        document->SetDmxOffset(0);
        p->SetArtnetLocation(static_cast<int32_t>(0x80000000u | 16u));
        p->SetUserMinMaxEnabled(true);
        p->SetUserMin(-2.0f);
        p->SetUserMax(3.0f);
        p->BindEnvelope(1, &envelope);
        EXPECT_EQ(static_cast<uint32_t>(envelope.m_dmxChannel), 0x80000000u | 18u);
        EXPECT_EQ(envelope.m_dmxMinimum, -2.0f);
        document->SetDmxOffset(100);
        p->SetArtnetLocation(5);
        p->BindEnvelope(1, &envelope);
        EXPECT_EQ(envelope.m_dmxChannel, 106);
    }
    // Beyond the channels nothing happens.
    p->BindEnvelope(2, &envelope);
    EXPECT_EQ(envelope.m_dmxChannel, 106);
}

TEST(PropertyNumber, RecordedValues)
{
    Ref<PropertyNumber> p(NewNumber("Value", "0", false));
    EXPECT_EQ(p->GetRecordedValue(12), 0.0f);
    p->RecordValue(-1, 5.0f);
    EXPECT_EQ(p->GetNumRecordedValues(), 0u);
    p->RecordValue(12, 7.5f);
    EXPECT_EQ(p->GetNumRecordedValues(), 256u);
    // Slot 6 (time 30) is filled but not recorded; the search finds slot 2.
    EXPECT_EQ(p->GetRecordedValue(30), 7.5f);
    EXPECT_EQ(p->GetRecordedValue(10), 7.5f);
    EXPECT_EQ(p->GetRecordedValue(60), 0.0f);
    EXPECT_EQ(p->GetRecordedValue(5 * 256), 0.0f);
    p->RecordValue(640, 1.0f); // slot 128
    EXPECT_EQ(p->GetNumRecordedValues(), 256u);
    p->RecordValue(645, 2.0f); // slot 129
    EXPECT_EQ(p->GetNumRecordedValues(), 384u);
    EXPECT_EQ(p->GetRecordedValue(640), 1.0f);
}

} // namespace
} // namespace Orvane::FXBase

#include "Core/Math/Curve.h"
#include "Core/Math/Keyframe.h"
#include "Core/Renderer/Envelope.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwd/Scene.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include "FXBaseTestUtil.h"
#include "TestEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::FXBase;
using Testing::CurrentDocument;
using Testing::Ref;
using Testing::TraceEffect;
using Testing::TransformEffect;

namespace {

// An engine node with three named inputs, one unnamed, and the envelope inputs of the
// transform node.
class LinkableEngine : public Scenegraph::Node {
public:
    LinkableEngine()
    {
        m_unnamed.SetFlags(0);
        m_plain.SetFlags(0);
    }
    uint32_t GetInputs(Scenegraph::InputList& out) override
    {
        out.Add(&m_image);
        out.Add(&m_unnamed);
        out.Add(&m_plain);
        return Scenegraph::Node::GetInputs(out);
    }
    Core::NodeInput m_image{"Image", 1000};
    Core::NodeInput m_unnamed{"", 1000};
    Core::NodeInput m_plain{"Plain", 1000};
};

class LinkableEffect : public Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    LinkableEngine m_engine;

protected:
    ~LinkableEffect() override = default;
};

bool Contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// ---- effect ---------------------------------------------------------------------------

TEST(Effect, StartsWithEmptyClassInfoAndTheBaseAnswers)
{
    Ref<TraceEffect> effect(new TraceEffect("e"));
    EXPECT_TRUE(effect->GetClassId().empty());
    EXPECT_TRUE(effect->GetClassInfo().m_name.empty());
    EXPECT_EQ(effect->GetClassInfo().m_colour, 0u);
    EXPECT_EQ(effect->GetClassInfo().m_shape, -1);
    EXPECT_EQ(effect->GetManipulatorScale(), 2.0f);
    EXPECT_FALSE(effect->IsSoundNode());
    EXPECT_TRUE(effect->SaveLinks(nullptr));
    EXPECT_EQ(effect->GetDragObjects().GetCaptionColour(), 0xFFFFFF);

    effect->SetClassInfo(EffectClassInfo{"8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E", "Play Sound", "Sound",
                                         "This effect plays a sound", 0x808080, 3});
    EXPECT_EQ(effect->GetClassId(), "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E");
    EXPECT_EQ(effect->GetClassInfo().m_shape, 3);

    Property* outs[Effect::kNumCameraProperties];
    for (Property*& out : outs)
        out = reinterpret_cast<Property*>(&outs);
    effect->GetCameraProperties(nullptr, outs);
    for (Property* out : outs)
        EXPECT_EQ(out, nullptr);
}

TEST(Effect, WithoutEngineNodeThereAreNoLinkableNamesOrRecords)
{
    Ref<TraceEffect> effect(new TraceEffect("e"));
    std::vector<std::string> names{"kept"};
    effect->GetLinkableNames(names, false);
    effect->GetLinkableNamesOf(names, nullptr, false);
    EXPECT_EQ(names, (std::vector<std::string>{"kept"}));
    effect->RebuildInputs();
    EXPECT_TRUE(effect->GetInputRecords().empty());
    ASSERT_EQ(effect->GetInputTree().size(), 1u); // the root item alone
    EXPECT_EQ(effect->GetPropertyEnvelope(nullptr), nullptr);
}

TEST(Effect, LinkableNamesAndRecordsComeFromTheEngineInputs)
{
    Ref<LinkableEffect> effect(new LinkableEffect());
    Scenegraph::Node source;
    effect->m_engine.m_image.Connect(&source);

    std::vector<std::string> all;
    effect->GetLinkableNames(all, false);
    EXPECT_TRUE(Contains(all, "Image"));
    EXPECT_TRUE(Contains(all, "Plain"));
    EXPECT_TRUE(Contains(all, "Position X")); // an exposed envelope of the transform node
    EXPECT_FALSE(Contains(all, ""));

    std::vector<std::string> unconnected;
    effect->GetLinkableNames(unconnected, true);
    EXPECT_FALSE(Contains(unconnected, "Image"));
    EXPECT_TRUE(Contains(unconnected, "Plain"));
    EXPECT_EQ(unconnected.size(), all.size() - 1);

    effect->RebuildInputs();
    const NodeInputRecords& records = effect->GetInputRecords();
    ASSERT_EQ(records.size(), all.size());
    EXPECT_EQ(records[0].m_name, "Image");
    EXPECT_EQ(records[0].m_input, &effect->m_engine.m_image);
    EXPECT_TRUE(records[0].m_connected); // flag word 1
    EXPECT_EQ(records[1].m_name, "Plain");
    EXPECT_FALSE(records[1].m_connected); // flag word 0

    // BuildInputList appends; only the unconnected inputs with the filter.
    effect->BuildInputList(true);
    EXPECT_EQ(effect->GetInputRecords().size(), all.size() + unconnected.size());

    // The same for a child node's engine node.
    auto* child = new Node::ChildNode(effect.get());
    effect->AddChildNode(child);
    child->SetEngineNode(new LinkableEngine());
    std::vector<std::string> childNames;
    effect->GetLinkableNamesOf(childNames, child, false);
    EXPECT_EQ(childNames, all);
}

TEST(Effect, InitialiseEvaluatesAtTimeZeroAndBuildsTheInputs)
{
    Ref<TransformEffect> effect(new TransformEffect());
    PropertyNumber* x = static_cast<PropertyNumber*>(effect->FindProperty("Transform", "Position X"));
    const float zero = 2.0f;
    const float later = 8.0f;
    x->SetValuesAtTime(0, &zero, true, Core::kInterpLinear, true);
    x->SetValuesAtTime(100, &later, true, Core::kInterpLinear, true);
    effect->m_values[0] = -1.0f;
    EXPECT_TRUE(effect->Initialise());
    EXPECT_EQ(effect->m_values[0], 2.0f);
    EXPECT_FALSE(effect->GetInputRecords().empty());
    EXPECT_EQ(effect->GetPropertyEnvelope(x), effect->m_engineNode.GetTransformEnvelope(0));
    // The transform envelope now reads the property's track.
    EXPECT_EQ(effect->m_engineNode.GetTransformEnvelope(0)->GetKeyframe(), x->GetKeyframe());
}

// ---- binding ----------------------------------------------------------------------------

namespace {

struct BindingFixture : testing::Test {
    BindingFixture()
    {
        effect = new TraceEffect("binder");
        position = effect->AddPropertyFloat("Attributes", "Position", "1,2,3", positionValues);
        effect->AddPropertyString("Attributes", "Label", "text", &label);
        document->SetDmxOffset(10);
    }
    ~BindingFixture() override { effect->Release(); }

    std::vector<int32_t> DmxChannels(int32_t location)
    {
        position->SetArtnetLocation(location);
        std::vector<int32_t> channels;
        for (uint32_t c = 0; c < 3; ++c) {
            Core::Envelope envelope;
            effect->BindEnvelope("Attributes", "Position", c, &envelope);
            channels.push_back(envelope.m_dmxChannel);
        }
        return channels;
    }

    CurrentDocument document;
    TraceEffect* effect = nullptr;
    PropertyNumber* position = nullptr;
    float positionValues[3] = {};
    std::string label;
};

constexpr int32_t kTop = static_cast<int32_t>(0x80000000u);

} // namespace

TEST_F(BindingFixture, EnvelopeTakesTrackDefaultAndChannel)
{
    ASSERT_TRUE(position->CreateKeyframeTrack());
    Core::Envelope envelope;
    effect->BindEnvelopeStr("Attributes", "Position", 2, &envelope);
    EXPECT_EQ(envelope.GetKeyframe(), position->GetKeyframe());
    EXPECT_EQ(envelope.GetDefaultValue(), 3.0f);
    EXPECT_EQ(envelope.GetChannel(), 2);
    EXPECT_EQ(envelope.m_flags & Core::Envelope::kFlagOwnsKeyframe, 0u);
}

TEST_F(BindingFixture, DmxChannelsFollowTheArtnetLocationAndDocumentOffset)
{
    EXPECT_EQ(DmxChannels(-1), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(DmxChannels(100), (std::vector<int32_t>{110, 111, 112}));
    EXPECT_EQ(DmxChannels(kTop | 100), (std::vector<int32_t>{kTop | 110, kTop | 112, kTop | 114}));

    Document::SetCurrent(nullptr); // no document, no offset
    EXPECT_EQ(DmxChannels(100), (std::vector<int32_t>{100, 101, 102}));
    Document::SetCurrent(document.Get());
}

TEST_F(BindingFixture, DmxRangeIsTheUserRangeOrZeroToOne)
{
    Core::Envelope envelope;
    envelope.m_dmxMinimum = 7.0f;
    envelope.m_dmxMaximum = 9.0f;
    effect->BindEnvelope("Attributes", "Position", 0, &envelope);
    EXPECT_EQ(envelope.m_dmxMinimum, 0.0f);
    EXPECT_EQ(envelope.m_dmxMaximum, 1.0f);
    position->SetUserMinMaxEnabled(true);
    position->SetUserMin(-5.0f);
    position->SetUserMax(5.0f);
    effect->BindEnvelope("Attributes", "Position", 0, &envelope);
    EXPECT_EQ(envelope.m_dmxMinimum, -5.0f);
    EXPECT_EQ(envelope.m_dmxMaximum, 5.0f);
}

TEST_F(BindingFixture, UnbindableRequestsLeaveEnvelopeAndCurveUntouched)
{
    position->SetArtnetLocation(100);
    Core::SimpleCurve curve;
    curve.m_count = 5;
    struct Case {
        const char* label;
        const char* group;
        const char* name;
        uint32_t channel;
    };
    const Case cases[] = {
        {"channel at the count", "Attributes", "Position", 3},
        {"string property", "Attributes", "Label", 0},
        {"missing property", "Attributes", "Nothing", 0},
        {"missing group", "Other", "Position", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Core::Envelope envelope(4.0f);
        envelope.m_dmxChannel = 33;
        effect->BindEnvelope(c.group, c.name, c.channel, &envelope);
        effect->BindEnvelopeStr(c.group, c.name, c.channel, &envelope);
        EXPECT_EQ(envelope.m_dmxChannel, 33);
        EXPECT_EQ(envelope.GetDefaultValue(), 4.0f);
        if (c.channel == 0) {
            effect->BindGradient(c.group, c.name, &curve);
            effect->BindGradientStr(c.group, c.name, &curve);
            EXPECT_EQ(curve.m_count, 5u);
        }
    }
    effect->BindEnvelope("Attributes", "Position", 0, nullptr);
    BindPropertyEnvelope(nullptr, 0, nullptr);
    BindPropertyGradient(nullptr, &curve);
    EXPECT_EQ(curve.m_count, 5u);
}

TEST_F(BindingFixture, CurvesTakeChannelPairsAndContinueFlat)
{
    float five[5] = {};
    float one = 0.0f;
    float sixteen[16] = {};
    float twenty[20] = {};
    effect->AddPropertyFloat("Curves", "Five", "0.1,0.2,0.3,0.4,0.5", five);
    effect->AddPropertyFloat("Curves", "One", "0.7", &one);
    effect->AddPropertyFloat("Curves", "Sixteen", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", sixteen);
    effect->AddPropertyFloat("Curves", "Twenty", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19", twenty);

    Core::SimpleCurve curve;
    effect->BindGradient("Curves", "Five", &curve);
    ASSERT_EQ(curve.m_count, 2u);
    EXPECT_EQ(curve.m_points[0], (Core::Vector2{0.1f, 0.2f}));
    EXPECT_EQ(curve.m_points[1], (Core::Vector2{0.3f, 0.4f}));
    for (uint32_t j = 2; j < 8; ++j)
        EXPECT_EQ(curve.m_points[j], (Core::Vector2{1.0f, 0.4f})) << j;

    Core::SimpleCurve untouched;
    untouched.m_points[0] = Core::Vector2{9.0f, 9.0f};
    untouched.m_count = 3;
    effect->BindGradientStr("Curves", "One", &untouched);
    EXPECT_EQ(untouched.m_count, 0u);
    EXPECT_EQ(untouched.m_points[0], (Core::Vector2{9.0f, 9.0f}));

    for (const char* name : {"Sixteen", "Twenty"}) {
        SCOPED_TRACE(name);
        Core::SimpleCurve wide;
        effect->BindGradient("Curves", name, &wide);
        ASSERT_EQ(wide.m_count, 8u);
        EXPECT_EQ(wide.m_points[7], (Core::Vector2{14.0f, 15.0f}));
    }
}

// ---- end to end ------------------------------------------------------------------------------

namespace {

struct EngineFrame {
    explicit EngineFrame(Scenegraph::BaseNode* node)
    {
        scene.GetRoot()->SetEndTime(1000.0);
        scene.GetRoot()->AddChild(node);
        scene.ClearRegisteredNodes();
        scene.AddRegisteredNode(scene.GetRoot());
        scene.AddRegisteredNode(node);
        scene.Reset();
    }
    void Render(double seconds)
    {
        Fwd::ViewTimes times;
        times.m_time = seconds;
        times.m_secondTime = seconds;
        times.m_deltaTime = 0.01;
        times.m_globalTime = seconds;
        scene.RenderView(context, manager, times, false);
    }
    ~EngineFrame() { manager.Release(); }
    Fwd::Scene scene;
    Scenegraph::RenderContext context;
    // Reference counted: made on the heap, released by the frame.
    Scenegraph::BaseRenderManager& manager = *new Scenegraph::BaseRenderManager();
};

} // namespace

TEST(EffectEndToEnd, KeyedPositionDrivesTheRenderedWorldMatrix)
{
    CurrentDocument document; // time base 100
    Ref<TransformEffect> effect(new TransformEffect());
    Testing::AddSegment(effect.get(), 0, 500);
    PropertyNumber* x = static_cast<PropertyNumber*>(effect->FindProperty("Transform", "Position X"));
    const float start = 0.0f;
    const float end = 10.0f;
    x->SetValuesAtTime(0, &start, true, Core::kInterpLinear, true);
    x->SetValuesAtTime(100, &end, true, Core::kInterpLinear, true);
    ASSERT_TRUE(effect->Initialise());

    UpdateContext update;
    update.m_time = 50.0;
    effect->Update(update);

    EngineFrame frame(&effect->m_engineNode);
    frame.Render(0.5);
    EXPECT_FLOAT_EQ(effect->m_engineNode.m_world.m[3][0], 5.0f);

    // The property replaces its track; the engine still reads the track it was bound to
    // (it holds its own reference) until the node binds again.
    Core::Keyframe* replacement = new Core::Keyframe();
    replacement->Create(1, false);
    x->SetKeyframeTrack(replacement); // the property adopts the reference
    frame.Render(0.5);
    EXPECT_FLOAT_EQ(effect->m_engineNode.m_world.m[3][0], 5.0f);

    effect->SyncEngineNode(nullptr);
    EXPECT_EQ(effect->m_engineNode.GetTransformEnvelope(0)->GetKeyframe(), replacement);
}

// The small 3D framework nodes: null, clip box, spline, lines, the vertex attachment
// nodes and the mapping node, and the catalogue rows of every node type of this family.
#include "FwdNodeTestUtil.h"

#include "FXBase/Property/PropertyGroup.h"
#include "fwd/ClipBoxNode.h"
#include "fwd/BlockGridGeometryNode.h"
#include "fwd/LineGeometryNode.h"
#include "fwd/LinesFromImageGeometryNode.h"
#include "fwd/MappingNode.h"
#include "fwd/ParentToVertexNode.h"
#include "fwd/SplineNode.h"
#include "fwdfx/FwdBaseModifier.h"
#include "fwdfx/FwdBone.h"
#include "fwdfx/FwdClipBoxNode.h"
#include "fwdfx/FwdIKChainNode.h"
#include "fwdfx/FwdBlockGridGeometryNode.h"
#include "fwdfx/FwdLineGeometryNode.h"
#include "fwdfx/FwdLinesFromImageGeometryNode.h"
#include "fwdfx/FwdMappingNode.h"
#include "fwdfx/FwdMocapSensorNode.h"
#include "fwdfx/FwdNode.h"
#include "fwdfx/FwdOSCOutputNode.h"
#include "fwdfx/FwdParentToVertexNode.h"
#include "fwdfx/FwdSplineNode.h"
#include "fwdfx/FwdTimeStretchNode.h"
#include "fwdfx/FwdTransformFromVertexNode.h"
#include "resource/TransformFromVertexNode.h"
#include "scenegraph/Bone.h"

#include <gtest/gtest.h>

#include <string>

namespace FwdTransformNodesTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::Number;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

template <typename T>
struct Ref {
    T* p;
    explicit Ref(T* node) : p(node) {}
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

constexpr const char* kNullId = "7EA4164D-A7A7-4724-9179-75CDB318A845";
constexpr const char* kClipBoxId = "E3EAF29E-67F1-40F2-80E6-15035597162A";
constexpr const char* kSplineId = "72481F58-C739-469A-A63B-0F738A03C186";
constexpr const char* kLinesId = "32A559DC-108C-4033-9DD3-9791B73C05AB";
constexpr const char* kTransformFromVertexId = "BD335844-FB49-49cb-902D-69D8F51CA790";
constexpr const char* kParentToVertexId = "F8EDE619-34F6-4FB9-9AEE-08A8185A1153";
constexpr const char* kMappingId = "AE6E2602-FAB2-4DE2-AF20-C21482853130";

// ---- catalogue rows ------------------------------------------------------------------------------

struct Row {
    int32_t index;
    const char* classId;
    const char* name;
    const char* category;
    uint32_t colour;
    const char* displayName;
    const char* typeName;
};

template <typename Base>
const char* TypeNameOf(FX::Effect* effect)
{
    auto* node = dynamic_cast<Base*>(effect);
    return node ? node->GetTypeName() : nullptr;
}

TEST(FwdNodeRows, EachRowCreatesItsClassWithNameColourAndTypeName)
{
    PlayerDocument document;
    const Row rows[] = {
        {0, kNullId, "Null", "Geometry", 0xCCAA99, "Node", "Node"},
        {1, "4AA32E3F-8379-4DD2-BF36-18861BD96A5B", "Bone", "Geometry", 0xCCAA99, "Bone", "Bone"},
        {7, kSplineId, "Spline", "Geometry", 0xCCAA99, "Spline", "Spline"},
        {14, "38B0EA16-5E08-4DA4-A9FE-18633A8726BF", "Mocap Sensor", "Test", 0xCCAA99, "Mocap Sensor",
         "Mocap Sensor"},
        {15, "96B9C7EC-42D4-42AA-BE33-57167986E796", "IK Chain", "Deprecated", 0xCCAA99, "IK Chain", "Bone"},
        {16, kLinesId, "Lines", "Geometry", 0xCCAA99, "Lines", "Lines"},
        {47, "D4FB79C2-442F-5143-861D-A08C4E7CC690", "Time Stretch", "Nodes", 0x808080, "Time Stretch",
         "Time Stretch"},
        {48, kClipBoxId, "Clip Box", "Test", 0x808080, "Clip Box", "Clip Box"},
        {49, kMappingId, "Mapping", "Nodes", 0x808080, "Mapping", "Mapping"},
        {59, "0CC4263A-2640-4361-A104-F2976900DDCA", "OSC Output", "Nodes", 0x808080, "OSC Output", "OSC Output"},
        {62, kTransformFromVertexId, "Transform From Vertex", "Test", 0x7DAA78, "Transform From Vertex",
         "Transform From Vertex"},
        {63, kParentToVertexId, "Parent To Vertex", "Nodes", 0x7DAA78, "Parent To Vertex", "Parent To Vertex"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<FX::Effect> node(document.Get().CreateEffect(row.classId));
        ASSERT_NE(node.get(), nullptr);
        const FX::EffectClassInfo& info = node->GetClassInfo();
        EXPECT_EQ(info.m_classId, row.classId);
        EXPECT_EQ(info.m_name, row.name);
        EXPECT_EQ(info.m_category, row.category);
        EXPECT_EQ(info.m_colour, row.colour);
        // The factory names and colours a new node after its row.
        EXPECT_EQ(node->GetName(), row.name);
        EXPECT_EQ(node->GetColour(), row.colour);
        const char* typeName = TypeNameOf<FwdFX::FwdBaseNode>(node.get());
        if (!typeName)
            typeName = TypeNameOf<FwdFX::FwdBaseModifier>(node.get());
        ASSERT_NE(typeName, nullptr);
        EXPECT_STREQ(typeName, row.typeName);
        EXPECT_NE(node->GetEngineNode(), nullptr);

        // The class's own constructor gives the display name.
        Ref<FX::Effect> constructed(static_cast<FX::Effect*>(FwdFX::FwdNodeCatalogue(5, row.index)));
        ASSERT_NE(constructed.get(), nullptr);
        EXPECT_EQ(constructed->GetName(), row.displayName);
    }
}

// ---- null ----------------------------------------------------------------------------------------

TEST(FwdNullNode, ApplyModeOptionsAndTargets)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdNode>(kNullId));
    Answer widget;
    Ask(node.get(), FX::kInfoWidget, "Attributes", "Transform Modifier Apply Mode", widget);
    EXPECT_EQ(widget.request.m_widget, FX::kWidgetDropDown);
    Answer options;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Transform Modifier Apply Mode", options);
    EXPECT_EQ(OptionsText(options.request.m_options), "0=Replace;1=Add To World;2=Add To Local;");
    EXPECT_EQ(node->GetInfoText(), "");

    Edit(node.get(), "Attributes", "Transform Modifier Apply Mode", "2");
    auto* own = static_cast<SG::Node*>(node->GetEngineNode());
    EXPECT_EQ(own->m_transformModifierApplyMode, 2);

    // A target that is not a transform node: the mode goes to the own engine node.
    Edit(node.get(), "Attributes", "Transform Modifier Apply Mode", "1");
    own->m_transformModifierApplyMode = 0;
    SG::BaseNode plain;
    node->SyncEngineNode(&plain);
    EXPECT_EQ(own->m_transformModifierApplyMode, 1);
    SG::Node other;
    node->SyncEngineNode(&other);
    EXPECT_EQ(other.m_transformModifierApplyMode, 1);
    EXPECT_EQ(other.GetName(), node->GetName());
}

// ---- clip box and lines ----------------------------------------------------------------------------

TEST(FwdClipBoxAndLines, DeclareOnlyTheirOwnFewGroups)
{
    PlayerDocument document;
    Ref clip(document.Create<FwdFX::FwdClipBoxNode>(kClipBoxId));
    ASSERT_EQ(clip->GetNumGroups(), 2u);
    EXPECT_EQ(clip->GetGroup(0)->GetName(), "Transform");
    EXPECT_EQ(clip->GetGroup(1)->GetName(), "Inherit Transform Channels");
    EXPECT_NE(dynamic_cast<Orvane::Fwd::ClipBoxNode*>(clip->GetEngineNode()), nullptr);
    EXPECT_FALSE(clip->KeepsUnknownProperties());

    Ref lines(document.Create<FwdFX::FwdLineGeometryNode>(kLinesId));
    EXPECT_TRUE(lines->KeepsUnknownProperties());
    EXPECT_EQ(Number(lines.get(), "Attributes", "Subdivisions")->GetDefaultValueText(), "0");
    EXPECT_EQ(Number(lines.get(), "Rendering", "Visible")->GetDefaultValueText(), "1");
    EXPECT_EQ(lines->GetEngineNode()->GetTypeId(), Orvane::Fwd::LineGeometryNode::kTypeId);
    EXPECT_EQ(Orvane::Fwd::LineGeometryNode::kTypeId, 3u * 3449u);
}

TEST(FwdClipBoxAndLines, LineValuesSurviveASave)
{
    PlayerDocument factories;
    FX::Document document;
    ASSERT_TRUE(document.Initialise());
    FX::Node* lines = FwdFX::Testing::LoadSingleNode(
        document, kLinesId,
        "\t\t<GRP name=\"Lines\">\n"
        "\t\t\t<PRP name=\"Line Width\" propertyType=\"1\" numChannels=\"1\" value=\"0.250000\">\n"
        "\t\t\t</PRP>\n\t\t</GRP>\n"
        "\t\t<GRP name=\"Attributes\">\n"
        "\t\t\t<PRP name=\"Subdivisions\" propertyType=\"1\" numChannels=\"1\" value=\"4\">\n"
        "\t\t\t</PRP>\n\t\t</GRP>\n");
    ASSERT_NE(dynamic_cast<FwdFX::FwdLineGeometryNode*>(lines), nullptr);
    ASSERT_NE(lines->FindProperty("Lines", "Line Width"), nullptr);
    EXPECT_EQ(lines->FindProperty("Attributes", "Subdivisions")->GetValueString(), "4");
    const std::string saved = FwdFX::Testing::SaveText(document);
    EXPECT_NE(saved.find("<PRP name=\"Line Width\""), std::string::npos);
    EXPECT_NE(saved.find("value=\"0.250000\""), std::string::npos);
}

TEST(FwdClipBoxAndLines, SubdivisionsAndVisibleReachTheEngineLines)
{
    PlayerDocument document;
    Ref lines(document.Create<FwdFX::FwdLineGeometryNode>(kLinesId));
    auto* engine = static_cast<Orvane::Fwd::LineGeometryNode*>(lines->GetEngineNode());
    EXPECT_EQ(engine->m_segments, 0);
    Edit(lines.get(), "Attributes", "Subdivisions", "4");
    EXPECT_EQ(engine->m_segments, 4);
    Edit(lines.get(), "Rendering", "Visible", "0");
    EXPECT_FLOAT_EQ(engine->GetVisibleEnvelope().GetDefaultValue(), 0.0f);

    // A target of the line kind takes the values instead of the own engine node.
    Orvane::Fwd::LineGeometryNode other;
    lines->SyncEngineNode(&other);
    EXPECT_EQ(other.m_segments, 4);
    EXPECT_FLOAT_EQ(other.GetVisibleEnvelope().GetDefaultValue(), 0.0f);
}

TEST(FwdClipBoxAndLines, LinesFromImageSettingsReachTheEngineNode)
{
    PlayerDocument document;
    constexpr const char* kLinesFromImageId = "81425A8E-2E1D-4629-8250-AF079C00BBF9";
    Ref lines(document.Create<FwdFX::FwdLinesFromImageGeometryNode>(kLinesFromImageId));
    Ref<FX::Effect> constructed(static_cast<FX::Effect*>(FwdFX::FwdNodeCatalogue(5, 23)));
    EXPECT_NE(dynamic_cast<FwdFX::FwdLinesFromImageGeometryNode*>(constructed.get()), nullptr);
    EXPECT_EQ(constructed->GetColour(), 0xCCAA99u);
    EXPECT_TRUE(lines->KeepsUnknownProperties());
    EXPECT_EQ(Number(lines.get(), "Attributes", "Smooth Iterations")->GetDefaultValueText(), "0");
    EXPECT_EQ(Number(lines.get(), "Rendering", "Visible")->GetDefaultValueText(), "1");
    EXPECT_NE(lines->FindProperty("Rendering", "Generator Shader"), nullptr);

    auto* engine = static_cast<Orvane::Fwd::LinesFromImageGeometryNode*>(lines->GetEngineNode());
    EXPECT_EQ(engine->GetTypeId(), 3u * 3499u);
    Edit(lines.get(), "Attributes", "Smooth Iterations", "3");
    EXPECT_EQ(engine->m_smoothIterations, 3);
    Edit(lines.get(), "Rendering", "Visible", "0");
    EXPECT_FLOAT_EQ(engine->m_visible.GetDefaultValue(), 0.0f);
}

TEST(FwdClipBoxAndLines, BlockGridSettingsReachTheEngineNode)
{
    PlayerDocument document;
    constexpr const char* kBlockGridId = "6D1A4812-4752-4BED-A3E6-8244D5B83C09";
    Ref grid(document.Create<FwdFX::FwdBlockGridGeometryNode>(kBlockGridId));
    Ref<FX::Effect> constructed(static_cast<FX::Effect*>(FwdFX::FwdNodeCatalogue(5, 26)));
    EXPECT_NE(dynamic_cast<FwdFX::FwdBlockGridGeometryNode*>(constructed.get()), nullptr);
    EXPECT_EQ(constructed->GetColour(), 0xCCAA99u);
    for (const auto& [name, value] : {std::pair{"Show Lines", "1"}, {"Show Polygons", "1"}, {"Visible", "1"}})
        EXPECT_EQ(Number(grid.get(), "Rendering", name)->GetDefaultValueText(), value) << name;
    EXPECT_NE(grid->FindProperty("Rendering", "Line Colour"), nullptr);
    EXPECT_NE(grid->FindProperty("Rendering", "Generator Shader"), nullptr);

    auto* engine = static_cast<Orvane::Fwd::BlockGridGeometryNode*>(grid->GetEngineNode());
    EXPECT_EQ(engine->GetTypeId(), 3u * 2213u);
    Edit(grid.get(), "Rendering", "Show Lines", "0");
    Edit(grid.get(), "Rendering", "Show Polygons", "0");
    Edit(grid.get(), "Rendering", "Line Colour", "0.5,0.25,1,0.75");
    Edit(grid.get(), "Rendering", "Visible", "0");
    EXPECT_EQ(engine->m_showLines, 0);
    EXPECT_EQ(engine->m_showPolygons, 0);
    EXPECT_FLOAT_EQ(engine->m_lineColour[0], 0.5f);
    EXPECT_FLOAT_EQ(engine->m_lineColour[1], 0.25f);
    EXPECT_FLOAT_EQ(engine->m_lineColour[3], 0.75f);
    EXPECT_FLOAT_EQ(engine->m_visible.GetDefaultValue(), 0.0f);
}

// ---- spline ------------------------------------------------------------------------------------------

TEST(FwdSplineNode, SettingsReachTheEngineSplineAndSmoothnessStaysBound)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdSplineNode>(kSplineId));
    Ref<FX::Effect> constructed(static_cast<FX::Effect*>(FwdFX::FwdNodeCatalogue(5, 7)));
    EXPECT_EQ(constructed->GetColour(), 0x7DAA78u);
    auto* spline = static_cast<Orvane::Fwd::SplineNode*>(node->GetEngineNode());
    EXPECT_EQ(spline->m_showSpline, 1);

    for (const char* name : {"Smoothness", "Auto-Generate Tangents - Use Null Scales"}) {
        Answer editable;
        Ask(node.get(), FX::kInfoEnabled, "Attributes", name, editable);
        EXPECT_TRUE(editable.answered);
        EXPECT_FALSE(editable.request.m_enabled) << name;
    }
    Edit(node.get(), "Attributes", "Smoothness", "0.25");
    EXPECT_FLOAT_EQ(spline->GetSmoothnessEnvelope().GetDefaultValue(), 0.25f);

    Edit(node.get(), "Attributes", "Auto-Generate Tangents", "1");
    Answer editable;
    Ask(node.get(), FX::kInfoEnabled, "Attributes", "Smoothness", editable);
    EXPECT_TRUE(editable.request.m_enabled);
    Edit(node.get(), "Attributes", "Spline Time Mode", "1");
    Edit(node.get(), "Attributes", "Looping", "1");
    Edit(node.get(), "Attributes", "Normalise Spline Time", "1");
    Edit(node.get(), "Visualisation", "Show Spline", "0");
    EXPECT_EQ(spline->m_automaticTangents, 1);
    EXPECT_EQ(spline->m_parameterMode, 1);
    EXPECT_EQ(spline->m_looping, 1);
    EXPECT_EQ(spline->m_normaliseParameter, 1);
    EXPECT_EQ(spline->m_showSpline, 0);

    Answer options;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Spline Time Mode", options);
    EXPECT_EQ(OptionsText(options.request.m_options), "0=Knots;1=Length;");

    // A target that is not a spline: the settings go to the own engine spline.
    spline->m_looping = 0;
    SG::Node plain;
    node->SyncEngineNode(&plain);
    EXPECT_EQ(spline->m_looping, 1);
    SG::SplineNode other;
    node->SyncEngineNode(&other);
    EXPECT_EQ(other.m_looping, 1);
    EXPECT_FLOAT_EQ(other.GetSmoothnessEnvelope().GetDefaultValue(), 0.25f);
}

// ---- vertex attachment --------------------------------------------------------------------------------

TEST(FwdVertexNodes, TransformFromVertexOffersNumberedLayersWithoutAnObject)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdTransformFromVertexNode>(kTransformFromVertexId));
    EXPECT_EQ(node->GetNumGroups(), 1u);
    EXPECT_EQ(node->GetTransformKind(), 0);
    Answer layers;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Layer Index", layers);
    const FX::PropertyOptionList& options = layers.request.m_options;
    ASSERT_EQ(options.GetCount(), 65u);
    EXPECT_EQ(options.Get(0).m_value, 1);
    EXPECT_EQ(options.Get(0).m_label, "1 : <unnamed>");
    EXPECT_EQ(options.Get(63).m_label, "64 : <unnamed>");
    EXPECT_EQ(options.Get(64).m_value, 0);
    EXPECT_EQ(options.Get(64).m_label, "<none>");

    Answer range;
    Ask(node.get(), FX::kInfoRange, "Attributes", "Layer Index", range);
    EXPECT_EQ(range.request.m_rangeMin, 0.0f);
    EXPECT_EQ(range.request.m_rangeMax, 64.0f);
    Answer classes;
    Ask(node.get(), FX::kInfoResourceTypes, "Attributes", "Object", classes);
    ASSERT_EQ(classes.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*classes.request.m_resourceClassIds.At(0), "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA");
    Answer mode;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Mode", mode);
    EXPECT_EQ(OptionsText(mode.request.m_options), "0=Vertex;1=Polygon;");

    Edit(node.get(), "Attributes", "Vertex", "12");
    Edit(node.get(), "Attributes", "Mode", "1");
    Edit(node.get(), "Attributes", "Layer Index", "3");
    auto* engine = static_cast<Orvane::OrvaneResource::TransformFromVertexNode*>(node->GetEngineNode());
    EXPECT_EQ(engine->m_vertex, 12);
    EXPECT_EQ(engine->m_targetVertex, 1);
    EXPECT_EQ(engine->m_mode, 1);
    EXPECT_EQ(engine->m_layerIndex, 3);
    EXPECT_EQ(engine->GetObject(), nullptr);
    EXPECT_EQ(engine->GetName(), "Transform From Vertex");
    EXPECT_EQ(engine->GetTypeId(), 3u * 229u);
}

TEST(FwdVertexNodes, ParentToVertexIndexIsAKeyableSliderOfWholeSteps)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdParentToVertexNode>(kParentToVertexId));
    FX::PropertyNumber* index = Number(node.get(), "Attributes", "Vertex Index");
    EXPECT_EQ(index->GetRangeMin(), 0.0f);
    EXPECT_EQ(index->GetRangeMax(), 1000.0f);
    EXPECT_EQ(index->GetDefaultRangeMax(), 1000.0f);
    Answer step;
    Ask(node.get(), FX::kInfoStep, "Attributes", "Vertex Index", step);
    EXPECT_EQ(step.request.m_step, 1.0f);
    Answer otherStep;
    Ask(node.get(), FX::kInfoStep, "Transform", "Position X", otherStep);
    EXPECT_FLOAT_EQ(otherStep.request.m_step, 0.01f);
    Answer animatable;
    Ask(node.get(), FX::kInfoAnimatable, "Attributes", "Vertex Index", animatable);
    EXPECT_TRUE(animatable.request.m_animatable);
    Answer toggle;
    Ask(node.get(), FX::kInfoWidget, "Attributes", "Low Latency (Slower)", toggle);
    EXPECT_EQ(toggle.request.m_widget, FX::kWidgetCheckBox);

    auto* engine = static_cast<Orvane::Fwd::ParentToVertexNode*>(node->GetEngineNode());
    EXPECT_EQ(engine->GetTypeId(), 3u * 1709u);
    const float first = 0.0f;
    const float later = 100.0f;
    index->SetValuesAtTime(0, &first, true, 3, true);
    index->SetValuesAtTime(100, &later, true, 3, true);
    EXPECT_EQ(engine->GetVertexIndexEnvelope().GetKeyframe(), index->GetKeyframe());
    EXPECT_FLOAT_EQ(engine->GetVertexIndexEnvelope().Evaluate(0.25f), 25.0f);

    Edit(node.get(), "Attributes", "Apply Transforms On GPU (Low-latency, only suitable for parenting geometry)", "1");
    EXPECT_EQ(engine->m_applyTransformsOnGPU, 1);
    EXPECT_EQ(engine->m_lowLatency, 0);
}

// ---- mapping ---------------------------------------------------------------------------------------------

TEST(FwdMappingNode, DefaultsAndStoredValuesReachTheEngine)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdMappingNode>(kMappingId, false));
    // A stored source channel without a label of its own is copied as it is.
    Edit(node.get(), "Attributes", "Source Channel", "3");
    ASSERT_TRUE(node->Initialise());
    auto* engine = static_cast<Orvane::Fwd::MappingNode*>(node->GetEngineNode());
    EXPECT_EQ(engine->m_mappingType, 1);
    EXPECT_EQ(engine->m_sourceChannel, 3);
    EXPECT_EQ(engine->m_dimension, 3);
    EXPECT_EQ(engine->m_generatePerPixel, 0);
    EXPECT_EQ(engine->m_showGuides, 1);
    Edit(node.get(), "UV Transform", "UV Offset Y", "0.5");
    EXPECT_FLOAT_EQ(engine->GetUVOffsetYEnvelope().GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(engine->GetActiveEnvelope().GetDefaultValue(), 1.0f);

    Answer source;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Source Channel", source);
    EXPECT_EQ(OptionsText(source.request.m_options),
              "0=Local Coordinates;1=World Coordinates;2=UV;4=Local Normal;5=World Normal;6=Index;");
    Answer type;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Mapping Type", type);
    EXPECT_EQ(type.request.m_options.GetCount(), 7u);
    EXPECT_EQ(type.request.m_options.Get(6).m_label, "Equirectangular");
    Answer dimension;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Dimension", dimension);
    EXPECT_EQ(OptionsText(dimension.request.m_options), "1=1D;2=2D;3=3D;");
    Answer guides;
    Ask(node.get(), FX::kInfoWidget, "Attributes", "Show Guides", guides);
    EXPECT_EQ(guides.request.m_widget, FX::kWidgetCheckBox);
}

} // namespace FwdTransformNodesTests

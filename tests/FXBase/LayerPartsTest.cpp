// The parts a layer keeps for the editor: display group keys, cue points, selection sets
// and presets, and the lines their writers give.
#include "LogCapture.h"
#include "NodeFileTestUtil.h"
#include "StreamFeeder.h"

#include "Core/System/MemStream.h"
#include "FXBase/Application/CuePoint.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/SelectionSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace Orvane::FXBase {
namespace {

using Testing::Crlf;
using Testing::SaveText;
using Strings = std::vector<std::string>;

TEST(DisplayGroups, StoredKeysRaiseTheCounter)
{
    DisplayGroup three;
    three.SetKey(3);
    DisplayGroup seven;
    seven.SetKey(7);
    DisplayGroup next;
    EXPECT_GE(next.GetKey(), 8);
    DisplayGroup after;
    EXPECT_EQ(after.GetKey(), next.GetKey() + 1);
    EXPECT_FALSE(after.ToggleVisible());

    Orvane::Test::LogCapture cap;
    const int32_t counter = DisplayGroup::GetNextKey();
    DisplayGroup limit;
    limit.SetKey(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(DisplayGroup::GetNextKey(), counter + 1);
    EXPECT_EQ(cap.Records().size(), 1u);
}

TEST(CuePoints, SortByTimeThenNameIgnoringCase)
{
    CuePointManager manager(nullptr);
    for (const auto& [time, name] : std::vector<std::pair<int32_t, std::string>>{{30, "b"}, {10, "z"}, {30, "A"}}) {
        CuePoint* point = manager.AddNew();
        point->SetTime(time);
        point->SetName(name);
    }
    EXPECT_EQ(manager.GetCuePoint(0)->GetColour(), 7357765);
    manager.Sort();
    Strings order;
    for (uint32_t i = 0; i < manager.GetNumCuePoints(); ++i)
        order.push_back(std::to_string(manager.GetCuePoint(i)->GetTime()) + manager.GetCuePoint(i)->GetName());
    EXPECT_EQ(order, (Strings{"10z", "30A", "30b"}));

    CuePointManager other(nullptr);
    other.AddNew()->SetName("old");
    manager.CopyTo(&other);
    ASSERT_EQ(other.GetNumCuePoints(), 3u);
    EXPECT_EQ(other.GetCuePoint(0)->GetName(), "z");
    EXPECT_EQ(other.GetCuePoint(0)->GetManager(), &other);
    manager.Remove(manager.GetCuePoint(1));
    EXPECT_EQ(manager.GetNumCuePoints(), 2u);
}

TEST(LayerPartWriters, ExactLines)
{
    DisplayGroup group;
    group.SetName("Group");
    group.SetKey(3);
    group.SetVisible(false);
    EXPECT_EQ(SaveText(group),
              Crlf("\t\t\t<DisplayGroup name=\"Group\" visible=\"0\" key=\"3\">\n\t\t\t</DisplayGroup>\n"));

    SelectionSet set;
    set.SetName("Set");
    set.AddNodeId("n1");
    set.AddPropertyIds("n1", "Main", "Amount");
    EXPECT_EQ(SaveText(set), Crlf("\t\t\t<SelectionSet name=\"Set\">\n"
                                  "\t\t\t\t<SelectedNode name=\"n1\"/>\n"
                                  "\t\t\t\t<SelectedProperty nodeId=\"n1\" groupName=\"Main\" propertyName=\"Amount\"/>\n"
                                  "\t\t\t</SelectionSet>\n"));

    SelectionSetProperties preset;
    preset.SetName("Preset");
    preset.AddValue("n1", "Main", "Amount", "0.5");
    EXPECT_EQ(SaveText(preset),
              Crlf("\t\t\t<SelectionSetProperties name=\"Preset\">\n"
                   "\t\t\t\t<SelectionSetProperty nodeId=\"n1\" groupName=\"Main\" propertyName=\"Amount\" "
                   "value=\"0.5\"/>\n"
                   "\t\t\t</SelectionSetProperties>\n"));

    CuePointManager manager(nullptr);
    EXPECT_EQ(SaveText(manager), Crlf("\t\t<CuePointManager>\n\t\t</CuePointManager>\n"));
    CuePoint* point = manager.AddNew();
    point->SetName("Cue");
    point->SetTime(1500);
    EXPECT_EQ(SaveText(manager), Crlf("\t\t<CuePointManager>\n"
                                      "\t\t\t<CuePoint name=\"Cue\" time=\"1500\" colour=\"7357765\" />\n"
                                      "\t\t</CuePointManager>\n"));
}

TEST(LayerPartWriters, MissingContextOrStream)
{
    DisplayGroup group;
    SelectionSet set;
    SelectionSetProperties preset;
    CuePointManager manager(nullptr);
    SaveContext noStream;
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(group.Save(nullptr));
    EXPECT_FALSE(set.Save(&noStream));
    EXPECT_FALSE(preset.Save(nullptr));
    EXPECT_FALSE(manager.Save(&noStream));
    EXPECT_TRUE(cap.Contains("invalid saveCtx"));
    EXPECT_TRUE(cap.Contains("invalid scriptStream"));
}

TEST(SelectionSets, DuplicatesAndPresetValues)
{
    Testing::NodeDocument document;
    Testing::Ref<Testing::PlainEffect> node(document.Create<Testing::PlainEffect>(Testing::kPlainClassId));
    node->SetGuid("n");
    Property* amount = node->FindProperty("Main", "Amount");
    SelectionSet set;
    set.AddNode(node.get());
    set.AddNode(node.get());
    EXPECT_EQ(set.GetNodeIds().size(), 1u);
    set.AddNodeId("n");
    EXPECT_EQ(set.GetNodeIds().size(), 2u);
    set.RemoveNode(node.get());
    EXPECT_TRUE(set.GetNodeIds().empty());
    set.AddProperty(amount);
    set.AddProperty(amount);
    EXPECT_EQ(set.GetProperties().size(), 1u);
    EXPECT_TRUE(set.ContainsPropertyIds("n", "Main", "Amount"));

    SelectionSetProperties preset;
    preset.AddValue("n", "Main", "Amount", "1");
    preset.AddValue("n", "Main", "Amount", "2");
    preset.AddValue("m", "Main", "Amount", "3");
    preset.AddValue("n", "Main", "Amount", "4");
    ASSERT_EQ(preset.GetValues().size(), 3u);
    EXPECT_EQ(preset.GetValues()[0].m_value, "1");
    EXPECT_EQ(preset.GetValues()[2].m_value, "4");
}

} // namespace
} // namespace Orvane::FXBase

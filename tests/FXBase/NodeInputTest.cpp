#include "FXBase/Application/NodeInputList.h"

#include "FXBaseTestUtil.h"
#include "TestEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::FXBase;
using Testing::Ref;

namespace {

// An engine node listing inputs of the given names (flag word 0, so records start
// unconnected) before the inputs of its envelopes.
class NamedInputsEngine : public Scenegraph::BaseNode {
public:
    explicit NamedInputsEngine(const std::vector<std::string>& names) : m_names(names)
    {
        for (const std::string& name : m_names) {
            m_inputs.push_back(std::make_unique<Core::NodeInput>(name.c_str(), 1000));
            m_inputs.back()->SetFlags(0);
        }
    }
    uint32_t GetInputs(Scenegraph::InputList& out) override
    {
        for (const auto& input : m_inputs)
            out.Add(input.get());
        return Scenegraph::BaseNode::GetInputs(out);
    }
    std::vector<std::string> m_names; // the inputs point at these texts
    std::vector<std::unique_ptr<Core::NodeInput>> m_inputs;
};

class InputsEffect : public Effect {
public:
    explicit InputsEffect(const std::vector<std::string>& names) : m_engine(names) {}
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    NamedInputsEngine m_engine;

protected:
    ~InputsEffect() override = default;
};

std::vector<std::string> DisplayNames(const std::vector<NodeInputRecord*>& records)
{
    std::vector<std::string> names;
    for (const NodeInputRecord* record : records)
        names.push_back(record->m_displayName);
    return names;
}

} // namespace

TEST(NodeInputs, NamesAreSplitIntoGroupsAlongTheirPaths)
{
    Ref<InputsEffect> node(new InputsEffect({"Colour", "Inputs::Image", "Inputs::Mask", "Inputs::Extra::Depth", "::",
                                             "A:B", "Image"}));
    node->Initialise();
    const InputTree& tree = node->GetInputTree();
    ASSERT_EQ(tree.size(), 3u);

    const InputTreeItem& root = *tree[0];
    EXPECT_TRUE(root.m_name.empty());
    EXPECT_TRUE(root.m_expanded);
    EXPECT_EQ(DisplayNames(root.m_records), (std::vector<std::string>{"Colour", "", "Image"}));
    EXPECT_EQ(root.m_records[1]->m_name, "::"); // no parts: under the root, no display name

    const InputTreeItem& inputs = *tree[1];
    EXPECT_EQ(inputs.m_name, "Inputs");
    EXPECT_EQ(inputs.m_fullName, "Inputs");
    EXPECT_FALSE(inputs.m_expanded);
    EXPECT_EQ(inputs.m_parent, nullptr);
    EXPECT_EQ(DisplayNames(inputs.m_records), (std::vector<std::string>{"Image", "Mask"}));
    ASSERT_EQ(inputs.m_items.size(), 1u);
    const InputTreeItem& extra = *inputs.m_items[0];
    EXPECT_EQ(extra.m_fullName, "Inputs::Extra");
    EXPECT_EQ(extra.m_parent, &inputs);
    EXPECT_EQ(DisplayNames(extra.m_records), (std::vector<std::string>{"Depth"}));
    EXPECT_EQ(extra.m_records[0]->m_group, &extra);

    EXPECT_EQ(tree[2]->m_name, "A"); // a single colon cuts too
    EXPECT_EQ(DisplayNames(tree[2]->m_records), (std::vector<std::string>{"B"}));

    // A rebuild starts from scratch.
    node->RebuildInputs();
    EXPECT_EQ(node->GetInputTree().size(), 3u);
    EXPECT_EQ(node->GetInputRecords().size(), 7u);
}

TEST(NodeInputs, SplitInputNameDropsEmptyPieces)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"A::B", {"A", "B"}}, {"A:B", {"A", "B"}}, {"::A", {"A"}}, {"", {}}, {":::", {}}, {"A::B::", {"A", "B"}}};
    for (const auto& [name, parts] : cases) {
        SCOPED_TRACE(name);
        NodeInputRecord record;
        record.m_name = name;
        std::vector<std::string> out = {"stale"};
        SplitInputName(record, out);
        EXPECT_EQ(out, parts);
    }
}

TEST(NodeInputs, LayoutGivesRowsToExpandedContentsOnly)
{
    // A root holding two inputs and one collapsed group item.
    NodeInputRecord first;
    NodeInputRecord second;
    InputTreeItem root;
    root.m_expanded = true;
    root.m_records = {&first, &second};
    auto group = std::make_unique<InputTreeItem>();
    group->m_name = "Group";
    NodeInputRecord hidden;
    group->m_records = {&hidden};
    InputTreeItem* groupItem = group.get();
    root.m_items.push_back(std::move(group));
    int32_t y = 0;
    LayoutInputTree(root, y, 20);
    EXPECT_EQ(first.m_rowRect, (GraphRect{0, 0, 130, 20}));
    EXPECT_EQ(second.m_rowRect, (GraphRect{0, 20, 130, 40}));
    EXPECT_EQ(groupItem->m_rect, (GraphRect{0, 40, 130, 60}));
    EXPECT_EQ(root.m_rect, (GraphRect{0, 0, 130, 60}));
    EXPECT_EQ(hidden.m_rowRect, GraphRect{});
    EXPECT_EQ(y, 60);

    // One input under the root and a collapsed top-level item with two.
    Ref<InputsEffect> node(new InputsEffect({"Colour", "Inputs::Image", "Inputs::Mask"}));
    node->RebuildInputs();
    node->LayoutInputs(20);
    const InputTree& tree = node->GetInputTree();
    EXPECT_EQ(node->GetInputRecords()[0].m_rowRect, (GraphRect{0, 0, 130, 20}));
    EXPECT_EQ(tree[0]->m_rect, (GraphRect{0, 0, 130, 20}));
    EXPECT_EQ(tree[1]->m_rect, (GraphRect{0, 20, 130, 40}));
    EXPECT_EQ(node->GetInputRecords()[1].m_rowRect, GraphRect{});

    // Expanded, the item's records follow its own row.
    tree[1]->m_expanded = true;
    node->LayoutInputs(20);
    EXPECT_EQ(node->GetInputRecords()[1].m_rowRect, (GraphRect{0, 40, 130, 60}));
    EXPECT_EQ(tree[1]->m_rect, (GraphRect{0, 20, 130, 80}));
}

TEST(NodeInputs, ConnectorSquaresRunDownThenRight)
{
    Ref<InputsEffect> node(new InputsEffect({"a", "b", "c", "d", "e", "f", "g"}));
    node->RebuildInputs();
    for (const char* name : {"a", "b", "c", "d", "f", "g"})
        node->AddInputLink("G", name);
    node->LayoutInputs(20);
    const NodeInputRecords& records = node->GetInputRecords();
    const std::vector<std::pair<int32_t, int32_t>> corners = {{-13, -11}, {-13, 2}, {-13, 15},
                                                              {-13, 28},  {1, 28},  {15, 28}};
    size_t k = 0;
    for (const NodeInputRecord& record : records) {
        SCOPED_TRACE(record.m_name);
        if (!record.m_connected) {
            EXPECT_EQ(record.m_connectorRect, GraphRect{}); // left as it was
            continue;
        }
        ASSERT_LT(k, corners.size());
        EXPECT_EQ(record.m_connectorRect,
                  (GraphRect{corners[k].first, corners[k].second, corners[k].first + 13, corners[k].second + 13}));
        ++k;
    }
    EXPECT_EQ(k, corners.size());
}

// The "Region 2D" node: the "Point <i>" properties "Num Points" keeps, the points its
// engine node gets, and the polygon edits of mouse events with the modifier keys.
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FwdNodeTestUtil.h"
#include "fwdfx/FwdRegion2DNode.h"
#include "platform/window/GLContext.h"
#include "platform/window/Input.h"
#include "scenegraph/Region2DNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace Region2DNodeTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Platform = Orvane::Platform;
namespace Scenegraph = Orvane::Scenegraph;

TEST(Region2DEngineNode, HoldsUpToThirtyTwoPointsWithTheirEnvelopesAndNoExtent)
{
    Scenegraph::Region2DNode node;
    EXPECT_EQ(node.GetTypeId(), 1733u);
    EXPECT_EQ(node.GetMarkedPoint(), -1);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_TRUE(node.AddPoint(static_cast<float>(i), 0.5f));
    EXPECT_FALSE(node.AddPoint(9.0f, 9.0f));
    EXPECT_EQ(node.GetPointCount(), 32u);
    EXPECT_FLOAT_EQ(node.GetPoint(31)[0], 31.0f);
    EXPECT_EQ(node.GetPointEnvelope(32, 0), nullptr);
    EXPECT_EQ(node.GetPointEnvelope(0, 2), nullptr);
    EXPECT_STREQ(node.GetPointEnvelope(31, 1)->m_name, "Point 31 Y");

    node.ClearPoints();
    node.AddPoint(0.0f, 0.0f);
    node.AddPoint(1.0f, 1.0f);
    Scenegraph::Envelope* buffer[8];
    Scenegraph::EnvelopeList envelopes(buffer, 8);
    EXPECT_EQ(node.GetEnvelopes(envelopes), 4u);
    EXPECT_EQ(envelopes.At(2), node.GetPointEnvelope(1, 0));
    EXPECT_EQ(envelopes.At(3), node.GetPointEnvelope(1, 1));
    Orvane::Core::BoundingBox bounds;
    node.GetLocalBounds(bounds);
    EXPECT_EQ(bounds.min.x, FLT_MAX);
    EXPECT_EQ(bounds.max.z, -FLT_MAX);
}

class Region2DNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::StartVideo());
        Platform::SetHeldModifiers(0);
        m_node = static_cast<FwdFX::FwdRegion2DNode*>(FwdFX::FwdNodeCatalogue(5, 50));
        ASSERT_NE(m_node, nullptr);
        m_document.Get().GetSelection().push_back({m_node, nullptr});
    }
    void TearDown() override
    {
        Platform::SetHeldModifiers(0);
        m_document.Get().GetSelection().clear();
        if (m_node)
            m_node->Release();
        Platform::StopVideo();
    }

    Scenegraph::Region2DNode& Engine() { return *static_cast<Scenegraph::Region2DNode*>(m_node->GetEngineNode()); }

    // The node's points given as "Point <i>" values.
    void SetPoints(const std::vector<std::pair<float, float>>& points)
    {
        FwdFX::Testing::Edit(m_node, "Attributes", "Num Points", std::to_string(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            FwdFX::Testing::Edit(m_node, "Points", ("Point " + std::to_string(i)).c_str(),
                                 std::to_string(points[i].first) + "," + std::to_string(points[i].second));
        m_node->EvaluateProperties(0.0f);
    }

    // One mouse event at (x, y); answers the number of property changes it recorded.
    size_t Mouse(float x, float y, bool down, uint32_t modifiers = 0)
    {
        Platform::SetHeldModifiers(modifiers);
        FXBase::MouseEvent event;
        event.m_x = x;
        event.m_y = y;
        event.m_buttons[0] = down;
        m_node->OnEvent(&event);
        Platform::SetHeldModifiers(0);
        return event.GetPropertyChanges().size();
    }

    std::vector<std::pair<float, float>> Current() const
    {
        std::vector<std::pair<float, float>> points;
        for (uint32_t i = 0; i < m_node->GetPointCount(); ++i)
            points.emplace_back(m_node->GetPoint(i)[0], m_node->GetPoint(i)[1]);
        return points;
    }

    FwdFX::Testing::PlayerDocument m_document;
    FwdFX::FwdRegion2DNode* m_node = nullptr;
};

TEST_F(Region2DNodeTest, NumPointsKeepsThePointPropertiesAndTheEngineGetsTheClampedCount)
{
    EXPECT_STREQ(m_node->GetTypeName(), "2D Region");
    // 0 still makes "Point 0"; the engine gets no point.
    FwdFX::Testing::Edit(m_node, "Attributes", "Num Points", "0");
    FXBase::Property* first = m_node->FindProperty("Points", "Point 0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetValueString(), "0.000000,0.000000");
    EXPECT_FLOAT_EQ(static_cast<FXBase::PropertyNumber*>(first)->GetRangeMin(), -1.0f);
    EXPECT_FLOAT_EQ(static_cast<FXBase::PropertyNumber*>(first)->GetRangeMax(), 1.0f);
    EXPECT_EQ(m_node->FindProperty("Points", "Point 1"), nullptr);
    EXPECT_EQ(Engine().GetPointCount(), 0u);

    // 40 makes points 0 to 31; the engine gets 32 with their envelopes bound.
    FwdFX::Testing::Edit(m_node, "Attributes", "Num Points", "40");
    EXPECT_NE(m_node->FindProperty("Points", "Point 31"), nullptr);
    EXPECT_EQ(m_node->FindProperty("Points", "Point 32"), nullptr);
    EXPECT_EQ(m_node->FindGroup("Points")->GetNumProperties(), 32u);
    EXPECT_EQ(Engine().GetPointCount(), 32u);
    FwdFX::Testing::Edit(m_node, "Points", "Point 31", "0.25,-0.5");
    EXPECT_FLOAT_EQ(Engine().GetPointEnvelope(31, 0)->GetDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ(Engine().GetPointEnvelope(31, 1)->GetDefaultValue(), -0.5f);

    // Fewer points take the others away.
    FwdFX::Testing::Edit(m_node, "Attributes", "Num Points", "2");
    EXPECT_EQ(m_node->FindGroup("Points")->GetNumProperties(), 2u);
    EXPECT_EQ(m_node->FindProperty("Points", "Point 2"), nullptr);
    EXPECT_EQ(Engine().GetPointCount(), 2u);
}

TEST_F(Region2DNodeTest, DraggingAPointStopsAtTheEdgeAndRecordsOncePerDrag)
{
    SetPoints({{-0.5f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}});
    // A click within 0.02 of point 1 selects it and starts the drag.
    EXPECT_EQ(Mouse(0.51f, 0.01f, true), 0u);
    EXPECT_EQ(m_node->GetSelectedPoint(), 1);
    EXPECT_TRUE(m_node->IsDragging());
    EXPECT_EQ(Engine().GetMarkedPoint(), 1);
    EXPECT_EQ(Mouse(3.0f, -2.0f, true), 1u);
    EXPECT_EQ(Mouse(0.75f, -2.0f, true), 0u);
    EXPECT_EQ(m_node->FindProperty("Points", "Point 1")->GetValueString(), "0.750000,-1.000000");
    EXPECT_FLOAT_EQ(Engine().GetPoint(1)[0], 0.75f);
    EXPECT_FLOAT_EQ(Engine().GetPoint(1)[1], -1.0f);
    EXPECT_EQ(Mouse(0.75f, -1.0f, false), 0u);
    EXPECT_FALSE(m_node->IsDragging());
    // The next drag records again.
    Mouse(0.75f, -1.0f, true);
    EXPECT_EQ(Mouse(0.7f, -0.9f, true), 1u);
}

TEST_F(Region2DNodeTest, ShiftClickInsertsAfterTheSelectionAndCtrlClickRemoves)
{
    SetPoints({{-0.5f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}});
    // Without Shift a click 0.03 from every point does nothing.
    EXPECT_EQ(Mouse(0.53f, 0.0f, true), 0u);
    EXPECT_EQ(m_node->GetPointCount(), 3u);
    Mouse(0.53f, 0.0f, false);

    // With Shift and nothing selected the point goes in after the last one.
    EXPECT_EQ(Mouse(0.53f, 0.0f, true, Platform::MOD_SHIFT), 1u);
    using Points = std::vector<std::pair<float, float>>;
    EXPECT_EQ(Current(), (Points{{-0.5f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.53f, 0.0f}}));
    EXPECT_EQ(m_node->GetSelectedPoint(), 3);
    EXPECT_TRUE(m_node->IsDragging());
    EXPECT_EQ(m_node->FindProperty("Attributes", "Num Points")->GetValueString(), "4");
    EXPECT_EQ(m_node->FindProperty("Points", "Point 3")->GetValueString(), "0.530000,0.000000");
    EXPECT_EQ(Engine().GetPointCount(), 4u);
    Mouse(0.53f, 0.0f, false);

    // Select point 0, then Shift-click: the new point follows point 0.
    Mouse(-0.5f, -0.5f, true);
    Mouse(-0.5f, -0.5f, false);
    Mouse(-0.8f, 0.8f, true, Platform::MOD_SHIFT);
    Mouse(-0.8f, 0.8f, false);
    EXPECT_EQ(Current(), (Points{{-0.5f, -0.5f}, {-0.8f, 0.8f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.53f, 0.0f}}));
    EXPECT_EQ(m_node->FindProperty("Points", "Point 2")->GetValueString(), "0.500000,0.000000");

    // Ctrl-click on point 1 takes it out; the others keep their order.
    EXPECT_EQ(Mouse(-0.8f, 0.8f, true, Platform::MOD_CONTROL), 1u);
    Mouse(-0.8f, 0.8f, false);
    EXPECT_EQ(Current(), (Points{{-0.5f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.53f, 0.0f}}));
    EXPECT_EQ(m_node->GetSelectedPoint(), -1);
    EXPECT_EQ(m_node->FindProperty("Points", "Point 4"), nullptr);
    EXPECT_EQ(m_node->FindProperty("Points", "Point 1")->GetValueString(), "0.500000,0.000000");
    EXPECT_EQ(Engine().GetPointCount(), 4u);
}

TEST_F(Region2DNodeTest, AnEmptyRegionTakesTheFirstPointAndCtrlClickLeavesTwoOfThree)
{
    FwdFX::Testing::Edit(m_node, "Attributes", "Num Points", "0");
    Mouse(0.1f, 0.2f, true, Platform::MOD_SHIFT);
    Mouse(0.1f, 0.2f, false);
    ASSERT_EQ(m_node->GetPointCount(), 1u);
    EXPECT_EQ(m_node->GetSelectedPoint(), 0);
    EXPECT_EQ(m_node->FindProperty("Points", "Point 0")->GetValueString(), "0.100000,0.200000");
    // The stored point survives the next evaluation of the properties.
    m_node->EvaluateProperties(0.0f);
    EXPECT_FLOAT_EQ(m_node->GetPoint(0)[0], 0.1f);

    SetPoints({{-0.5f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}});
    Mouse(-0.5f, -0.5f, true, Platform::MOD_CONTROL);
    using Points = std::vector<std::pair<float, float>>;
    EXPECT_EQ(Current(), (Points{{0.5f, 0.0f}, {0.0f, 0.5f}}));
}

TEST_F(Region2DNodeTest, AnotherSelectionAltOrAConsumedEventEditsNothing)
{
    SetPoints({{-0.5f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}});
    using Points = std::vector<std::pair<float, float>>;
    const Points before = Current();
    // Alt held.
    EXPECT_EQ(Mouse(0.3f, 0.3f, true, Platform::MOD_ALT | Platform::MOD_SHIFT), 0u);
    Mouse(0.5f, 0.0f, true, Platform::MOD_ALT);
    EXPECT_FALSE(m_node->IsDragging());
    // A consumed event.
    Platform::SetHeldModifiers(Platform::MOD_SHIFT);
    FXBase::MouseEvent used;
    used.m_x = 0.3f;
    used.m_buttons[0] = true;
    used.m_used = true;
    m_node->OnEvent(&used);
    Platform::SetHeldModifiers(0);
    // Another node first in the selection.
    auto* other = static_cast<FwdFX::FwdRegion2DNode*>(FwdFX::FwdNodeCatalogue(5, 50));
    m_document.Get().GetSelection().insert(m_document.Get().GetSelection().begin(), {other, nullptr});
    EXPECT_EQ(Mouse(0.3f, 0.3f, true, Platform::MOD_SHIFT), 0u);
    Mouse(0.5f, 0.0f, true);
    EXPECT_FALSE(m_node->IsDragging());
    EXPECT_EQ(Current(), before);
    m_document.Get().GetSelection().erase(m_document.Get().GetSelection().begin());
    other->Release();
}

} // namespace Region2DNodeTests

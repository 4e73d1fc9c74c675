// The drag object manager, the draw command list and the viewport input state.

#include "FXBase/Application/dragobject/DragObjectManager.h"
#include "FXBase/Application/dragobject/DrawCommandList.h"
#include "FXBase/Application/dragobject/ViewportInputState.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

TEST(DragObjectManager, HitTestTakesLeftAndTopEdgesAsInside)
{
    DragObjectManager manager;
    manager.AddDragObject(DragObject::Rectangle(7, true, 1, 10, 20, 30, 40));
    struct Case {
        int32_t x, y;
        bool hit;
    };
    const Case cases[] = {
        {10, 20, true},  {29, 39, true},  {20, 30, true},  {30, 25, false},
        {15, 40, false}, {9, 25, false},  {15, 19, false}, {30, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const DragObject* found = manager.HitTest(c.x, c.y);
        EXPECT_EQ(found != nullptr, c.hit);
        if (found) {
            EXPECT_EQ(found->m_id, 7);
        }
    }
}

TEST(DragObjectManager, HandleWinsOverTheBackgroundAndCirclesAreNotTested)
{
    DragObjectManager manager;
    manager.AddDragObject(DragObject::Circle(3, true, 2, 60, 60, 10));
    const int32_t corners[8] = {70, 70, 90, 70, 90, 90, 70, 90};
    manager.AddDragObject(DragObject::Quad(4, true, 2, corners));
    manager.AddDragObject(DragObject::Rectangle(5, true, 1, 10, 10, 20, 20, 0x00FF00, 1));
    manager.AddDragObject(DragObject::Rectangle(2147483647, false, 0, 0, 0, 100, 100));

    ASSERT_NE(manager.HitTest(15, 15), nullptr);
    EXPECT_EQ(manager.HitTest(15, 15)->m_id, 5);
    EXPECT_EQ(manager.HitTest(60, 60)->m_id, 2147483647);
    EXPECT_EQ(manager.HitTest(80, 80)->m_id, 2147483647);
    EXPECT_EQ(manager.HitTest(100, 50), nullptr);

    // Flags: the shape bit plus 1 for the flag argument; only the own shape's fields are set.
    EXPECT_EQ(manager.GetDragObject(0)->m_flags, DragObject::kFlagCircle | DragObject::kFlagHandle);
    EXPECT_EQ(manager.GetDragObject(0)->m_radius, 10);
    EXPECT_EQ(manager.GetDragObject(0)->m_colour, 0xFFFFFF);
    EXPECT_EQ(manager.GetDragObject(1)->m_flags, DragObject::kFlagQuad | DragObject::kFlagHandle);
    EXPECT_EQ(manager.GetDragObject(1)->m_quad[4], 90);
    EXPECT_EQ(manager.GetDragObject(2)->m_rectOption, 1);
    EXPECT_EQ(manager.GetDragObject(2)->m_colour, 0x00FF00);
    EXPECT_EQ(manager.GetDragObject(3)->m_flags, DragObject::kFlagRectangle);
    EXPECT_EQ(manager.GetDragObject(3)->m_rectOption, 0);
}

TEST(DragObjectManager, ClearKeepsTheCaptionAndIndexesAreChecked)
{
    DragObjectManager manager;
    manager.SetCaption("node : Cube ; camera : Orbit View");
    manager.SetCaptionColour(0x123456);
    manager.SetCaptionPosition(4, 9);
    manager.AddDragObject(DragObject::Rectangle(1, true, 1, 0, 0, 5, 5));
    manager.AddLine(0, 0, 10, 10, 0xFF0000);
    ASSERT_EQ(manager.GetNumLines(), 1u);
    EXPECT_EQ(manager.GetLines()[0].m_toX, 10);
    EXPECT_EQ(manager.GetLines()[0].m_colour, 0xFF0000);

    manager.Clear();
    EXPECT_EQ(manager.GetNumDragObjects(), 0u);
    EXPECT_EQ(manager.GetNumLines(), 0u);
    EXPECT_EQ(manager.GetCaption(), "node : Cube ; camera : Orbit View");
    EXPECT_EQ(manager.GetCaptionColour(), 0x123456);
    EXPECT_EQ(manager.GetCaptionX(), 4);
    EXPECT_EQ(manager.GetCaptionY(), 9);

    Orvane::Test::LogCapture capture;
    EXPECT_EQ(manager.GetDragObject(0), nullptr);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].expression, "index < GetNumDragObjects()");
    EXPECT_EQ(records[0].text, "index out of bounds");
}

TEST(DrawCommandList, AddersFillTheirFieldsAndCapacityDoublesFromSixteen)
{
    DrawCommandList list;
    EXPECT_EQ(list.GetCapacity(), 16u);
    list.MoveTo(1, 2);
    list.LineTo(3, 4);
    list.SetColour(0x00FFFF);
    list.FillRect(5, 6, 7, 8, 0x0000FF);
    const DrawCommand& move = list.GetCommand(0);
    EXPECT_EQ(move.m_type, DrawCommand::kMoveTo);
    EXPECT_EQ(move.m_x, 1);
    EXPECT_EQ(move.m_y, 2);
    EXPECT_EQ(move.m_colour, 0);
    EXPECT_EQ(list.GetCommand(1).m_type, DrawCommand::kLineTo);
    EXPECT_EQ(list.GetCommand(2).m_colour, 0x00FFFF);
    EXPECT_EQ(list.GetCommand(2).m_x, 0);
    const DrawCommand& rect = list.GetCommand(3);
    EXPECT_EQ(rect.m_type, DrawCommand::kFillRect);
    EXPECT_EQ(rect.m_left, 5);
    EXPECT_EQ(rect.m_bottom, 8);
    EXPECT_EQ(rect.m_colour, 0x0000FF);
    EXPECT_EQ(rect.m_x, 0);

    for (int i = 4; i < 17; ++i)
        list.MoveTo(i, i);
    EXPECT_EQ(list.GetCount(), 17u);
    EXPECT_EQ(list.GetCapacity(), 32u);
}

TEST(ViewportInputState, DefaultsAndHeldKeys)
{
    ViewportInputState input(true, false, 3);
    EXPECT_TRUE(input.m_createTrack);
    EXPECT_FALSE(input.m_createKey);
    EXPECT_EQ(input.m_interpolation, 3);
    EXPECT_EQ(input.m_time, 0);
    EXPECT_EQ(input.m_activeObjectId, -1);
    EXPECT_EQ(input.m_activeObjectMode, 0);
    EXPECT_EQ(input.m_wheel, 0);
    EXPECT_FALSE(input.m_buttons[0] || input.m_buttons[1] || input.m_buttons[2]);
    EXPECT_EQ(input.m_pickedNode, nullptr);

    EXPECT_FALSE(input.IsKeyHeld(ViewportInputState::kKeyLeftAlt));
    input.AddHeldKey(ViewportInputState::kKeyAlt);
    EXPECT_FALSE(input.IsKeyHeld(164));
    input.AddHeldKey(164);
    EXPECT_TRUE(input.IsKeyHeld(164));
    EXPECT_TRUE(input.IsKeyHeld(18));
    EXPECT_FALSE(input.IsKeyHeld(160));
}

} // namespace
} // namespace Orvane::FXBase

#include "FXBase/Application/dragobject/DragObjectManager.h"

#include "Core/System/Log.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\DragObjectManager";

DragObject MakeObject(int32_t id, bool flag, int32_t mode, int32_t shape, int32_t colour)
{
    DragObject object;
    object.m_id = id;
    object.m_flags = shape | (flag ? DragObject::kFlagHandle : 0);
    object.m_mode = mode;
    object.m_colour = colour;
    return object;
}

} // namespace

DragObject DragObject::Rectangle(int32_t id, bool flag, int32_t mode, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom)
{
    return Rectangle(id, flag, mode, left, top, right, bottom, kWhite, 0);
}

DragObject DragObject::Rectangle(int32_t id, bool flag, int32_t mode, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t colour, int32_t rectOption)
{
    DragObject object = MakeObject(id, flag, mode, kFlagRectangle, colour);
    object.m_left = left;
    object.m_top = top;
    object.m_right = right;
    object.m_bottom = bottom;
    object.m_rectOption = rectOption;
    return object;
}

DragObject DragObject::Circle(int32_t id, bool flag, int32_t mode, int32_t centreX, int32_t centreY, int32_t radius,
                              int32_t colour)
{
    DragObject object = MakeObject(id, flag, mode, kFlagCircle, colour);
    object.m_centreX = centreX;
    object.m_centreY = centreY;
    object.m_radius = radius;
    return object;
}

DragObject DragObject::Quad(int32_t id, bool flag, int32_t mode, const int32_t (&points)[8], int32_t colour)
{
    DragObject object = MakeObject(id, flag, mode, kFlagQuad, colour);
    std::copy(points, points + 8, object.m_quad);
    return object;
}

const DragObject* DragObjectManager::GetDragObject(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumDragObjects()) << "index out of bounds";
    if (index >= GetNumDragObjects())
        return nullptr;
    return &m_objects[index];
}

const DragObject* DragObjectManager::HitTest(int32_t x, int32_t y) const
{
    for (const DragObject& object : m_objects) {
        if (object.IsRectangle() && object.RectangleContains(x, y))
            return &object;
    }
    return nullptr;
}

} // namespace Orvane::FXBase

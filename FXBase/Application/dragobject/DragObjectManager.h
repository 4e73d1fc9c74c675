#pragma once
// The screen-space picture of one node's manipulator in an interactive view: the drag
// objects the pointer can grab (rectangles, circles and quads, each with an id chosen by
// the caller), coloured line segments, and a caption. Coordinates are viewport pixels;
// colours are 24-bit values held in an int32.
//
// Every effect owns one and rebuilds it in its transform pass; HitTest and the accessors
// serve an editor. Main thread only.

#include "FXBase/Application/dragobject/EditorSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

struct DragObject {
    // Flag bits: the constructor's flag argument, then the shape.
    static constexpr int32_t kFlagHandle = 1;
    static constexpr int32_t kFlagRectangle = 2;
    static constexpr int32_t kFlagCircle = 4;
    static constexpr int32_t kFlagQuad = 8;
    static constexpr int32_t kWhite = 0xFFFFFF;

    // The three shapes. `flag` adds kFlagHandle (the transform manipulator sets it on its
    // handles and leaves it clear on its whole-view background).
    static DragObject Rectangle(int32_t id, bool flag, int32_t mode, int32_t left, int32_t top, int32_t right,
                                int32_t bottom);
    static DragObject Rectangle(int32_t id, bool flag, int32_t mode, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t colour, int32_t rectOption);
    static DragObject Circle(int32_t id, bool flag, int32_t mode, int32_t centreX, int32_t centreY, int32_t radius,
                             int32_t colour = kWhite);
    // `points` holds the four corners as x, y pairs.
    static DragObject Quad(int32_t id, bool flag, int32_t mode, const int32_t (&points)[8], int32_t colour = kWhite);

    bool IsRectangle() const { return (m_flags & kFlagRectangle) != 0; }
    bool IsCircle() const { return (m_flags & kFlagCircle) != 0; }
    bool IsQuad() const { return (m_flags & kFlagQuad) != 0; }
    bool HasHandleFlag() const { return (m_flags & kFlagHandle) != 0; }
    // Left and top edges inside, right and bottom edges outside.
    bool RectangleContains(int32_t x, int32_t y) const
    {
        return x >= m_left && x < m_right && y >= m_top && y < m_bottom;
    }

    // Only the fields of the object's own shape are meaningful.
    int32_t m_id = 0;
    int32_t m_flags = 0;
    // What dragging does, chosen by the caller (the transform manipulator: 1 move,
    // 2 rotate, 3 scale).
    int32_t m_mode = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
    // The extra value of a coloured rectangle (square handles pass 1).
    int32_t m_rectOption = 0;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_radius = 0;
    int32_t m_quad[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t m_colour = kWhite;
};

struct DragLine {
    int32_t m_fromX = 0;
    int32_t m_fromY = 0;
    int32_t m_toX = 0;
    int32_t m_toY = 0;
    int32_t m_colour = 0;
};

class DragObjectManager {
public:
    // Empties the drag objects and the lines; the caption, its colour and position stay.
    void Clear()
    {
        m_objects.clear();
        m_lines.clear();
    }
    void AddDragObject(const DragObject& object) { m_objects.push_back(object); }
    void AddLine(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t colour)
    {
        m_lines.push_back(DragLine{fromX, fromY, toX, toY, colour});
    }

    uint32_t GetNumDragObjects() const { return static_cast<uint32_t>(m_objects.size()); }
    // Null, with an assertion report, at or beyond the count.
    const DragObject* GetDragObject(uint32_t index) const;
    const std::vector<DragObject>& GetDragObjects() const { return m_objects; }
    uint32_t GetNumLines() const { return static_cast<uint32_t>(m_lines.size()); }
    const std::vector<DragLine>& GetLines() const { return m_lines; }

    // The first rectangle object, in list order, that holds the point (left and top
    // edges inside, right and bottom edges outside); null when none does. Circles and
    // quads are not tested.
    const DragObject* HitTest(int32_t x, int32_t y) const;

    void SetCaption(const std::string& caption) { m_caption = caption; }
    const std::string& GetCaption() const { return m_caption; }
    void SetCaptionColour(int32_t colour) { m_captionColour = colour; }
    int32_t GetCaptionColour() const { return m_captionColour; }
    void SetCaptionPosition(int32_t x, int32_t y)
    {
        m_captionX = x;
        m_captionY = y;
    }
    int32_t GetCaptionX() const { return m_captionX; }
    int32_t GetCaptionY() const { return m_captionY; }

private:
    std::vector<DragObject> m_objects;
    std::vector<DragLine> m_lines;
    std::string m_caption;
    int32_t m_captionColour = DragObject::kWhite;
    int32_t m_captionX = 0;
    int32_t m_captionY = 0;
};

} // namespace Orvane::FXBase

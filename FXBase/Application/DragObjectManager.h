#pragma once
// A node's on-screen handles in an interactive view: drag objects (rectangles, points
// with a radius, quads) and plain lines, in view pixels, with a name and a colour.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

struct DragObject {
    // Shapes; kShapeHandle is added for handles.
    static constexpr int32_t kShapeHandle = 1;
    static constexpr int32_t kShapeRectangle = 2;
    static constexpr int32_t kShapePoint = 4;
    static constexpr int32_t kShapeQuad = 8;

    int32_t m_id = 0;
    int32_t m_shape = kShapeRectangle;
    // 1 move, 2 rotate, 3 scale.
    int32_t m_manipulation = 0;
    // Rectangle: left, top, right, bottom and one more integer; point: x, y and radius in
    // the first three; quad: four points (x, y) in order.
    int32_t m_geometry[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t m_colour = 0xFFFFFF;
};

struct DragLine {
    int32_t m_x0 = 0;
    int32_t m_y0 = 0;
    int32_t m_x1 = 0;
    int32_t m_y1 = 0;
    uint32_t m_colour = 0;
};

class DragObjectManager {
public:
    // Empties both lists; the name and the colour stay.
    void Clear()
    {
        m_objects.clear();
        m_lines.clear();
    }
    void AddLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
    {
        m_lines.push_back(DragLine{x0, y0, x1, y1, colour});
    }
    void AddObject(const DragObject& object) { m_objects.push_back(object); }

    const std::vector<DragObject>& GetObjects() const { return m_objects; }
    // Appends to `out` every rectangle object that contains the point (edges included).
    void HitTest(int32_t x, int32_t y, std::vector<const DragObject*>& out) const
    {
        for (const DragObject& object : m_objects) {
            if ((object.m_shape & ~DragObject::kShapeHandle) != DragObject::kShapeRectangle)
                continue;
            if (x >= object.m_geometry[0] && x <= object.m_geometry[2] && y >= object.m_geometry[1] &&
                y <= object.m_geometry[3])
                out.push_back(&object);
        }
    }
    const std::vector<DragLine>& GetLines() const { return m_lines; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    uint32_t GetColour() const { return m_colour; }

private:
    std::vector<DragObject> m_objects;
    std::vector<DragLine> m_lines;
    std::string m_name;
    uint32_t m_colour = 0xFFFFFF;
};

// The interactive view's manipulator state, shared by every view of the process.
enum ManipulatorMode : int32_t {
    kManipulatorMove = 0,
    kManipulatorRotate = 1,
    kManipulatorScale = 2,
    kManipulatorUniformScale = 3,
};
// 2 is the node's own (inherited) axes; any other value the world axes.
constexpr int32_t kTransformSpaceLocal = 2;
constexpr int32_t kTransformSpaceWorld = 1;

int32_t GetManipulatorMode();
void SetManipulatorMode(int32_t mode);
int32_t GetTransformSpace();
void SetTransformSpace(int32_t space);

} // namespace Orvane::FXBase

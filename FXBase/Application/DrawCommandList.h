#pragma once
// Drawing commands that node code hands to an editor's widget painter: move to, line to,
// set colour and filled rectangles, in view pixels with y growing downward. The list
// grows by doubling from 16 entries.

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

struct DrawCommand {
    enum Kind : int32_t {
        kMoveTo = 0,
        kLineTo = 1,
        kSetColour = 2,
        kRect = 3,
    };

    Kind m_kind = kMoveTo;
    // Move and line: x, y in the first two; rectangle: left, top, right, bottom.
    int32_t m_values[4] = {0, 0, 0, 0};
    uint32_t m_colour = 0;
};

class DrawCommandList {
public:
    static constexpr uint32_t kInitialCapacity = 16;

    DrawCommandList() { m_commands.reserve(kInitialCapacity); }

    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void SetColour(uint32_t colour);
    void AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
    void Clear() { m_commands.clear(); }

    uint32_t GetCount() const { return static_cast<uint32_t>(m_commands.size()); }
    const DrawCommand& GetCommand(uint32_t index) const { return m_commands[index]; }
    const std::vector<DrawCommand>& GetCommands() const { return m_commands; }

    // Plots the cubic Bernstein curve of four coefficients into the rectangle (left, top,
    // right, bottom) with a zero line, coefficient markers and two guide lines. The
    // clamp flags limit the plotted range to values at least 0 and at most 1.
    static void AddCoeffsCurve(DrawCommandList* commands, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               const float coefficients[4], bool clampBelowZero, bool clampAboveOne);

private:
    void Append(const DrawCommand& command);

    std::vector<DrawCommand> m_commands;
};

} // namespace Orvane::FXBase

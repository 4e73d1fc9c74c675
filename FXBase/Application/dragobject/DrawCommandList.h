#pragma once
// Drawing commands in which nodes describe custom property widgets for an editor's
// painter: move to, line to, set colour and filled rectangles, in view pixels with y
// growing downward. Fields a command does not use are 0. The list's capacity doubles
// from 16 entries.

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

struct DrawCommand {
    enum Type : int32_t {
        kMoveTo = 0,
        kLineTo = 1,
        kSetColour = 2,
        kFillRect = 3,
    };

    int32_t m_type = kMoveTo;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
    int32_t m_colour = 0;
};

class DrawCommandList {
public:
    static constexpr uint32_t kInitialCapacity = 16;

    DrawCommandList() { m_commands.reserve(kInitialCapacity); }

    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void SetColour(int32_t colour);
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour);
    void Clear() { m_commands.clear(); }

    uint32_t GetCount() const { return static_cast<uint32_t>(m_commands.size()); }
    // The caller keeps the index below the count.
    const DrawCommand& GetCommand(uint32_t index) const { return m_commands[index]; }
    const std::vector<DrawCommand>& GetCommands() const { return m_commands; }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(m_commands.capacity()); }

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

#include "FXBase/Application/dragobject/DrawCommandList.h"

#include <algorithm>

namespace Orvane::FXBase {

void DrawCommandList::Append(const DrawCommand& command)
{
    if (m_commands.size() == m_commands.capacity())
        m_commands.reserve(std::max<size_t>(kInitialCapacity, m_commands.capacity() * 2));
    m_commands.push_back(command);
}

void DrawCommandList::MoveTo(int32_t x, int32_t y)
{
    DrawCommand command;
    command.m_type = DrawCommand::kMoveTo;
    command.m_x = x;
    command.m_y = y;
    Append(command);
}

void DrawCommandList::LineTo(int32_t x, int32_t y)
{
    DrawCommand command;
    command.m_type = DrawCommand::kLineTo;
    command.m_x = x;
    command.m_y = y;
    Append(command);
}

void DrawCommandList::SetColour(int32_t colour)
{
    DrawCommand command;
    command.m_type = DrawCommand::kSetColour;
    command.m_colour = colour;
    Append(command);
}

void DrawCommandList::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour)
{
    DrawCommand command;
    command.m_type = DrawCommand::kFillRect;
    command.m_left = left;
    command.m_top = top;
    command.m_right = right;
    command.m_bottom = bottom;
    command.m_colour = colour;
    Append(command);
}

void DrawCommandList::AddCoeffsCurve(DrawCommandList* commands, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom, const float coefficients[4], bool clampBelowZero,
                                     bool clampAboveOne)
{
    if (!commands || !coefficients)
        return;
    float lo = *std::min_element(coefficients, coefficients + 4);
    float hi = *std::max_element(coefficients, coefficients + 4);
    if (clampBelowZero) {
        lo = std::max(lo, 0.0f);
        hi = std::max(hi, 0.0f);
    }
    if (clampAboveOne) {
        lo = std::min(lo, 1.0f);
        hi = std::min(hi, 1.0f);
        if (clampBelowZero) {
            lo = 0.0f;
            hi = 1.0f;
        }
    }
    hi += 1e-5f;
    const auto clampValue = [&](float v) {
        if (clampBelowZero)
            v = std::max(v, 0.0f);
        if (clampAboveOne)
            v = std::min(v, 1.0f);
        return v;
    };

    const int32_t plotLeft = left + 2;
    const int32_t plotRight = right - 2;
    const int32_t plotWidth = plotRight - plotLeft;
    const float span = static_cast<float>(top - bottom + 4);
    const auto plotY = [&](float v) {
        return static_cast<int32_t>(static_cast<float>(bottom - 2) + (v - lo) / (hi - lo) * span);
    };

    if (!clampBelowZero) {
        const int32_t zeroY = plotY(0.0f);
        if (zeroY >= std::min(top + 2, bottom - 2) && zeroY <= std::max(top + 2, bottom - 2)) {
            commands->SetColour(0x505050);
            commands->MoveTo(plotLeft, zeroY);
            commands->LineTo(plotRight, zeroY);
        }
    }

    commands->SetColour(0);
    for (int32_t x = plotLeft; x <= plotRight; ++x) {
        const float u = plotWidth > 0 ? static_cast<float>(x - plotLeft) / static_cast<float>(plotWidth) : 0.0f;
        const float v = 1.0f - u;
        const float w = v * v * v * coefficients[0] + 3.0f * v * v * u * coefficients[1] +
                        3.0f * v * u * u * coefficients[2] + u * u * u * coefficients[3];
        const int32_t y = plotY(clampValue(w));
        if (x == plotLeft)
            commands->MoveTo(x, y);
        else
            commands->LineTo(x, y);
    }

    for (int i = 0; i < 4; ++i) {
        const int32_t x = left + static_cast<int32_t>(static_cast<float>(i) * 0.33333334f * static_cast<float>(plotWidth));
        const int32_t y = static_cast<int32_t>(static_cast<float>(bottom) +
                                               (clampValue(coefficients[i]) - lo) / (hi - lo) * span);
        commands->FillRect(x, y - 4, x + 4, y, 0x323232);
        if (i == 1 || i == 2) {
            commands->SetColour(0x969696);
            commands->MoveTo(x + 2, bottom);
            commands->LineTo(x + 2, top);
        }
    }
}

} // namespace Orvane::FXBase

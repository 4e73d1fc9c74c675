#include "Core/Math/PressureFloor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Orvane::Core {

PressureFloor* PressureFloor::s_instance = nullptr;
float PressureFloor::s_testPosition = 0.03f;
double PressureFloor::s_testCounter = 0.0;

namespace {

constexpr int32_t s_cells = PressureFloor::max_size * PressureFloor::max_size;

bool ValidSize(int32_t width, int32_t height)
{
    return width >= 0 && height >= 0 && width <= PressureFloor::max_size && height <= PressureFloor::max_size;
}

// Flushes denormal results to zero while alive: the decaying wave would otherwise
// spend its tail in slow denormal arithmetic. The previous mode is restored.
class FlushDenormalResults {
public:
#if defined(__SSE__)
    FlushDenormalResults() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | _MM_FLUSH_ZERO_ON); }
    ~FlushDenormalResults() { _mm_setcsr(m_saved); }

private:
    unsigned int m_saved;
#endif
};

} // namespace

PressureFloor::PressureFloor()
    : m_values(new float[s_cells]()),
      m_deltas(new float[s_cells]()),
      m_peaks(new float[s_cells]()),
      m_flowA(new Vector2[s_cells]),
      m_flowB(new Vector2[s_cells]),
      m_width(max_size),
      m_height(max_size),
      m_frames(nullptr),
      m_times(nullptr),
      m_frameCount(0)
{
    s_instance = this;
}

PressureFloor::~PressureFloor()
{
    delete[] m_values;
    delete[] m_deltas;
    delete[] m_peaks;
    delete[] m_flowA;
    delete[] m_flowB;
    if (s_instance == this)
        s_instance = nullptr;
}

void PressureFloor::SetSize(int32_t width, int32_t height)
{
    if (!ValidSize(width, height))
        return;
    m_width = width;
    m_height = height;
}

void PressureFloor::SetRecording(const float* frames, const double* times, uint32_t frameCount, int32_t width,
                                 int32_t height)
{
    if (frames && !ValidSize(width, height))
        return;
    m_frames = frames;
    m_times = times;
    m_frameCount = frameCount;
    m_width = frames ? width : 96;
    m_height = frames ? height : 96;
}

void PressureFloor::Update(const float* values, int32_t width, int32_t height)
{
    if (!ValidSize(width, height) || !values)
        return;
    m_width = width;
    m_height = height;
    const int32_t cells = width * height;
    for (int32_t i = 0; i < cells; ++i) {
        const float v = values[i];
        m_deltas[i] = v - m_values[i];
        m_values[i] = v;
        float peak = m_peaks[i];
        if (peak > 0.0001f)
            peak *= 0.98f;
        m_peaks[i] = std::max(peak, v);
    }
    ComputeFlow();
}

void PressureFloor::ApplyCell(int32_t index, float v)
{
    m_deltas[index] = v - m_values[index];
    m_values[index] = v;
    m_peaks[index] = std::max(m_peaks[index] * 0.98f, v);
}

void PressureFloor::UpdateFromRecording(double time, float step)
{
    const int32_t cells = m_width * m_height;
    if (m_frames && m_times && m_frameCount >= 1) {
        // Loop over the recording's length; a last time of 0 (or anything that is not
        // a positive number) pins the time to 0.
        double t = time > 0.0 ? time : 0.0;
        const double last = m_times[m_frameCount - 1];
        if (!(last > 0.0)) {
            t = 0.0;
        } else {
            // A time of many lengths is reduced at once so that the loop stays short.
            if (t > last * 1048576.0) {
                t = std::fmod(t, last);
                if (t == 0.0)
                    t = last;
            }
            while (t > last)
                t -= last;
        }
        // The last frame whose time is not after t; frame 0 when even the first is later.
        const double* later = std::upper_bound(m_times, m_times + m_frameCount, t);
        const std::size_t frame = later == m_times ? 0 : static_cast<std::size_t>(later - m_times) - 1;
        const float* values = m_frames + frame * static_cast<std::size_t>(cells);
        for (int32_t i = 0; i < cells; ++i)
            ApplyCell(i, values[i]);
        ComputeFlow();
        return;
    }

    // Test pattern: every eleventh row lit in one column that moves across the floor.
    const int32_t column = static_cast<int32_t>(static_cast<float>(m_width) * s_testPosition);
    for (int32_t r = 0; r < m_height; ++r) {
        for (int32_t c = 0; c < m_width; ++c)
            ApplyCell(r * m_width + c, (r % 11 == 0 && c == column) ? 1.0f : 0.0f);
    }
    s_testPosition += step * 0.12f;
    if (s_testPosition > 0.97f)
        s_testPosition = 0.03f;
    s_testCounter += 0.005;
    ComputeFlow();
}

void PressureFloor::ComputeFlow()
{
    FlushDenormalResults flush;
    const int32_t w = m_width;
    const int32_t h = m_height;

    // Distance and weight of each neighbour offset within 3 cells.
    float distance[7][7];
    float weight[7][7];
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const float D = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            distance[dy + 3][dx + 3] = D;
            weight[dy + 3][dx + 3] = 1.0f - D / 9.0f;
        }
    }

    // Flow from the differences of the changes: each cell's flow points along the
    // weighted directions to neighbours that changed less.
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            const float m = m_deltas[r * w + c];
            float sumX = 0.0f;
            float sumY = 0.0f;
            float total = 0.0f;
            for (int dy = -3; dy <= 3; ++dy) {
                const int32_t rr = r + dy;
                if (rr < 0 || rr >= h)
                    continue;
                for (int dx = -3; dx <= 3; ++dx) {
                    const int32_t cc = c + dx;
                    if (cc < 0 || cc >= w || (dx == 0 && dy == 0))
                        continue;
                    const float d = m - m_deltas[rr * w + cc];
                    if (d < -0.00001f || d > 0.00001f) {
                        const float D = distance[dy + 3][dx + 3];
                        const float F = weight[dy + 3][dx + 3];
                        sumX += F * d * static_cast<float>(dx) / D;
                        sumY += F * d * static_cast<float>(dy) / D;
                        total += F;
                    }
                }
            }
            const float k = total > 0.00001f ? 1.0f / total : total;
            m_flowB[r * w + c] = Vector2(k * sumX, k * sumY);
        }
    }

    // Damped wave step over the current field's four direct neighbours.
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            Vector2 S;
            if (c > 0)
                S = S + m_flowA[r * w + c - 1];
            if (c + 1 < w)
                S = S + m_flowA[r * w + c + 1];
            if (r > 0)
                S = S + m_flowA[(r - 1) * w + c];
            if (r + 1 < h)
                S = S + m_flowA[(r + 1) * w + c];
            Vector2& b = m_flowB[r * w + c];
            b = Vector2((0.25f * S.x - b.x) * 0.995f, (0.25f * S.y - b.y) * 0.995f);
        }
    }
    std::swap(m_flowA, m_flowB);
}

} // namespace Orvane::Core

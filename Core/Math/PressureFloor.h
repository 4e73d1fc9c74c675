#pragma once
// State of a pressure-sensitive floor as a grid of at most 128 x 128 cells: the
// current pressure per cell, its change since the last update, a slowly decaying
// peak, and a 2D flow vector per cell that follows the pressure changes and spreads
// like a damped wave.
//
// Input comes live (a whole frame of cell values) or from a recording (frames with
// times, owned by whoever hands them over) played back by time; without a recording a
// test pattern moves across the floor. There is at most one grid per process, reached
// through GetInstance, which is null while no grid exists. Nothing in the player
// creates one; a build that wants live input creates it at start-up.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Core {

class PressureFloor {
public:
    static constexpr int32_t max_size = 128;

    // All cells zero, 128 x 128, no recording; becomes the process-wide instance.
    PressureFloor();
    // Clears the process-wide pointer.
    ~PressureFloor();
    PressureFloor(const PressureFloor&) = delete;
    PressureFloor& operator=(const PressureFloor&) = delete;

    static PressureFloor* GetInstance() { return s_instance; }

    // Sizes above 128 are refused and leave the grid as it is.
    void SetSize(int32_t width, int32_t height);

    // Frames (frameCount x width x height values, row-major) and their ascending times
    // in seconds, or null frames to drop the recording (the size becomes 96 x 96).
    // Nothing is copied: the arrays must outlive their use. A recording whose size
    // exceeds 128 is refused and leaves the grid as it is.
    void SetRecording(const float* frames, const double* times, uint32_t frameCount, int32_t width,
                      int32_t height);

    // Live input: a whole frame of width x height values (row-major). Ignored when
    // width or height exceeds 128.
    void Update(const float* values, int32_t width, int32_t height);

    // Recorded input at the time (looping over the recording's length), or the test
    // pattern, advanced by step, when there is no recording.
    void UpdateFromRecording(double time, float step);

    // The recording's cell array as handed over; null without a recording.
    const float* GetRecordingFrames() const { return m_frames; }
    uint32_t GetRecordingFrameCount() const { return m_frameCount; }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // Cell (row, column) is at row x width + column.
    const float* GetValues() const { return m_values; }
    const float* GetDeltas() const { return m_deltas; }
    const float* GetPeaks() const { return m_peaks; }
    const Vector2* GetFlow() const { return m_flowA; }

    // Test-pattern state, shared by the process.
    static float GetTestPatternPosition() { return s_testPosition; }
    static double GetTestPatternCounter() { return s_testCounter; }

private:
    // One cell of recorded or test-pattern input (the peak always decays).
    void ApplyCell(int32_t index, float v);
    void ComputeFlow();

    float* m_values;
    float* m_deltas;
    float* m_peaks;
    Vector2* m_flowA; // the current flow field (what readers use)
    Vector2* m_flowB; // the working flow field
    int32_t m_width;
    int32_t m_height;
    const float* m_frames;
    const double* m_times;
    uint32_t m_frameCount;

    static PressureFloor* s_instance;
    static float s_testPosition;
    static double s_testCounter;
};

} // namespace Orvane::Core

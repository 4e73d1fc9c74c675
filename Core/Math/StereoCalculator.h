#pragma once
// Relates a stereoscopic viewing set-up (screen size, viewing distance, eye separation)
// to a stereo camera pair (interaxial separation, convergence distance) through the
// on-screen parallax of the nearest and farthest scene depths. Parallaxes are in percent
// of the screen width; lengths in metres, the screen diagonal in inches.
// 10,000,000 stands for an infinite distance or an unbounded parallax.

namespace Orvane::Core {

class StereoCalculator {
public:
    static constexpr float kInfinite = 10000000.0f;

    float m_eyeSeparation;    // largest allowed positive parallax on the screen
    float m_viewingDistance;  // f: width / 2 / tan(angle / 2)
    float m_nearParallax;     // percent of the screen width, negative in front of it
    float m_farParallax;      // percent of the screen width
    float m_screenWidth;      // w
    float m_screenHeight;
    float m_screenDiagonal;   // inches
    float m_interaxial;       // t
    float m_imageShift;       // h = f t / C
    float m_convergence;      // C
    float m_nearDistance;
    float m_farDistance;

    // A 24-inch screen seen at 45 degrees, t = h = 0.0001 (so C = f).
    StereoCalculator();

    // The angle is both the diagonal's angle to the horizontal and the horizontal field
    // of view.
    void SetScreen(float angle, float diagonalInches);
    float ParallaxAt(float distance) const;
    float DistanceAt(float parallax) const;
    void UpdateParallax();
    void UpdateDistances();
    // C = t f / h; with h exactly 0, C becomes infinite and the answer is 0. Answers C.
    float ConvergenceFromShift();
    // h = f / C t. Answers h.
    float ShiftFromConvergence();
    // Interaxial, shift and convergence that put the near and far parallaxes at the near
    // and far distances. Answers r = (far - f) t / far.
    float SolveFromBudget();
    // Keeps t and the depth range and moves the near distance until the parallax budget
    // is met; then re-solves shift and convergence. Answers r.
    float SolveNearDistance();
    // Fits the camera pair to a scene depth range. Mode 0 keeps the far parallax and lets
    // the near one follow, mode 1 keeps the near parallax and lets the far one follow,
    // mode 2 puts the zero-parallax plane at the nearest depth. The near and far parallax
    // and distance fields are restored; interaxial, shift and convergence are the results.
    void FitToDepthRange(float sceneNear, float sceneFar, float convergenceHint, int mode,
                         bool clampToEyeSeparation, bool keepConvergence);
};

} // namespace Orvane::Core

#include "Core/Math/StereoCalculator.h"

#include <cmath>

namespace Orvane::Core {

StereoCalculator::StereoCalculator()
{
    m_eyeSeparation = 0.064f;
    m_screenWidth = std::cos(0.7853982f) * 0.6096f;
    m_screenHeight = std::sin(0.7853982f) * 0.6096f;
    m_screenDiagonal = 24.0f;
    m_viewingDistance = 0.5f * m_screenWidth / std::tan(0.3926991f);
    m_nearParallax = -0.2f;
    m_farParallax = 2.0f;
    m_interaxial = 0.0001f;
    m_imageShift = 0.0001f;
    // t and h are equal, so C = f t / h is f.
    m_convergence = m_viewingDistance;
    m_nearDistance = 0.1f;
    m_farDistance = 10.0f;
}

void StereoCalculator::SetScreen(float angle, float diagonalInches)
{
    const float d = diagonalInches / 39.37008f;
    m_screenWidth = std::cos(angle) * d;
    m_screenHeight = std::sin(angle) * d;
    m_screenDiagonal = diagonalInches;
    m_viewingDistance = m_screenWidth * 0.5f / std::tan(angle * 0.5f);
}

float StereoCalculator::ParallaxAt(float z) const
{
    if (z <= 0.0f)
        return kInfinite;
    return (m_imageShift - m_imageShift * m_convergence / z) / m_screenWidth * 100.0f;
}

float StereoCalculator::DistanceAt(float parallax) const
{
    const float s = parallax / 100.0f * m_screenWidth;
    if (s > m_imageShift - 0.00001f)
        return kInfinite;
    return m_imageShift * m_convergence / (m_imageShift - s);
}

void StereoCalculator::UpdateParallax()
{
    m_nearParallax = ParallaxAt(m_nearDistance);
    m_farParallax = ParallaxAt(m_farDistance);
}

void StereoCalculator::UpdateDistances()
{
    m_nearDistance = DistanceAt(m_nearParallax);
    m_farDistance = DistanceAt(m_farParallax);
}

float StereoCalculator::ConvergenceFromShift()
{
    if (m_imageShift == 0.0f) {
        m_convergence = kInfinite;
        return 0.0f;
    }
    m_convergence = m_interaxial * m_viewingDistance / m_imageShift;
    return m_convergence;
}

float StereoCalculator::ShiftFromConvergence()
{
    m_imageShift = m_viewingDistance / m_convergence * m_interaxial;
    return m_imageShift;
}

float StereoCalculator::SolveFromBudget()
{
    const float w = m_screenWidth;
    const float f = m_viewingDistance;
    const float nearD = m_nearDistance;
    const float farD = m_farDistance;
    const float t = std::fabs((m_farParallax - m_nearParallax) / 100.0f * w) * nearD / f * farD / (farD - nearD);
    const float r = (farD - f) * t / farD;
    m_interaxial = t;
    m_imageShift = t - r + m_farParallax / 100.0f * w;
    m_convergence = t * f / m_imageShift;
    return r;
}

float StereoCalculator::SolveNearDistance()
{
    const float w = m_screenWidth;
    const float f = m_viewingDistance;
    const float t = m_interaxial;
    const float range = m_farDistance - m_nearDistance;
    const float budget = std::fabs((m_farParallax - m_nearParallax) / 100.0f * w);
    const float a = budget / (f * range);
    const float b = budget / f;
    const float root = std::sqrt(b * b + 4.0f * a * t);
    float nearD = (root - b) / (2.0f * a);
    if (nearD < 0.0f)
        nearD = (-b - root) / (2.0f * a);
    m_nearDistance = nearD;
    m_farDistance = nearD + range;
    const float r = (m_farDistance - f) * t / m_farDistance;
    m_imageShift = t - r + m_farParallax / 100.0f * w;
    m_convergence = t * f / m_imageShift;
    return r;
}

// A simple solver of the fitting contract (nothing in the system calls it): the budget
// is met on [sceneNear, sceneFar] by SolveFromBudget, or, with a fixed convergence, by
// scaling the interaxial so that the anchored parallax holds.
void StereoCalculator::FitToDepthRange(float sceneNear, float sceneFar, float convergenceHint, int mode,
                                       bool clampToEyeSeparation, bool keepConvergence)
{
    if (!(sceneNear > 0.0f) || !(sceneFar > sceneNear))
        return;

    const float savedNearParallax = m_nearParallax;
    const float savedFarParallax = m_farParallax;
    const float savedNearDistance = m_nearDistance;
    const float savedFarDistance = m_farDistance;
    const float w = m_screenWidth;
    const float f = m_viewingDistance;

    float nearBudget = m_nearParallax;
    float farBudget = m_farParallax;
    if (clampToEyeSeparation) {
        const float farMetres = farBudget / 100.0f * w;
        if (farMetres > m_eyeSeparation) {
            const float k = m_eyeSeparation / farMetres;
            farBudget *= k;
            if (nearBudget > 0.0f)
                nearBudget *= k;
        }
    }

    m_nearDistance = sceneNear;
    m_farDistance = sceneFar;
    m_nearParallax = nearBudget;
    m_farParallax = farBudget;

    // The convergence to hold, if any: the current one, else a positive hint.
    float fixedC = 0.0f;
    if (keepConvergence)
        fixedC = m_convergence;
    else if (convergenceHint > 0.0f)
        fixedC = convergenceHint;

    if (mode == 2) {
        m_nearParallax = 0.0f;
        SolveFromBudget();
    } else if (fixedC > 0.0f && fixedC < kInfinite) {
        // Parallax in metres at z for interaxial t and convergence C: t f (1/C - 1/z).
        const float anchorZ = mode == 0 ? sceneFar : sceneNear;
        const float anchorParallax = mode == 0 ? farBudget : nearBudget;
        const float factor = f * (1.0f / fixedC - 1.0f / anchorZ);
        const float t = anchorParallax / 100.0f * w / factor;
        if (std::isfinite(t) && t > 0.0f) {
            m_interaxial = t;
            m_convergence = fixedC;
            ShiftFromConvergence();
            UpdateParallax();
            // A near parallax beyond its budget is shifted back, keeping the range.
            if (m_nearParallax < nearBudget) {
                const float shift = nearBudget - m_nearParallax;
                m_nearParallax += shift;
                m_farParallax += shift;
                SolveFromBudget();
            }
        } else {
            SolveFromBudget();
        }
    } else {
        SolveFromBudget();
    }

    m_nearParallax = savedNearParallax;
    m_farParallax = savedFarParallax;
    m_nearDistance = savedNearDistance;
    m_farDistance = savedFarDistance;
}

} // namespace Orvane::Core

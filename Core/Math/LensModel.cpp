#include "Core/Math/LensModel.h"

namespace Orvane::Core {

LensModel::LensModel() { Reset(); }

void LensModel::Reset()
{
    m_eyeSeparation = 0.064f;
    m_distortion = -0.2f;
    m_distortionExponent = 2.0f;
    m_focalLength = 24.0f;
    m_tolerance = 0.0001f;
    m_nearPlane = 0.1f;
    m_farPlane = 10.0f;
    m_fieldOfViewDegrees = 45.0f;
}

} // namespace Orvane::Core

#pragma once
// An environment map that a node offers to the view during traversal; the forward light
// buffer takes the first four of the render context's list.

#include "Core/Math/Matrix.h"

#include <cstdint>

namespace Orvane::Fwd {

struct EnvmapEntry {
    Core::Matrix4 m_world;
    float m_brightness = 1.0f;
    int32_t m_mode = 0;
};

} // namespace Orvane::Fwd

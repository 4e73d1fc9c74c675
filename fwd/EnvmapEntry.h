#pragma once
// An environment map that a node offers to the view during traversal; the forward light
// buffer takes the first four of the render context's list.

#include "Core/Math/Matrix.h"

#include <cstdint>

namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

struct EnvmapEntry {
    Core::Matrix4 m_world;
    float m_brightness = 1.0f;
    // 1 when the map is applied as refraction, else 0.
    int32_t m_mode = 0;
    // The node that offers the map; null in an entry no node filled.
    Scenegraph::BaseNode* m_node = nullptr;
};

} // namespace Orvane::Fwd

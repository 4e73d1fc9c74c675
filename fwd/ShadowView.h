#pragma once
// A view from a light for shadow rendering: its world matrix and projection, and the
// values derived from them.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace Orvane::Scenegraph {
struct LightRecord;
}

namespace Orvane::Fwd {

struct ShadowView {
    // Derives view, eye position, direction and view-projection from the world matrix
    // and the projection.
    void Update();

    // Copies a light record's shadow view and parameters: the whole record. The owner
    // layer that the render context's light list keeps beside it is the caller's to copy.
    static void Assign(Scenegraph::LightRecord& destination, const Scenegraph::LightRecord& source);

    Core::Matrix4 m_world;
    Core::Matrix4 m_view;           // inverse of the world matrix
    Core::Matrix4 m_projection;
    Core::Matrix4 m_viewProjection; // view x projection
    Core::Vector3 m_eyePosition;    // the world matrix's translation
    Core::Vector3 m_direction;      // the world's z axis, normalised
};

} // namespace Orvane::Fwd

#pragma once
// The renderer's bone: the engine bone, drawn in editor views. Towards each enabled child
// bone it draws a thin tapered shaft along its own Y axis, as long as the distance to the
// child, and a box of edge lines from the bone to the child; a bone without such children
// is drawn alone: shaft, capped shaft and box along its Y axis, its rest length long.
//
// The effect ("BoundingBoxShader") and the three shapes are shared by every bone: the
// first bone makes them and the last one's release clears them. Render thread only.

#include "scenegraph/Bone.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;

class Bone : public Scenegraph::Bone {
public:
    Bone();
    // Releases the shared effect and shapes.
    ~Bone() override;

    // Draws at once into the current target; the context's world matrix is left at the
    // last one drawn with.
    void DrawHelpers(Scenegraph::RenderContext& context) override;

    // The up vector with which the box from p to a child at c is oriented: (0, 0, 1) when
    // the direction's y part is above 0.8 in size, else (0, 1, 0).
    static Core::Vector3 BoxUpVector(const Core::Vector3& p, const Core::Vector3& c);
    // The frame at p whose Z axis points at c (the inverse of the look-at view).
    static Core::Matrix4 BoxFrame(const Core::Vector3& p, const Core::Vector3& c);

    // How many of the four shared objects exist now.
    static uint32_t GetSharedObjectCount();

    BaseShader* m_boneShader = nullptr;
    // Four-sided, from z = -1 (radius 1) to z = +1 (radius 0.1), capped.
    BaseGeometry* m_boneCylinderCapped = nullptr;
    // The same along y.
    BaseGeometry* m_boneCylinder = nullptr;
    // The twelve edges of the cube -1 .. +1.
    BaseGeometry* m_boneBoxLines = nullptr;
};

} // namespace Orvane::Fwd

#pragma once
// The shared drawing aid with which engine nodes show their extent: boxes, spheres,
// cylinders, cones, discs, circles and grids in one flat colour, tested softly against the
// frame's depth and repeated for every view of a multi-view camera. One effect and one of
// each geometry serve every drawer of the process: the first drawer creates them, each
// drawer holds a reference, and the drawer whose release brings an object's count to zero
// destroys it and clears the shared pointer. Owners read the members and pass one to Draw.
// Render thread only.
#include <cstdint>

namespace Orvane::Core {
class Matrix4;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class BoundingBoxDrawer {
public:
    // Takes a reference on the effect and each geometry, in member order, creating each on
    // first use.
    BoundingBoxDrawer();
    // Releases the effect, box, box lines, second box, sphere lines, cylinder lines, cone
    // lines, grid lines, disc, cylinder and circle lines, nulling each.
    ~BoundingBoxDrawer();
    BoundingBoxDrawer(const BoundingBoxDrawer&) = delete;
    BoundingBoxDrawer& operator=(const BoundingBoxDrawer&) = delete;

    // Draws the geometry with the world matrix in the colour (RGBA), once per view of the
    // context's multi-view set. Nothing without the effect or the technique.
    void Draw(RenderContext& context, BaseGeometry* geometry, const Core::Matrix4& world, const float colour[4]);

    // How many shared objects exist now (0 to 11).
    static uint32_t GetSharedObjectCount();

    BaseShader* m_effect = nullptr;
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_boxLines = nullptr;
    BaseGeometry* m_secondBox = nullptr;
    BaseGeometry* m_sphereLines = nullptr;
    BaseGeometry* m_cylinderLines = nullptr;
    BaseGeometry* m_coneLines = nullptr;
    BaseGeometry* m_gridLines = nullptr;
    BaseGeometry* m_disc = nullptr;
    BaseGeometry* m_circleLines = nullptr;
    BaseGeometry* m_cylinder = nullptr;
};

} // namespace Orvane::Fwd

#pragma once
// Base of the editor gizmo renderer, with which nodes show themselves in an editor view. The
// drawing operations are virtual and do nothing here; the renderer of the engine layer
// implements them. The falloff operations turn an effector's falloff settings into calls of
// those drawing operations and keep no state.
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {
class Matrix4;
struct Colour;
struct Vector3;
} // namespace Orvane::Core

namespace Orvane::Scenegraph {

// The render context of the view being drawn; opaque to this layer and passed on unchanged.
class RenderContext;

class EditorObjectRenderer : public Core::RefCounter {
public:
    // Falloff shapes ("Falloff Mode" of the effectors).
    static constexpr int32_t kFalloffInfinite = 0;
    static constexpr int32_t kFalloffBox = 1;
    static constexpr int32_t kFalloffLinear = 5;
    static constexpr int32_t kFalloffSphere = 6;
    static constexpr int32_t kFalloffProcedural = 9;

    EditorObjectRenderer() = default;
    ~EditorObjectRenderer() override;

    // The twelve edges of the box with corners at -1 and +1 on every axis, through the matrix.
    virtual void DrawBoxLines(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // The unit circle in the XY plane, through the matrix.
    virtual void DrawCircle(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // The quad with corners (+-1, +-1, 0), through the matrix.
    virtual void DrawGridPlane(RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour);
    // A spherical falloff as circles around the matrix's position.
    virtual void DrawFalloffOutline(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                                    float inner, float outer);
    // The view grid in the plane across the axis (0, 1 or 2), reaching the half extent on
    // the other two axes, with its subdivisions between the lines a step apart.
    virtual void DrawGrid(RenderContext* context, int32_t axis, int32_t halfExtent, int32_t subdivisions,
                          int32_t step);

    // Nothing for shape 0, the boxes for shape 1, a plane for shape 5 and the sphere outline
    // for every other shape.
    void DrawFalloffShape(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                          float inner, float outer, const Core::Vector3& size, int32_t shape);
    // The outer box, reaching inner + (outer - inner) x size along each axis of the matrix,
    // then the inner box, reaching inner along every axis.
    void DrawFalloffBoxes(RenderContext* context, const Core::Colour& colour, const Core::Matrix4& world,
                          float inner, float outer, const Core::Vector3& size);
};

} // namespace Orvane::Scenegraph

#pragma once
// The drawing interface that game logic uses for immediate-mode debug and overlay drawing:
// boxes, spheres, cylinders, line lists and text, asked for during a frame's evaluation and
// drawn by the renderer's implementation after the frame's transparent pass. This base only
// declares the interface; the renderer implements it.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Core {
class Matrix4;
struct Vector2;
} // namespace Orvane::Core
namespace Orvane::Fwd {
class ObjectLoaderHandler;
}

namespace Orvane::Gameplay {

class GameplayRendererNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Gameplay::GameplayRendererNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    GameplayRendererNode();
    ~GameplayRendererNode() override;

    uint64_t GetTypeId() const override;

    // Shapes in a colour (RGBA), solid or as wireframe, placed by a world matrix.
    virtual void DrawBox(const float colour[4], uint8_t wireframe, const Core::Matrix4& world) = 0;
    virtual void DrawSphere(const float colour[4], uint8_t wireframe, const Core::Matrix4& world) = 0;
    virtual void DrawCylinder(const float colour[4], uint8_t wireframe, const Core::Matrix4& world) = 0;
    // `lineCount` lines, each a pair of three-float points in `positions`.
    virtual void DrawLines(const float* positions, int32_t lineCount, const float colour[4],
                           const Core::Matrix4& world) = 0;
    // Screen-space text at a position (x -1 left to 1 right, y -1 bottom to 1 top).
    virtual void DrawText(const Core::Vector2& position, float size, const float colour[4], const char* text) = 0;
    // A console line below the lines printed before it in the frame.
    virtual void PrintLine(const char* text) = 0;
    virtual Fwd::ObjectLoaderHandler* GetObjectLoaderHandler() = 0;
};

} // namespace Orvane::Gameplay

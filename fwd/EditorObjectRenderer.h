#pragma once
// The renderer's editor object renderer: the gizmo and helper shapes with which nodes show
// themselves in a view (light cones, boxes, circles, arrows, line lists, grids, the preview
// checkerboard), drawn with the built-in "EditorObjectShader" effect.
//
// The effect, the gizmo uber-shader, the gizmo model (the built-in LightWave object whose
// layers are the transform handles and node shapes) and the standard geometries exist once
// in the process: the first renderer makes them, later ones add a reference, and the release
// of the last one clears them, so the next renderer makes them again. Each renderer owns its
// own dynamic line geometry, made by its first DrawLines call.
//
// The nodes that draw previews and clip-plane helpers (checkerboard backdrops, quads and
// their grid lines) go through the reference forms below, which also keep the most recent
// calls, in order, with a count of all calls, so that what a node asked for can be inspected.
// Older calls are dropped: a node that draws every frame does not grow the list.
// Reference counted like its base: the node that creates one releases it.

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "scenegraph/EditorObjectRenderer.h"

#include <cstdint>
#include <deque>

namespace Orvane::OrvaneResource {
class Object;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class Shader;

class EditorObjectRenderer : public Scenegraph::EditorObjectRenderer {
public:
    // One drawing call as it was made through the reference forms.
    struct Call {
        enum Kind : int32_t { kCheckerboard = 0, kQuad = 1, kGridLines = 2 };

        Kind m_kind = kCheckerboard;
        const RenderContext* m_context = nullptr;
        Core::Matrix4 m_matrix;        // quads and grid lines
        Core::Colour m_colour;         // the first checker colour, else the drawing colour
        Core::Colour m_secondColour;   // checkerboards
        float m_checkerSize = 0.0f;    // checkerboards, in pixels
        bool m_softDepth = false;      // quads
    };

    // Calls kept; older ones are dropped.
    static constexpr uint32_t kMaxKeptCalls = 64;
    // Lines one draw of the line geometry holds; longer lists draw in batches of this many.
    static constexpr uint32_t kMaxLines = 2048;

    // The surface colour of a highlighted gizmo layer.
    static constexpr float kHighlightColour[4] = {1.0f, 1.0f, 0.8f, 1.0f};
    // How far outside a projected gizmo polygon a point still hits it (normalised device units).
    static constexpr float kHitTolerance = 0.03f;

    EditorObjectRenderer();
    ~EditorObjectRenderer() override;
    EditorObjectRenderer(const EditorObjectRenderer&) = delete;
    EditorObjectRenderer& operator=(const EditorObjectRenderer&) = delete;

    // True when the point lies inside or within kHitTolerance of a triangle of the layer's
    // polygons (fanned from their first point) projected through world x view x projection.
    bool HitTestGizmoModel(Scenegraph::RenderContext* context, float x, float y, const Core::Matrix4& world,
                           int32_t layer) override;
    // One layer of the gizmo model with the gizmo uber-shader, once per side-by-side view; the
    // scene's depth is read unless ignored. Viewport and matrices are restored afterwards.
    void DrawGizmoModel(Scenegraph::RenderContext* context, const Core::Matrix4& world, int32_t layer,
                        bool highlight, bool ignoreDepth) override;

    void DrawCone(Scenegraph::RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override;
    void DrawBox(Scenegraph::RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override;
    void DrawBoxLines(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                      const Core::Colour& colour) override;
    void DrawLines(Scenegraph::RenderContext* context, const Core::Matrix4& world, const float* positions,
                   const float* colours, uint32_t count) override;
    void DrawCircle(Scenegraph::RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override;
    void DrawArrow(Scenegraph::RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override;
    void DrawGridLines(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                       const Core::Colour& colour) override;
    void DrawQuad(Scenegraph::RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour,
                  bool softDepth) override;
    void DrawGridPlane(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                       const Core::Colour& colour) override;
    void DrawSphereLines(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                         const Core::Colour& colour) override;
    void DrawCylinderLines(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                           const Core::Colour& colour) override;
    void DrawPyramidLines(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                          const Core::Colour& colour) override;
    void Draw2DCheckerboard(Scenegraph::RenderContext* context, uint32_t size, const Core::Colour& first,
                            const Core::Colour& second) override;

    // Reference forms of the preview and clip-plane helpers: kept as calls, then drawn.
    void Draw2DCheckerboard(RenderContext& context, float checkerSize, const Core::Colour& colour1,
                            const Core::Colour& colour2);
    void DrawQuad(RenderContext& context, const Core::Matrix4& matrix, const Core::Colour& colour, bool softDepth);
    void DrawGridLines(RenderContext& context, const Core::Matrix4& matrix, const Core::Colour& colour);

    // The common body of the geometry draws: the world matrix into the context, "CONECOLOUR",
    // the frame's depth and the technique, then one draw, or one per side-by-side view.
    void DrawGeometry(RenderContext& context, BaseGeometry* geometry, const Core::Matrix4& world,
                      const Core::Colour& colour, const char* technique);

    // The kept calls, oldest first, and the number of calls made since the last clear.
    const std::deque<Call>& GetCalls() const { return m_calls; }
    uint64_t GetCallCount() const { return m_callCount; }
    void ClearCalls();

    // Shared resources alive now, and how many have been made in this process.
    static uint32_t GetSharedResourceCount();
    static uint32_t GetSharedCreationCount();

    BaseShader* GetEffect() const { return m_effect; }
    Shader* GetGizmoShader() const { return m_gizmoShader; }
    OrvaneResource::Object* GetGizmoModel() const { return m_gizmoModel; }
    BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }

private:
    void Keep(const Call& call);
    bool EnsureLineGeometry();

    std::deque<Call> m_calls;
    uint64_t m_callCount = 0;

    BaseGeometry* m_lineGeometry = nullptr;
    BaseGeometry* m_cone = nullptr;
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_boxLines = nullptr;
    BaseGeometry* m_circleLines = nullptr;
    BaseGeometry* m_arrowLines = nullptr;
    BaseGeometry* m_sphereLines = nullptr;
    BaseGeometry* m_cylinderLines = nullptr;
    BaseGeometry* m_gridLines = nullptr;
    BaseGeometry* m_quad = nullptr;
    BaseGeometry* m_pyramidLines = nullptr;
    OrvaneResource::Object* m_gizmoModel = nullptr;
    BaseShader* m_effect = nullptr;
    Shader* m_gizmoShader = nullptr;
};

} // namespace Orvane::Fwd

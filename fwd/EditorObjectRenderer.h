#pragma once
// The renderer's editor object renderer: the gizmo and helper drawing with which nodes show
// themselves in an editor view (checkerboard backdrops of previews, clip-plane quads and
// their grid lines). The player has no editor view, so the drawing operations draw nothing;
// the most recent calls are kept, in order, with a count of all calls, so that what a node
// asked for can be inspected. Older calls are dropped: a node that draws every frame does
// not grow the list.
// Reference counted like its base: the node that creates one releases it.

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "scenegraph/EditorObjectRenderer.h"

#include <cstdint>
#include <deque>

namespace Orvane::Fwd {

class RenderContext;

class EditorObjectRenderer : public Scenegraph::EditorObjectRenderer {
public:
    // One drawing call as it was made.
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

    EditorObjectRenderer();
    ~EditorObjectRenderer() override;

    using Scenegraph::EditorObjectRenderer::Draw2DCheckerboard;
    using Scenegraph::EditorObjectRenderer::DrawGridLines;
    using Scenegraph::EditorObjectRenderer::DrawQuad;

    // Solid shapes and line lists draw nothing in the player.
    void DrawCone(Scenegraph::RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override;
    void DrawBox(Scenegraph::RenderContext* context, const Core::Matrix4& world, const Core::Colour& colour) override;
    void DrawLines(Scenegraph::RenderContext* context, const Core::Matrix4& world, const float* positions,
                   const float* colours, uint32_t count) override;

    // A checkerboard over the viewport of squares of the size in pixels, in two colours
    // (effect parameters "CONECOLOUR", "COLOUR2", "CHECKERSIZE", technique
    // "Render2DCheckerboard").
    void Draw2DCheckerboard(RenderContext& context, float checkerSize, const Core::Colour& colour1,
                            const Core::Colour& colour2);
    // The solid quad with corners (+-1, +-1, 0) through the matrix; with soft depth it fades
    // where it meets the scene's depth.
    void DrawQuad(RenderContext& context, const Core::Matrix4& matrix, const Core::Colour& colour, bool softDepth);
    // The grid lines of the quad with corners (+-1, +-1, 0) through the matrix.
    void DrawGridLines(RenderContext& context, const Core::Matrix4& matrix, const Core::Colour& colour);

    // The kept calls, oldest first, and the number of calls made since the last clear.
    const std::deque<Call>& GetCalls() const { return m_calls; }
    uint64_t GetCallCount() const { return m_callCount; }
    void ClearCalls();

private:
    void Keep(const Call& call);

    std::deque<Call> m_calls;
    uint64_t m_callCount = 0;
};

} // namespace Orvane::Fwd

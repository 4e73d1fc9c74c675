#include "fwd/EditorObjectRenderer.h"

namespace Orvane::Fwd {

EditorObjectRenderer::EditorObjectRenderer() = default;

EditorObjectRenderer::~EditorObjectRenderer() = default;

void EditorObjectRenderer::DrawCone(Scenegraph::RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                    const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawBox(Scenegraph::RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                   const Core::Colour& /*colour*/)
{
}

void EditorObjectRenderer::DrawLines(Scenegraph::RenderContext* /*context*/, const Core::Matrix4& /*world*/,
                                     const float* /*positions*/, const float* /*colours*/, uint32_t /*count*/)
{
}

void EditorObjectRenderer::ClearCalls()
{
    m_calls.clear();
    m_callCount = 0;
}

void EditorObjectRenderer::Keep(const Call& call)
{
    if (m_calls.size() >= kMaxKeptCalls)
        m_calls.pop_front();
    m_calls.push_back(call);
    ++m_callCount;
}

void EditorObjectRenderer::Draw2DCheckerboard(RenderContext& context, float checkerSize, const Core::Colour& colour1,
                                              const Core::Colour& colour2)
{
    Call call;
    call.m_kind = Call::kCheckerboard;
    call.m_context = &context;
    call.m_colour = colour1;
    call.m_secondColour = colour2;
    call.m_checkerSize = checkerSize;
    Keep(call);
}

void EditorObjectRenderer::DrawQuad(RenderContext& context, const Core::Matrix4& matrix, const Core::Colour& colour,
                                    bool softDepth)
{
    Call call;
    call.m_kind = Call::kQuad;
    call.m_context = &context;
    call.m_matrix = matrix;
    call.m_colour = colour;
    call.m_softDepth = softDepth;
    Keep(call);
}

void EditorObjectRenderer::DrawGridLines(RenderContext& context, const Core::Matrix4& matrix, const Core::Colour& colour)
{
    Call call;
    call.m_kind = Call::kGridLines;
    call.m_context = &context;
    call.m_matrix = matrix;
    call.m_colour = colour;
    Keep(call);
}

} // namespace Orvane::Fwd

// The editor object renderer keeps the latest drawing calls with their arguments and counts
// them all, however long a node keeps drawing.
#include "fwd/EditorObjectRenderer.h"
#include "fwd/RenderContext.h"

#include <gtest/gtest.h>

namespace EditorObjectRendererTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;

TEST(EditorObjectRenderer, KeepsTheLatestCallsInOrderAndCountsAll)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    Fwd::RenderContext context;
    const uint32_t total = Fwd::EditorObjectRenderer::kMaxKeptCalls + 6;
    for (uint32_t i = 0; i < total; ++i) {
        Core::Matrix4 matrix;
        matrix.SetTranslation(static_cast<float>(i), 0.0f, 0.0f);
        if (i % 2 == 0)
            renderer->DrawQuad(context, matrix, Core::Colour(1.0f, 0.0f, 0.0f, 0.5f), true);
        else
            renderer->DrawGridLines(context, matrix, Core::Colour(0.0f, 1.0f, 0.0f, 1.0f));
    }
    EXPECT_EQ(renderer->GetCallCount(), total);
    ASSERT_EQ(renderer->GetCalls().size(), Fwd::EditorObjectRenderer::kMaxKeptCalls);
    const Fwd::EditorObjectRenderer::Call& oldest = renderer->GetCalls().front();
    EXPECT_FLOAT_EQ(oldest.m_matrix.m[3][0], 6.0f);
    EXPECT_EQ(oldest.m_kind, Fwd::EditorObjectRenderer::Call::kQuad);
    EXPECT_TRUE(oldest.m_softDepth);
    const Fwd::EditorObjectRenderer::Call& newest = renderer->GetCalls().back();
    EXPECT_EQ(newest.m_kind, Fwd::EditorObjectRenderer::Call::kGridLines);
    EXPECT_EQ(newest.m_context, &context);
    EXPECT_FLOAT_EQ(newest.m_matrix.m[3][0], static_cast<float>(total - 1));

    renderer->ClearCalls();
    EXPECT_TRUE(renderer->GetCalls().empty());
    EXPECT_EQ(renderer->GetCallCount(), 0u);
    // The view grid draws nothing in the player.
    renderer->DrawGrid(nullptr, 1, 20, 4, 1);
    EXPECT_EQ(renderer->GetCallCount(), 0u);
    renderer->Release();
}

} // namespace EditorObjectRendererTests

#include "platform/window/GLContext.h"

#include "LogCapture.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <thread>

namespace Orvane::Test {

using Platform::GLContext;

class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GLContext::Create(true)); }
    static void TearDownTestSuite() { GLContext::Destroy(); }
};

// An output window made before the context exists still takes it.
TEST(GLContextOrderTest, WindowMadeBeforeTheContextGoesCurrent)
{
    GLContext::Destroy();
    ASSERT_FALSE(GLContext::Exists());
    ASSERT_TRUE(Platform::StartVideo());
    SDL_Window* window = SDL_CreateWindow("early", 0, 0, 64, 48, GLContext::WindowFlags());
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(GLContext::Create(false));
    EXPECT_TRUE(GLContext::MakeCurrent(window));
    EXPECT_TRUE(GLContext::MakeCurrent(nullptr));
    SDL_DestroyWindow(window);
    GLContext::Destroy();
    Platform::StopVideo();
}

TEST_F(GLContextTest, MakesOneCoreContextWithDirect3DClipConventions)
{
    EXPECT_TRUE(GLContext::Exists());
    EXPECT_TRUE(GLContext::IsDebug());
    EXPECT_GE(epoxy_gl_version(), 45);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    GLint origin = 0, depth = 0;
    glGetIntegerv(GL_CLIP_ORIGIN, &origin);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &depth);
    EXPECT_EQ(origin, GL_UPPER_LEFT);
    EXPECT_EQ(depth, GL_ZERO_TO_ONE);
    EXPECT_NE(GLContext::GetHiddenWindow(), nullptr);
    EXPECT_FALSE(GLContext::GetRendererName().empty());
    // A second creation keeps the one context.
    EXPECT_TRUE(GLContext::Create(false));
    EXPECT_TRUE(GLContext::IsDebug());
    EXPECT_TRUE(GLContext::IsOwnerThread());
    bool otherThread = true;
    std::thread([&] { otherThread = GLContext::IsOwnerThread(); }).join();
    EXPECT_FALSE(otherThread);
}

TEST_F(GLContextTest, GoesCurrentOnAnOutputWindowAndBack)
{
    ASSERT_TRUE(Platform::StartVideo());
    SDL_Window* window = SDL_CreateWindow("output", 0, 0, 64, 48, GLContext::WindowFlags() | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(GLContext::MakeCurrent(window));
    EXPECT_EQ(GLContext::GetCurrentWindow(), window);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), window);
    GLContext::SetSwapInterval(0);

    // The window's own framebuffer receives a clear and a swap without GL errors.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLContext::Swap(window);
    EXPECT_EQ(GLContext::PollError("swap"), 0u);

    ASSERT_TRUE(GLContext::MakeCurrent(nullptr));
    EXPECT_EQ(GLContext::GetCurrentWindow(), GLContext::GetHiddenWindow());
    SDL_DestroyWindow(window);
    Platform::StopVideo();
}

TEST_F(GLContextTest, DebugMessagesOfErrorsAreLoggedAndCounted)
{
    LogCapture capture;
    const uint64_t before = GLContext::GetErrorCount();
    glBindTexture(GL_TEXTURE_2D, 987654); // a name that was never made: an error in core GL
    EXPECT_EQ(GLContext::GetErrorCount(), before + 1);
    EXPECT_TRUE(capture.Contains("GL error"));
    EXPECT_EQ(GLContext::PollError("bind"), static_cast<uint32_t>(GL_INVALID_OPERATION));
    EXPECT_EQ(GLContext::PollError("again"), 0u);
    EXPECT_EQ(GLContext::GetResetStatus(), static_cast<uint32_t>(GL_NO_ERROR));
}

} // namespace Orvane::Test

// The window icon the executable carries and its way onto a window.
#include "Core/System/Window.h"
#include "app/IconResource.h"
#include "platform/window/GLContext.h"
#include "platform/window/NativeWindow.h"

#include <gtest/gtest.h>

namespace Orvane::FXApplication {
namespace {

TEST(IconResource, TheWindowIconIsAPictureOfOurOwn)
{
    IconPicture icon;
    EXPECT_FALSE(LoadIconResource(101, icon));
    EXPECT_EQ(icon.m_width, 0);
    ASSERT_TRUE(LoadIconResource(kWindowIconResource, icon));
    ASSERT_EQ(icon.m_width, 32);
    ASSERT_EQ(icon.m_height, 32);
    ASSERT_EQ(icon.m_rgba.size(), 32u * 32u * 4u);
    auto alpha = [&icon](int x, int y) { return icon.m_rgba[(static_cast<size_t>(y) * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);   // clear corner
    EXPECT_EQ(alpha(16, 16), 255); // opaque inside the ring
}

TEST(IconResource, SetWindowIconTakesTheIconOntoALiveWindow)
{
    ASSERT_TRUE(Platform::GLContext::Create(false));
    auto* window = new Core::Window();
    ASSERT_TRUE(window->Create(64, 64, "icon", Core::Window::kStyleVisible, 0, 0));
    IconPicture icon;
    ASSERT_TRUE(LoadIconResource(kWindowIconResource, icon));
    EXPECT_TRUE(Platform::SetWindowIcon(window->GetHandle(), icon.m_width, icon.m_height, icon.m_rgba.data()));
    EXPECT_FALSE(Platform::SetWindowIcon(window->GetHandle(), 0, 32, icon.m_rgba.data()));
    EXPECT_FALSE(Platform::SetWindowIcon(window->GetHandle(), 32, 32, nullptr));
    EXPECT_FALSE(Platform::SetWindowIcon(nullptr, icon.m_width, icon.m_height, icon.m_rgba.data()));
    window->Close();
    window->Release();
}

} // namespace
} // namespace Orvane::FXApplication

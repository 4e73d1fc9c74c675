#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Orvane::Platform {
namespace {

TEST(OpenFileDialogTest, CancelledUnlessATestGivesAPath)
{
    ClearOpenFileDialogAnswer();
    char buffer[32] = "untouched";
    OpenFileName request;
    request.m_structSize = 152;
    request.m_filter = "Image Files\0*.png;*.jpg\0All Files (*.*)\0*.*\0";
    request.m_file = buffer;
    request.m_maxFile = sizeof(buffer);
    request.m_title = "Load Image";
    request.m_initialDir = "C:\\media";
    request.m_flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_READONLY;
    EXPECT_EQ(request.m_flags, 0x81001u);

    EXPECT_FALSE(GetOpenFileNameA(&request));
    EXPECT_STREQ(buffer, "untouched");
    const OpenFileDialogRequest seen = GetLastOpenFileDialogRequest();
    EXPECT_EQ(seen.m_title, "Load Image");
    EXPECT_EQ(seen.m_initialDir, "C:\\media");
    ASSERT_EQ(seen.m_filterCount, 4u);
    EXPECT_EQ(seen.m_filter[1], "*.png;*.jpg");
    EXPECT_EQ(seen.m_filter[3], "*.*");

    // A given answer is used once.
    SetOpenFileDialogAnswer("D:\\show\\a.png");
    EXPECT_TRUE(GetOpenFileNameA(&request));
    EXPECT_STREQ(buffer, "D:\\show\\a.png");
    EXPECT_FALSE(GetOpenFileNameA(&request));

    // An answer that does not fit the buffer is not cut: the request fails.
    SetOpenFileDialogAnswer(std::string(40, 'x'));
    EXPECT_FALSE(GetOpenFileNameA(&request));
    EXPECT_STREQ(buffer, "D:\\show\\a.png");
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
}

} // namespace
} // namespace Orvane::Platform

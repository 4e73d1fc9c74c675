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


TEST(OpenFileDialogTest, SaveFormCancelsUnlessGivenAndAddsTheDefaultExtension)
{
    ClearSaveFileDialogAnswer();
    char buffer[64] = "untouched";
    OpenFileName request;
    request.m_filter = "Compiled Ubershader Files (*.ubc)\0*.ubc\0";
    request.m_file = buffer;
    request.m_maxFile = sizeof(buffer);
    request.m_title = "Export Compiled Ubershader";
    request.m_defExt = ".ubc";
    request.m_flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT;

    EXPECT_FALSE(GetSaveFileNameA(&request));
    EXPECT_STREQ(buffer, "untouched");
    const OpenFileDialogRequest seen = GetLastSaveFileDialogRequest();
    EXPECT_EQ(seen.m_title, "Export Compiled Ubershader");
    EXPECT_EQ(seen.m_defExt, ".ubc");
    EXPECT_EQ(seen.m_flags, 0x80002u);

    // The open dialog's answer is not the save dialog's.
    SetOpenFileDialogAnswer("D:\\open.png");
    EXPECT_FALSE(GetSaveFileNameA(&request));
    ClearOpenFileDialogAnswer();

    const struct {
        const char* answer;
        const char* expected;
    } cases[] = {
        {"D:\\out\\shaders", "D:\\out\\shaders.ubc"},
        {"D:\\out\\shaders.bin", "D:\\out\\shaders.bin"},
        {"D:\\my.dir\\shaders", "D:\\my.dir\\shaders.ubc"},
    };
    for (const auto& c : cases) {
        SetSaveFileDialogAnswer(c.answer);
        EXPECT_TRUE(GetSaveFileNameA(&request)) << c.answer;
        EXPECT_STREQ(buffer, c.expected);
    }
    request.m_defExt = "ubc";
    SetSaveFileDialogAnswer("E:\\x");
    EXPECT_TRUE(GetSaveFileNameA(&request));
    EXPECT_STREQ(buffer, "E:\\x.ubc");
    EXPECT_FALSE(GetSaveFileNameA(&request));
}

} // namespace
} // namespace Orvane::Platform

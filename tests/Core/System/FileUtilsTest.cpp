#include "Core/System/FileUtils.h"
#include "Core/System/NativePath.h"
#include "Core/System/Unzipper.h"

#include "FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Orvane;
namespace T = Orvane::Test;

namespace {

std::tm Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

} // namespace

TEST(FileUtilsTest, NormalizePathAndFullPath)
{
    EXPECT_EQ(Core::NormalizePath("C:/a/b"), "C:\\a\\b\\");
    EXPECT_EQ(Core::NormalizePath("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(Core::NormalizePath(""), "");

    std::string full;
    ASSERT_TRUE(Core::GetFullPath(full, "\\tmp\\a\\..\\b\\.\\c.txt"));
    EXPECT_EQ(full, "\\tmp\\b\\c.txt");
    ASSERT_TRUE(Core::GetFullPath(full, "C:/x/../y/"));
    EXPECT_EQ(full, "C:\\y\\");
    T::TempFolder temp;
    {
        T::ScopedWorkingFolder cwd(temp.Native());
        ASSERT_TRUE(Core::GetFullPath(full, "sub\\f.zip"));
        EXPECT_EQ(full, temp.Path("sub\\f.zip"));
    }
    EXPECT_FALSE(Core::GetFullPath(full, "\\" + std::string(2048, 'x')));
}

TEST(FileUtilsTest, QueriesAndAttributes)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("f.txt"), "f");
    EXPECT_TRUE(Core::FileExists(temp.Path("f.txt")));
    EXPECT_TRUE(Core::FileExists(temp.Path()));
    EXPECT_FALSE(Core::FileExists(temp.Path("nothing")));
    EXPECT_FALSE(Core::IsFolderOrMissing(temp.Path("f.txt")));
    EXPECT_TRUE(Core::IsFolderOrMissing(temp.Path()));
    EXPECT_TRUE(Core::IsFolderOrMissing(temp.Path("nothing")));
    EXPECT_EQ(Core::GetFileAttributes(temp.Path()), 0x10u);
    EXPECT_EQ(Core::GetFileAttributes(temp.Path("f.txt")), 0x80u);
    EXPECT_EQ(Core::GetFileAttributes(temp.Path("nothing")), Core::INVALID_FILE_ATTRIBUTES);
    EXPECT_GT(Core::GetFreeDiskSpace(temp.Path()), 0u);
    EXPECT_EQ(Core::GetFreeDiskSpace("C:\\"), 0u);

    const char bad[] = {'\\', '/', ':', '*', '?', '"', '<', '>', '|'};
    for (char c : bad)
        EXPECT_TRUE(Core::IsInvalidFileNameChar(c)) << c;
    EXPECT_FALSE(Core::IsInvalidFileNameChar('_'));
}

TEST(FileUtilsTest, FindFilesMatchesFoldersTooAndNeverFollowsLinks)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("a/x.png"), "x");
    T::WriteBytes(temp.Native("a/X2.PNG"), "x");
    T::WriteBytes(temp.Native("a/other.txt"), "o");
    T::WriteBytes(temp.Native("a/sub/y.png"), "y");     // sub does not match: not searched
    T::WriteBytes(temp.Native("a/dir.png/z.png"), "z"); // a matching folder is searched
    ASSERT_EQ(symlink("..", temp.Native("a/dir.png/up.png").c_str()), 0);

    std::vector<Core::FileEntry> found;
    EXPECT_TRUE(Core::FindFiles(temp.Path("a"), "*.png", found, true));
    std::vector<std::pair<std::string, bool>> listed;
    for (const auto& entry : found)
        listed.emplace_back(entry.path, entry.isFolder);
    const std::string a = temp.Path("a") + "\\";
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{{a + "X2.PNG", false},
                                                                  {a + "dir.png", true},
                                                                  {a + "dir.png\\up.png", true},
                                                                  {a + "dir.png\\z.png", false},
                                                                  {a + "x.png", false}}));

    found.clear();
    Core::FindFiles(temp.Path("a\\sub"), "*.*", found, false);
    ASSERT_EQ(found.size(), 1u);
    T::WriteBytes(temp.Native("a/sub/noext"), "n");
    found.clear();
    Core::FindFiles(temp.Path("a\\sub\\"), "*.*", found, false); // "*.*" takes names without a dot too
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(Core::MatchFileNamePattern("?.PnG", "x.png"));
    EXPECT_FALSE(Core::MatchFileNamePattern("*.png", "x.png.bak"));
}

TEST(FileUtilsTest, CreateDirectoriesMakesEveryLevel)
{
    T::TempFolder temp;
    EXPECT_TRUE(Core::CreateDirectories(temp.Path("a\\b\\c")));
    EXPECT_TRUE(T::Exists(temp.Native("a/b/c")));
    EXPECT_TRUE(Core::CreateDirectories(temp.Path("d\\e\\")));
    EXPECT_TRUE(T::Exists(temp.Native("d/e")));
    EXPECT_TRUE(Core::CreateDirectories("C:\\nowhere"));
}

TEST(FileUtilsTest, FileCopyReplacesOnlyOnSuccess)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("src.txt"), "source");
    T::WriteBytes(temp.Native("dst.txt"), "old");
    T::LogCapture capture;

    EXPECT_TRUE(Core::FileCopy(temp.Path("src.txt"), temp.Path("dst.txt"), false));
    EXPECT_EQ(T::ReadBytes(temp.Native("dst.txt")), "old"); // kept without overwrite
    EXPECT_TRUE(Core::FileCopy(temp.Path("src.txt"), temp.Path("dst.txt"), true));
    EXPECT_EQ(T::ReadBytes(temp.Native("dst.txt")), "source");
    EXPECT_TRUE(Core::FileCopy(temp.Path("src.txt"), temp.Path("new\\deeper\\copy.txt"), false));
    EXPECT_EQ(T::ReadBytes(temp.Native("new/deeper/copy.txt")), "source");
    struct stat a, b;
    ASSERT_EQ(stat(temp.Native("src.txt").c_str(), &a), 0);
    ASSERT_EQ(stat(temp.Native("new/deeper/copy.txt").c_str(), &b), 0);
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec); // the last-write time comes along
    EXPECT_TRUE(capture.Records().empty());

    EXPECT_FALSE(Core::FileCopy(temp.Path("src.txt"), temp.Path("src.txt"), true));
    EXPECT_TRUE(capture.Contains("invalid param"));
    EXPECT_EQ(T::ReadBytes(temp.Native("src.txt")), "source");
    EXPECT_FALSE(Core::FileCopy(temp.Path("missing.txt"), temp.Path("dst.txt"), true));
    EXPECT_TRUE(capture.Contains("CopyFile: source file does not exist: " + temp.Path("missing.txt")));

    // A source that opens but cannot be read fails the copy, and the old destination stays.
    EXPECT_FALSE(Core::FileCopy("\\proc\\self\\mem", temp.Path("dst.txt"), true));
    EXPECT_EQ(T::ReadBytes(temp.Native("dst.txt")), "source");
    // A destination that cannot be replaced (a folder) fails as well.
    T::MakeFolders(temp.Native("folder"));
    EXPECT_FALSE(Core::FileCopy(temp.Path("src.txt"), temp.Path("folder"), true));
    EXPECT_FALSE(Core::FileCopy(temp.Path("src.txt"), "C:\\x.txt", true));

    // Nothing temporary is left behind.
    std::vector<Core::FileEntry> left;
    Core::FindFiles(temp.Path(), "*.tmp", left, true);
    EXPECT_TRUE(left.empty());
}

TEST(FileUtilsTest, IsFileNotOlderAndModTimes)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("old.txt"), "o");
    T::WriteBytes(temp.Native("new.txt"), "n");
    // 2001-02-03 04:05:06 local as a DOS date and time.
    const uint32_t dos = ((2001u - 1980u) << 25) | (2u << 21) | (3u << 16) | (4u << 11) | (5u << 5) | (6u / 2);
    struct stat before;
    ASSERT_EQ(stat(temp.Native("old.txt").c_str(), &before), 0);
    ASSERT_TRUE(Core::CUnzipper::SetFileModTime(temp.Path("old.txt"), dos));
    struct stat after;
    ASSERT_EQ(stat(temp.Native("old.txt").c_str(), &after), 0);
    std::tm expected = Date(2001, 2, 3, 4, 5, 6);
    expected.tm_isdst = -1;
    EXPECT_EQ(after.st_mtime, mktime(&expected));
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec); // access time kept
    EXPECT_FALSE(Core::CUnzipper::SetFileModTime(temp.Path("missing"), dos));

    EXPECT_FALSE(Core::IsFileNotOlder(temp.Path("old.txt"), temp.Path("new.txt")));
    EXPECT_TRUE(Core::IsFileNotOlder(temp.Path("new.txt"), temp.Path("old.txt")));
    EXPECT_TRUE(Core::IsFileNotOlder(temp.Path("old.txt"), temp.Path("missing")));
}

TEST(FileUtilsTest, GetFileModificationTimeReadsWholeSecondsThroughTheSystemPath)
{
    T::TempFolder temp;
    T::MakeFolders(temp.Native("Sub"));
    T::WriteBytes(temp.Native("Sub/a.txt"), "a");
    const timespec times[2] = {{1500000000, 0}, {1234567890, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, temp.Native("Sub/a.txt").c_str(), times, 0), 0);

    int64_t seconds = -1;
    // A system path (backslashes) reaches the file; the nanoseconds are dropped.
    ASSERT_TRUE(Core::GetFileModificationTime(temp.Path("Sub") + "\\a.txt", seconds));
    EXPECT_EQ(seconds, 1234567890);
    // A failed query leaves the value alone.
    seconds = 7;
    EXPECT_FALSE(Core::GetFileModificationTime(temp.Path("Sub") + "\\missing.txt", seconds));
    EXPECT_FALSE(Core::GetFileModificationTime("C:\\temp\\a.txt", seconds));
    EXPECT_FALSE(Core::GetFileModificationTime("", seconds));
    EXPECT_EQ(seconds, 7);
}

TEST(FileUtilsTest, ExpandPathTokens)
{
    T::TempFolder temp;
    const std::tm when = Date(2026, 3, 5, 9, 7, 45);
    const std::string out = temp.Path("out") + "\\";
    EXPECT_EQ(Core::ExpandPathTokens(out + "%LAYERNAME%_%YYYYMMDD%.png", "a/b", "", when), out + "a_b_20260305.png");

    const std::pair<std::string, std::string> cases[] = {
        {"100%%done", "100%done"},
        {"%DDMMYYYY%-%DATE%-%MMDDYYYY%", "05032026-05032026-03052026"},
        {"%HHMMSS%_%TIME%_%HHMM%_%HH%", "090745_090745_0907_09"},
        {"%CAMERANAME%", "c_m"},
        {"x%unknown%y", "x%unknown%y"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(Core::ExpandPathTokens(pattern, "L", "c:m", when), expected) << pattern;

    T::MakeFolders(temp.Native("out"));
    T::WriteBytes(temp.Native("out/L_001.png"), "taken");
    EXPECT_EQ(Core::ExpandPathTokens(out + "%LAYERNAME%_%VVV%.png", "L", "", when), out + "L_002.png");
    EXPECT_EQ(Core::ExpandPathTokens(out + "%LAYERNAME%_%VVVVV%.png", "L", "", when), out + "L_00001.png");
    EXPECT_EQ(Core::ExpandPathTokens(out + "%VERSION%", "L", "", when), out + "0001");
    // Every piece after the first version placeholder stays, in order.
    EXPECT_EQ(Core::ExpandPathTokens(out + "%V%_%LAYERNAME%.%VV%png", "L", "", when), out + "1_L.png");

    const std::string home = Core::GetUserDocumentsFolder();
    EXPECT_EQ(Core::ExpandPathTokens("%VANTRELDIR%\\x", "", "", when), home + "\\Vantrel\\x");
    EXPECT_EQ(Core::ExpandPathTokens("%TEMPDIR%", "", "", when), Core::GetUserCacheFolder());
    EXPECT_EQ(Core::GetUserCacheFolder()[0], '\\');
}

#include "Core/System/FileStream.h"
#include "Core/System/NativePath.h"

#include "FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace Orvane;
namespace T = Orvane::Test;
using Core::BaseFileStream;

namespace {

std::string ReadStreamText(Core::Stream& stream)
{
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    if (!bytes.empty())
        bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), bytes.size())));
    return bytes;
}

} // namespace

TEST(FileStreamTest, CleanPathCollapsesPairsAndKeepsNetworkPaths)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\\\\srv\\share\\\\x", "\\\\srv\\share\\\\x"}, // network path left as it is
        {"C:\\\\a\\\\\\b", "C:\\a\\\\b"},               // two become one, three become two
        {"a\\\\\\\\b", "a\\\\b"},                       // four become two
        {"a/b//c", "a\\b\\c"},                          // slashes turned first
        {"//x", "\\x"},                                 // only backslashes mark a network path
    };
    for (const auto& [in, out] : cases) {
        std::string path = in;
        BaseFileStream::CleanPath(path);
        EXPECT_EQ(path, out) << in;
    }
    EXPECT_TRUE(BaseFileStream::IsUNCPath("\\\\srv\\x"));
    EXPECT_FALSE(BaseFileStream::IsUNCPath("\\srv\\x"));
}

TEST(FileStreamTest, NativePathsAtTheBoundary)
{
    EXPECT_EQ(Core::ToNativePath("\\home\\u\\x.txt"), "/home/u/x.txt");
    EXPECT_EQ(Core::ToNativePath("sub\\x.txt"), "sub/x.txt");
    EXPECT_EQ(Core::ToNativePath("C:\\x.txt"), "");          // drives name nothing here
    EXPECT_EQ(Core::ToNativePath("\\\\server\\share"), "");  // nor network paths
    EXPECT_EQ(Core::ToNativePath(std::string("a\0b", 3)), "");
    EXPECT_EQ(Core::FromNativePath("/tmp/a"), "\\tmp\\a");
}

TEST(FileStreamTest, PushedDirectoryCandidatesInOrder)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("a/sub/x.txt"), "first");
    T::WriteBytes(temp.Native("a/x.txt"), "second");
    T::WriteBytes(temp.Native("sub/x.txt"), "third");
    T::WriteBytes(temp.Native("a/p/y.txt"), "drive dropped");
    T::ScopedWorkingFolder cwd(temp.Native());
    BaseFileStream::ScopedSearchPath pushed(temp.Path("a") + "\\");

    Core::FileStream stream;
    ASSERT_TRUE(stream.Open("sub/x.txt"));
    EXPECT_EQ(stream.GetPath(), temp.Path("a\\sub\\x.txt"));
    EXPECT_EQ(ReadStreamText(stream), "first");
    stream.Close();

    std::remove(temp.Native("a/sub/x.txt").c_str());
    ASSERT_TRUE(stream.Open("sub/x.txt"));
    EXPECT_EQ(stream.GetPath(), temp.Path("a\\x.txt"));
    EXPECT_EQ(ReadStreamText(stream), "second");
    stream.Close();

    std::remove(temp.Native("a/x.txt").c_str());
    ASSERT_TRUE(stream.Open("sub/x.txt"));
    EXPECT_EQ(stream.GetPath(), "sub\\x.txt"); // relative to the working folder
    EXPECT_EQ(ReadStreamText(stream), "third");
    stream.Close();

    // The drive of the path is dropped and the doubled backslash at the join collapsed.
    ASSERT_TRUE(stream.Open("D:\\p\\y.txt"));
    EXPECT_EQ(stream.GetPath(), temp.Path("a\\p\\y.txt"));
    EXPECT_EQ(ReadStreamText(stream), "drive dropped");
}

TEST(FileStreamTest, SearchPathsBelongToTheCallingThread)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("only-here.txt"), "x");
    BaseFileStream::ScopedSearchPath pushed(temp.Path() + "\\");

    Core::FileStream here;
    EXPECT_TRUE(here.Open("only-here.txt"));
    bool otherFound = true;
    std::thread other([&] {
        Core::FileStream there;
        otherFound = there.Open("only-here.txt");
        EXPECT_TRUE(BaseFileStream::GetSearchPaths().empty());
        BaseFileStream::PopSearchPath(); // popping an empty stack does nothing
    });
    other.join();
    EXPECT_FALSE(otherFound);
    EXPECT_EQ(BaseFileStream::GetSearchPaths().size(), 1u);
}

TEST(FileStreamTest, ReadOpenFallsBackToCaseInsensitiveNames)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("Media/Clip.PNG"), "pixels");
    Core::FileStream stream;
    ASSERT_TRUE(stream.Open(temp.Path("media\\clip.png")));
    EXPECT_EQ(ReadStreamText(stream), "pixels");
    stream.Close();

    // Folders are not files, and drive paths name nothing.
    EXPECT_FALSE(stream.Open(temp.Path("media")));
    EXPECT_FALSE(stream.Open("C:\\media\\clip.png"));
    EXPECT_FALSE(stream.Open(temp.Path("media\\missing.png")));
}

TEST(FileStreamTest, CreateWithAndWithoutTruncate)
{
    T::TempFolder temp;
    const std::string path = temp.Path("f.txt");
    T::WriteBytes(temp.Native("f.txt"), "hello world");

    Core::FileStream stream;
    ASSERT_TRUE(stream.Create(path, false));
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(stream.Write("XY", 2), 2u);
    stream.Close();
    EXPECT_EQ(T::ReadBytes(temp.Native("f.txt")), "XYllo world");

    ASSERT_TRUE(stream.Create(path, true));
    EXPECT_EQ(stream.GetPath(), path);
    EXPECT_EQ(stream.Write("ab", 2), 2u);
    stream.Close();
    EXPECT_EQ(T::ReadBytes(temp.Native("f.txt")), "ab");

    EXPECT_FALSE(stream.Create("C:\\f.txt"));
    EXPECT_FALSE(stream.Create(temp.Path("no-such-folder\\f.txt")));
}

TEST(FileStreamTest, SeekReadAndCloseOnDisk)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("d.bin"), "0123456789");
    Core::FileStream stream;
    ASSERT_TRUE(stream.Open(temp.Path("d.bin")));
    EXPECT_EQ(stream.GetStreamType(), 2);
    EXPECT_EQ(stream.GetSize(), 10u);
    EXPECT_EQ(stream.Seek(-3, Core::SEEK_ORIGIN_END), 7u);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(stream.Seek(-20, Core::SEEK_ORIGIN_CURRENT), 10u); // before the start: refused
    EXPECT_EQ(stream.Write("x", 1), 0u);                           // opened read-only

    stream.Close();
    stream.Close();
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.GetPath(), "");
}

TEST(FileStreamTest, AsynchronousTransfersCompleteThroughTheirRecords)
{
    T::TempFolder temp;
    Core::FileStream stream;
    ASSERT_TRUE(stream.Create(temp.Path("a.bin"), false, true));
    EXPECT_EQ(stream.Write("abcdef", 6), 0u); // started; counted by the wait
    EXPECT_EQ(stream.Tell(), 0u);
    stream.WaitPendingIO();
    EXPECT_EQ(stream.Tell(), 6u);
    stream.WaitPendingIO(); // nothing pending: the position stays
    EXPECT_EQ(stream.Tell(), 6u);
    EXPECT_TRUE(stream.WriteAt("XY", 2, 1));
    stream.WaitPendingIO();
    EXPECT_EQ(stream.Tell(), 8u);

    Core::AsyncIORecord record;
    char buffer[4] = {};
    EXPECT_TRUE(stream.ReadAt(buffer, 4, 0, &record));
    EXPECT_EQ(stream.GetAsyncResult(&record), 4u);
    EXPECT_EQ(std::string(buffer, 4), "aXYd");
    stream.Seek(1, Core::SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(stream.Read(buffer, 2), 2u); // an asynchronous read does not move the position
    EXPECT_EQ(std::string(buffer, 2), "XY");
    EXPECT_EQ(stream.Tell(), 1u);

    Core::FileStream sync;
    ASSERT_TRUE(sync.Open(temp.Path("a.bin")));
    EXPECT_FALSE(sync.ReadAt(buffer, 4, 0)); // positioned reads need the asynchronous mode
    EXPECT_EQ(sync.GetAsyncResult(&record), 0u);
}

TEST(FileStreamTest, LongPathWarningsOnlyInform)
{
    T::TempFolder temp;
    std::string base = temp.Path() + "\\";
    const std::string short259 = base + std::string(259 - base.size(), 'n');
    const std::string long260 = base + std::string(260 - base.size(), 'n');
    T::LogCapture capture;
    Core::FileStream stream;
    EXPECT_FALSE(stream.Open(short259));
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_FALSE(stream.Open(long260));
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].level, 1);
    EXPECT_EQ(capture.Records()[0].text, "Path name exceeds Windows 260 character limit. Creating with Unicode.");
    EXPECT_EQ(capture.Records()[0].file, "System\\FileStreamWin32");
}

namespace {

int g_providersMade = 0;
int g_providersGone = 0;

class CountingProvider : public Core::FileProvider {
public:
    CountingProvider() { ++g_providersMade; }
    ~CountingProvider() override { ++g_providersGone; }
};

} // namespace

TEST(FileStreamTest, ProviderLookupOffersTheFirstCandidateAndThePath)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("x.txt"), "on disk");
    g_providersMade = g_providersGone = 0;
    BaseFileStream::SetFileProviderFactory([]() -> Core::FileProvider* { return new CountingProvider; });
    BaseFileStream::SetUseFileProvider(true);
    {
        BaseFileStream::ScopedSearchPath pushed(temp.Path() + "\\");
        Core::FileStream stream;
        EXPECT_FALSE(stream.Open("x.txt")); // neither the archive nor the disk is asked
        EXPECT_EQ(g_providersMade, 2);
        EXPECT_EQ(g_providersGone, 2);
        EXPECT_EQ(stream.GetFileProvider(), nullptr);
        EXPECT_EQ(stream.GetPath(), "");
    }
    BaseFileStream::SetUseFileProvider(false);
    BaseFileStream::SetFileProviderFactory(nullptr);
}

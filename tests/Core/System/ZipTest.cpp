#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/Unzipper.h"
#include "Core/System/ZipUtils.h"
#include "Core/System/Zipper.h"

#include "FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Orvane;
namespace T = Orvane::Test;
using Core::BaseFileStream;
using Core::CUnzipper;
using Core::CZipper;
namespace ZipUtils = Core::ZipUtils;

namespace {

const char* const kPassword = "s3cret-pass";

std::string ReadAll(Core::Stream& stream)
{
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    if (!bytes.empty())
        bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), bytes.size())));
    return bytes;
}

// Compressible bytes that differ per seed.
std::string Content(const std::string& seed, size_t size)
{
    std::string out;
    uint32_t state = 2166136261u;
    for (char c : seed)
        state = (state ^ static_cast<uint8_t>(c)) * 16777619u;
    while (out.size() < size) {
        state = state * 1664525u + 1013904223u;
        out += seed;
        out += static_cast<char>('a' + (state >> 24) % 26);
    }
    out.resize(size);
    return out;
}

std::vector<std::string> EntryNames(const std::string& archive)
{
    std::vector<std::string> names;
    CUnzipper unzipper;
    if (!unzipper.OpenZip(archive) || !unzipper.GotoFirstFile())
        return names;
    CUnzipper::FileInfo info;
    do {
        if (unzipper.GetFileInfo(info))
            names.push_back(info.name);
    } while (unzipper.GotoNextFile());
    return names;
}

// Replaces every occurrence of a byte text in a file by another of the same length.
void PatchFile(const std::string& native, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = T::ReadBytes(native);
    size_t at = 0;
    int count = 0;
    while ((at = bytes.find(from, at)) != std::string::npos) {
        bytes.replace(at, from.size(), to);
        ++count;
    }
    ASSERT_GT(count, 0) << from;
    T::WriteBytes(native, bytes);
}

// Sets the uncompressed size recorded in the central directory of the first entry.
void PatchDeclaredSize(const std::string& native, uint32_t size)
{
    std::string bytes = T::ReadBytes(native);
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    for (int i = 0; i < 4; ++i)
        bytes[central + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    T::WriteBytes(native, bytes);
}

// Mounts a handle process-wide for the lifetime of the object.
struct ScopedMount {
    explicit ScopedMount(ZipUtils::ZipFile* handle) { BaseFileStream::SetMountedArchive(handle); }
    ~ScopedMount() { BaseFileStream::SetMountedArchive(nullptr); }
};

// ---- The project-archive variants ----------------------------------------------------------

struct Variant {
    const char* name;
    // Builds the archive from the source folder; answers its native path.
    std::function<std::string(const T::TempFolder&)> build;
    uint16_t expectFlags;    // general-purpose bits every entry must carry
    bool expectZip64;        // entries need version 4.5 (zip64 end records)
};

const char* const kFiles = "proj/media/clip.png media/clip.png dup/A.txt dup/a.txt";

std::string InfoZip(const T::TempFolder& temp, const std::string& options, const std::string& name)
{
    const std::string archive = temp.Native(name);
    EXPECT_EQ(T::Shell("cd '" + temp.Native("src") + "' && zip -q " + options + " -P " + kPassword + " '" + archive +
                          "' " + kFiles),
              0);
    return archive;
}

std::string InfoZipPipe(const T::TempFolder& temp, const std::string& options, const std::string& name)
{
    const std::string archive = temp.Native(name);
    EXPECT_EQ(T::Shell("cd '" + temp.Native("src") + "' && zip -q " + options + " -P " + kPassword + " - " + kFiles +
                          " > '" + archive + "'"),
              0);
    return archive;
}

std::string OurZip(const T::TempFolder& temp, const std::string& name)
{
    const std::string archive = temp.Native(name);
    CZipper zipper;
    EXPECT_TRUE(zipper.OpenZip(Core::FromNativePath(archive), temp.Path("src").c_str()));
    zipper.SetPassword(kPassword);
    for (const char* file : {"proj\\media\\clip.png", "media\\clip.png", "dup\\A.txt", "dup\\a.txt"})
        EXPECT_TRUE(zipper.AddFileToZip(file)) << file;
    EXPECT_TRUE(zipper.CloseZip());
    return archive;
}

// Appends the archive to a copy of an ELF executable; optionally lets zip adjust offsets.
std::string AppendToElf(const T::TempFolder& temp, const std::string& archive, const std::string& name,
                        bool adjust)
{
    const std::string out = temp.Native(name);
    EXPECT_EQ(T::Shell("cat /usr/bin/true '" + archive + "' > '" + out + "'"), 0);
    if (adjust) {
        EXPECT_EQ(T::Shell("zip -q -A '" + out + "'"), 0);
    }
    return out;
}

const Variant kVariants[] = {
    {"InfoZipEncrypted", [](const T::TempFolder& t) { return InfoZip(t, "", "plain.zip"); }, 1, false},
    {"InfoZipZip64", [](const T::TempFolder& t) { return InfoZip(t, "-fz", "z64.zip"); }, 1, true},
    {"InfoZipStored", [](const T::TempFolder& t) { return InfoZip(t, "-0", "stored.zip"); }, 1, false},
    {"InfoZipPipe", [](const T::TempFolder& t) { return InfoZipPipe(t, "", "pipe.zip"); }, 1 | 8, false},
    {"InfoZipPipeZip64", [](const T::TempFolder& t) { return InfoZipPipe(t, "-fz", "pipe64.zip"); }, 1 | 8, true},
    {"ElfPrefix",
     [](const T::TempFolder& t) { return AppendToElf(t, InfoZip(t, "", "p.zip"), "elf-prefix", false); }, 1, false},
    {"ElfPrefixZip64",
     [](const T::TempFolder& t) { return AppendToElf(t, InfoZip(t, "-fz", "p64.zip"), "elf-prefix64", false); }, 1,
     true},
    {"ElfAdjusted",
     [](const T::TempFolder& t) { return AppendToElf(t, InfoZip(t, "", "a.zip"), "elf-adjusted", true); }, 1, false},
    {"OurWriter", [](const T::TempFolder& t) { return OurZip(t, "ours.zip"); }, 1, false},
    {"OurWriterOnElf",
     [](const T::TempFolder& t) { return AppendToElf(t, OurZip(t, "o.zip"), "elf-ours", false); }, 1, false},
};

class MountedArchiveTest : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        T::WriteBytes(m_temp.Native("src/proj/media/clip.png"), m_projClip);
        T::WriteBytes(m_temp.Native("src/media/clip.png"), m_mediaClip);
        T::WriteBytes(m_temp.Native("src/dup/A.txt"), "first");
        T::WriteBytes(m_temp.Native("src/dup/a.txt"), "second");
        // A disk file under the same name, which a mounted archive must hide.
        T::WriteBytes(m_temp.Native("disk/proj/media/clip.png"), "from the disk");
    }

    T::TempFolder m_temp;
    const std::string m_projClip = Content("proj-clip", 5000);
    const std::string m_mediaClip = Content("media-clip", 3000);
};

} // namespace

TEST_P(MountedArchiveTest, OpensEntriesByCaseInsensitiveNames)
{
    const std::string archive = GetParam().build(m_temp);
    ASSERT_FALSE(HasFatalFailure());

    // The archive is what the variant claims to be.
    {
        CUnzipper unzipper;
        ASSERT_TRUE(unzipper.OpenZip(Core::FromNativePath(archive)));
        EXPECT_EQ(unzipper.GetFileCount(), 4u);
        ASSERT_TRUE(unzipper.GotoFirstFile());
        CUnzipper::FileInfo info;
        ASSERT_TRUE(unzipper.GetFileInfo(info));
        EXPECT_EQ(info.flags & GetParam().expectFlags, GetParam().expectFlags);
        EXPECT_EQ(info.versionNeeded >= 45, GetParam().expectZip64);
    }

    ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(ZipUtils::OpenZipFile(Core::FromNativePath(archive), &raw));
    std::unique_ptr<ZipUtils::ZipFile> handle(raw);
    handle->SetPassword(kPassword);
    ScopedMount mount(handle.get());
    T::ScopedWorkingFolder cwd(m_temp.Native("disk"));
    T::LogCapture capture;

    Core::FileStream stream;
    ASSERT_TRUE(stream.Open("C:\\proj\\Media\\Clip.PNG"));
    EXPECT_EQ(stream.GetStreamType(), 2);
    ASSERT_NE(stream.GetInnerStream(), nullptr);
    EXPECT_EQ(stream.GetInnerStream()->GetStreamType(), 1);
    EXPECT_EQ(ReadAll(stream), m_projClip);
    stream.Close();
    ASSERT_TRUE(stream.Open("proj\\media\\clip.png")); // on the disk too, but the disk is not asked
    EXPECT_EQ(ReadAll(stream), m_projClip);
    stream.Close();

    for (const char* name : {"media\\Clip.PNG", "C:\\media\\clip.png", "\\media\\clip.png", "MEDIA/clip.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(stream.Open(name));
        EXPECT_EQ(ReadAll(stream), m_mediaClip);
        stream.Close();
    }
    EXPECT_FALSE(stream.Open("clip.png"));

    ASSERT_TRUE(stream.Open("dup\\a.txt"));
    EXPECT_EQ(ReadAll(stream), "first"); // of two names differing in case, the first wins
    stream.Close();

    handle->SetPassword("wrong password");
    EXPECT_FALSE(stream.Open("media\\clip.png"));
    EXPECT_EQ(stream.GetInnerStream(), nullptr);
    handle->SetPassword(kPassword);
    ASSERT_TRUE(stream.Open("media\\clip.png"));
    EXPECT_EQ(ReadAll(stream), m_mediaClip);

    for (const auto& record : capture.Records())
        EXPECT_EQ(record.text.find(kPassword), std::string::npos) << record.text;
}

INSTANTIATE_TEST_SUITE_P(Archives, MountedArchiveTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

TEST(ZipArchiveTest, OurArchivesPassUnzipTest)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("src/a/b.txt"), Content("bee", 4000));
    T::WriteBytes(temp.Native("src/c.bin"), Content("sea", 100));
    const std::string archive = temp.Native("t.zip");
    {
        CZipper zipper;
        ASSERT_TRUE(zipper.OpenZip(temp.Path("t.zip"), temp.Path("src").c_str()));
        zipper.SetPassword(kPassword);
        ASSERT_TRUE(zipper.AddFolderToZip(temp.Path("src")));
        ASSERT_TRUE(zipper.AddDataToZip("data", 4, "d\\data.txt"));
    }
    EXPECT_EQ(T::Shell("unzip -tq -P " + std::string(kPassword) + " '" + archive + "' > /dev/null"), 0);
    EXPECT_NE(T::Shell("unzip -tq -P wrong '" + archive + "' > /dev/null 2>&1"), 0);
    // The zip format's separator is stored, whatever the system uses.
    const std::string bytes = T::ReadBytes(archive);
    EXPECT_NE(bytes.find("a/b.txt"), std::string::npos);
    EXPECT_EQ(bytes.find("a\\b.txt"), std::string::npos);
}

TEST(ZipArchiveTest, EmptyArchiveAndMissingArchive)
{
    T::TempFolder temp;
    ASSERT_TRUE(ZipUtils::CreateZipFile(temp.Path("empty.zip")));
    ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(ZipUtils::OpenZipFile(temp.Path("empty.zip"), &raw));
    std::unique_ptr<ZipUtils::ZipFile> handle(raw);
    Core::Stream* stream = nullptr;
    EXPECT_FALSE(ZipUtils::OpenFileInZip(handle.get(), "x.txt", &stream, nullptr));
    EXPECT_EQ(stream, nullptr);

    T::LogCapture capture;
    raw = nullptr;
    EXPECT_FALSE(ZipUtils::OpenZipFile(temp.Path("missing.zip"), &raw));
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(capture.Contains("unable to open zipFile: " + temp.Path("missing.zip")));
    capture.Clear();
    EXPECT_FALSE(ZipUtils::OpenFileInZip(nullptr, "x", &stream, nullptr));
    EXPECT_TRUE(capture.Contains("invalid handle"));
}

TEST(ZipArchiveTest, ArchiveOverrideBelongsToTheCallingThread)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("disk/n.txt"), "disk");
    ASSERT_TRUE(ZipUtils::CreateZipFile(temp.Path("a.zip")));
    ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(ZipUtils::OpenZipFileForWriting(temp.Path("a.zip"), &raw, true));
    ASSERT_TRUE(ZipUtils::AddDataToZip(raw, "archive", 7, "n.txt"));
    delete raw; // writes the directory
    ASSERT_TRUE(ZipUtils::OpenZipFile(temp.Path("a.zip"), &raw));
    std::unique_ptr<ZipUtils::ZipFile> handle(raw);
    ScopedMount mount(handle.get());
    T::ScopedWorkingFolder cwd(temp.Native("disk"));

    Core::FileStream stream;
    {
        BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
        ASSERT_TRUE(stream.Open("n.txt"));
        EXPECT_EQ(ReadAll(stream), "disk");
        stream.Close();
        std::string seenByOther;
        std::thread other([&] {
            Core::FileStream there;
            if (there.Open("n.txt"))
                seenByOther = ReadAll(there);
        });
        other.join();
        EXPECT_EQ(seenByOther, "archive");
    }
    ASSERT_TRUE(stream.Open("n.txt"));
    EXPECT_EQ(ReadAll(stream), "archive");
}

// ---- Writer and reader ---------------------------------------------------------------------

TEST(ZipWriterTest, EntryNamesAreRelativeToTheRoot)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("src/a/b.txt"), "bee");
    T::WriteBytes(temp.Native("src/empty.txt"), "");
    T::WriteBytes(temp.Native("other/x.txt"), "x");
    T::WriteBytes(temp.Native("src2/y.txt"), "y");
    T::ScopedWorkingFolder cwd(temp.Native("src"));
    {
        CZipper zipper;
        ASSERT_TRUE(zipper.OpenZip(temp.Path("w.zip"), (temp.Path("src") + "\\  ").c_str()));
        EXPECT_EQ(zipper.GetRootFolder(), temp.Path("src"));
        EXPECT_TRUE(zipper.AddFileToZip(temp.Path("src\\a\\b.txt")));
        EXPECT_FALSE(zipper.AddFileToZip(temp.Path("other\\x.txt"))); // outside the root
        EXPECT_FALSE(zipper.AddFileToZip(temp.Path("src2\\y.txt")));  // shares only a prefix
        EXPECT_FALSE(zipper.AddFileToZip("C:\\src\\a\\b.txt"));
        EXPECT_FALSE(zipper.AddFileToZip("..\\x.txt"));
        EXPECT_FALSE(zipper.AddFileToZip("a\\..\\..\\other\\x.txt"));
        EXPECT_TRUE(zipper.AddFileToZip(".\\a\\b.txt"));
        EXPECT_TRUE(zipper.AddFileToZip(temp.Path("src\\a\\b.txt"), true));
        EXPECT_TRUE(zipper.AddDataToZip("xyz", 3, "\\data\\t.bin  "));
        EXPECT_FALSE(zipper.AddDataToZip("xyz", 3, "c:\\t.bin"));
        EXPECT_FALSE(zipper.AddFileToZip(temp.Path("src\\empty.txt")));
        EXPECT_TRUE(zipper.AddFileToZipFolder(temp.Path("src\\a\\b.txt"), "deep\\er\\ignored-name.dat"));
        CZipper::ZipInfo info;
        zipper.GetZipInfo(info);
        EXPECT_EQ(info.files, 5u);
        EXPECT_EQ(info.bytes, 15u);
    }
    EXPECT_EQ(EntryNames(temp.Path("w.zip")),
              (std::vector<std::string>{"a\\b.txt", "a\\b.txt", "b.txt", "data\\t.bin", "deep\\er\\b.txt"}));

    CZipper closed;
    EXPECT_FALSE(closed.AddDataToZip("x", 1, "x"));
    EXPECT_TRUE(closed.CloseZip());
}

TEST(ZipWriterTest, WholeFolderAndExtensionFilter)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("work/proj/a.txt"), "a");
    T::WriteBytes(temp.Native("work/proj/sub/b.png"), "b");
    T::WriteBytes(temp.Native("work/proj/.hidden"), "h");
    ASSERT_EQ(symlink("..", temp.Native("work/proj/sub/loop").c_str()), 0); // must not recurse
    ASSERT_TRUE(CZipper::ZipWholeFolder(temp.Path("work\\proj")));
    EXPECT_EQ(EntryNames(temp.Path("work\\proj.zip")),
              (std::vector<std::string>{"proj", "proj\\a.txt", "proj\\sub", "proj\\sub\\b.png", "proj\\sub\\loop"}));

    CUnzipper unzipper(temp.Path("work\\proj.zip"));
    EXPECT_EQ(unzipper.GetOutputFolder(), temp.Path("work\\proj"));
    ASSERT_TRUE(unzipper.GotoFirstFile("PNG"));
    CUnzipper::FileInfo info;
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_EQ(info.name, "proj\\sub\\b.png");
    EXPECT_FALSE(info.folder);
    EXPECT_EQ(info.externalAttributes, 0x80u);
    EXPECT_FALSE(unzipper.GotoNextFile("png"));
    ASSERT_TRUE(unzipper.GetFileInfoAt(2, info));
    EXPECT_TRUE(info.folder);
    EXPECT_FALSE(unzipper.GotoFileAt(5));
    EXPECT_FALSE(unzipper.GotoFileAt(-1));
    EXPECT_TRUE(unzipper.GotoFileByName("PROJ/A.TXT"));
    EXPECT_FALSE(unzipper.GotoFileByName("b.png"));
    EXPECT_TRUE(unzipper.GotoFileByName("b.png", true));

    ASSERT_TRUE(CZipper::ZipSingleFile(temp.Path("work\\proj\\a.txt")));
    EXPECT_EQ(EntryNames(temp.Path("work\\proj\\a.zip")), std::vector<std::string>{"a.txt"});
}

TEST(ZipReaderTest, ExtractionStaysInsideTheFolder)
{
    T::TempFolder temp;
    {
        CZipper zipper(temp.Path("evil.zip"));
        ASSERT_TRUE(zipper.AddDataToZip("fine", 4, "ok.txt"));
        ASSERT_TRUE(zipper.AddDataToZip("evil", 4, "__\\evil.txt"));
        ASSERT_TRUE(zipper.AddDataToZip("abs", 3, "_abs.txt"));
    }
    PatchFile(temp.Native("evil.zip"), "__/evil.txt", "../evil.txt");
    PatchFile(temp.Native("evil.zip"), "_abs.txt", "/abs.txt");
    ASSERT_EQ(T::Shell("mkdir -p '" + temp.Native("out/in") + "'"), 0);

    CUnzipper unzipper(temp.Path("evil.zip"));
    EXPECT_FALSE(unzipper.UnzipTo(temp.Path("out\\in")));
    EXPECT_EQ(T::ReadBytes(temp.Native("out/in/ok.txt")), "fine");
    EXPECT_FALSE(unzipper.UnzipFileAt(1, temp.Path("out\\in")));
    EXPECT_FALSE(unzipper.UnzipFileAt(2, temp.Path("out\\in")));
    EXPECT_FALSE(T::Exists(temp.Native("out/evil.txt")));
    EXPECT_FALSE(T::Exists("/abs.txt"));
}

TEST(ZipReaderTest, IgnoreFoldersAndFileTimes)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("src/a/x.txt"), "one");
    T::WriteBytes(temp.Native("src/b/x.txt"), "two");
    struct stat source;
    ASSERT_EQ(stat(temp.Native("src/b/x.txt").c_str(), &source), 0);
    {
        CZipper zipper(temp.Path("t.zip"), temp.Path("src").c_str());
        ASSERT_TRUE(zipper.AddFileToZip("a\\x.txt"));
        ASSERT_TRUE(zipper.AddFileToZip("b\\x.txt"));
    }
    ASSERT_TRUE(CUnzipper::UnzipArchiveTo(temp.Path("t.zip"), temp.Path("flat"), true));
    EXPECT_EQ(T::ReadBytes(temp.Native("flat/x.txt")), "two");
    ASSERT_TRUE(CUnzipper::UnzipArchiveTo(temp.Path("t.zip"), temp.Path("tree")));
    EXPECT_EQ(T::ReadBytes(temp.Native("tree/a/x.txt")), "one");

    struct stat extracted;
    ASSERT_EQ(stat(temp.Native("flat/x.txt").c_str(), &extracted), 0);
    EXPECT_LE(std::abs(static_cast<long>(extracted.st_mtime - source.st_mtime)), 2L); // DOS time: 2 s steps
}

TEST(ZipReaderTest, CreateFolderChains)
{
    T::TempFolder temp;
    T::MakeFolders(temp.Native("a"));
    T::WriteBytes(temp.Native("file"), "f");
    EXPECT_TRUE(CUnzipper::CreateFolder(temp.Path("a\\b\\c\\")));
    EXPECT_TRUE(T::Exists(temp.Native("a/b/c")));
    EXPECT_FALSE(CUnzipper::CreateFolder(temp.Path("file")));
    EXPECT_FALSE(CUnzipper::CreateFolder(temp.Path("file\\below")));
    EXPECT_FALSE(CUnzipper::CreateFolder(""));
    EXPECT_FALSE(CUnzipper::CreateFolder(std::string(2048, 'x')));
    EXPECT_TRUE(CUnzipper::CreateFilePath(temp.Path("d\\e\\f.txt")));
    EXPECT_TRUE(T::Exists(temp.Native("d/e")));
    EXPECT_FALSE(CUnzipper::CreateFilePath("f.txt"));

    CUnzipper unzipper;
    EXPECT_FALSE(unzipper.SetOutputFolder(temp.Path("file")));
    EXPECT_TRUE(unzipper.SetOutputFolder(temp.Path("out\\put")));
    EXPECT_TRUE(T::Exists(temp.Native("out/put")));
}

// The declared size never drives a write past the buffer: more or fewer bytes than
// declared, and sizes no deflate stream can reach, answer false.
TEST(ZipReaderTest, UnzipToStreamHoldsToTheDeclaredSize)
{
    T::TempFolder temp;
    const std::string data = Content("declared", 5000);
    {
        CZipper zipper(temp.Path("good.zip"));
        zipper.SetPassword(kPassword);
        ASSERT_TRUE(zipper.AddDataToZip(data.data(), data.size(), "big.bin"));
    }
    const std::pair<const char*, uint32_t> cases[] = {
        {"longer than declared", 4999}, {"shorter than declared", 5001}, {"absurd", 0xFFFFFFF0u}, {"zero", 0}};
    for (const auto& [what, size] : cases) {
        SCOPED_TRACE(what);
        const std::string native = temp.Native(std::string("p") + std::to_string(size) + ".zip");
        ASSERT_EQ(T::Shell("cp '" + temp.Native("good.zip") + "' '" + native + "'"), 0);
        PatchDeclaredSize(native, size);
        CUnzipper unzipper(Core::FromNativePath(native));
        unzipper.SetPassword(kPassword);
        ASSERT_TRUE(unzipper.GotoFirstFile());
        Core::MemStream* stream = nullptr;
        EXPECT_FALSE(unzipper.UnzipToStream(&stream));
        EXPECT_EQ(stream, nullptr);
        // Opening the entry by name through a handle reads it the same way.
        ZipUtils::ZipFile* raw = nullptr;
        ASSERT_TRUE(ZipUtils::OpenZipFile(Core::FromNativePath(native), &raw));
        std::unique_ptr<ZipUtils::ZipFile> handle(raw);
        Core::Stream* entry = nullptr;
        EXPECT_FALSE(ZipUtils::OpenFileInZip(handle.get(), "big.bin", &entry, kPassword));
        EXPECT_EQ(entry, nullptr);
    }

    CUnzipper unzipper(temp.Path("good.zip"));
    ASSERT_TRUE(unzipper.GotoFirstFile());
    Core::MemStream* stream = nullptr;
    EXPECT_FALSE(unzipper.UnzipToStream(&stream)); // no password
    // Some wrong passwords pass the header's check byte; the data error or the CRC
    // mismatch that follows must fail those as well.
    int accepted = 0;
    for (int i = 0; i < 600; ++i) {
        unzipper.SetPassword("wrong" + std::to_string(i));
        accepted += unzipper.UnzipToStream(&stream);
    }
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(stream, nullptr);
    unzipper.SetPassword(kPassword);
    ASSERT_TRUE(unzipper.UnzipToStream(&stream));
    std::unique_ptr<Core::MemStream> owned(stream);
    EXPECT_EQ(ReadAll(*owned), data);
}

TEST(ZipReaderTest, LargeEntriesReadWholeAndStatedSizesNeedTheirData)
{
    // Above 4 MiB an entry is read in blocks before its stated size is allocated.
    T::TempFolder temp;
    const std::string data = Content("large", (size_t(9) << 20) + 123);
    {
        CZipper zipper(temp.Path("large.zip"));
        ASSERT_TRUE(zipper.AddDataToZip(data.data(), data.size(), "large.bin"));
    }
    CUnzipper unzipper(temp.Path("large.zip"));
    ASSERT_TRUE(unzipper.GotoFirstFile());
    Core::MemStream* stream = nullptr;
    ASSERT_TRUE(unzipper.UnzipToStream(&stream));
    std::unique_ptr<Core::MemStream> owned(stream);
    EXPECT_TRUE(ReadAll(*owned) == data);

    // The same archive stating 4,000,000,000 bytes: its data ends long before that.
    const std::string native = temp.Native("stated.zip");
    ASSERT_EQ(T::Shell("cp '" + temp.Native("large.zip") + "' '" + native + "'"), 0);
    PatchDeclaredSize(native, 4000000000u);
    CUnzipper stated(Core::FromNativePath(native));
    ASSERT_TRUE(stated.GotoFirstFile());
    stream = nullptr;
    EXPECT_FALSE(stated.UnzipToStream(&stream));
    EXPECT_EQ(stream, nullptr);
}

TEST(ZipReaderTest, AnArchiveCutInsideItsEndRecordIsRefused)
{
    T::TempFolder temp;
    const std::string data = Content("cut", 300);
    {
        CZipper zipper(temp.Path("good.zip"));
        ASSERT_TRUE(zipper.AddDataToZip(data.data(), data.size(), "a.bin"));
    }
    std::string bytes;
    {
        std::ifstream in(temp.Native("good.zip"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 22u);
    ASSERT_EQ(bytes.compare(bytes.size() - 22, 4, "PK\x05\x06"), 0);
    std::string commented = bytes;
    commented[commented.size() - 2] = 10; // ten bytes of comment announced, four there
    commented += "abcd";
    const std::pair<const char*, std::string> cases[] = {
        {"last byte missing", bytes.substr(0, bytes.size() - 1)},
        {"half the end record", bytes.substr(0, bytes.size() - 11)},
        {"comment cut", commented},
    };
    for (const auto& [what, cut] : cases) {
        SCOPED_TRACE(what);
        {
            std::ofstream out(temp.Native("cut.zip"), std::ios::binary | std::ios::trunc);
            out.write(cut.data(), static_cast<std::streamsize>(cut.size()));
        }
        CUnzipper unzipper;
        EXPECT_FALSE(unzipper.OpenZip(temp.Path("cut.zip")));
        EXPECT_FALSE(unzipper.IsOpen());
    }
    // The whole archive opens.
    CUnzipper whole;
    EXPECT_TRUE(whole.OpenZip(temp.Path("good.zip")));
}

TEST(ZipReaderTest, FailedExtractionLeavesTheTargetAlone)
{
    T::TempFolder temp;
    {
        CZipper zipper(temp.Path("k.zip"));
        zipper.SetPassword(kPassword);
        ASSERT_TRUE(zipper.AddDataToZip("new content", 11, "keep.txt"));
    }
    T::WriteBytes(temp.Native("dest/keep.txt"), "precious");
    CUnzipper unzipper(temp.Path("k.zip"));
    unzipper.SetPassword("wrong");
    ASSERT_TRUE(unzipper.GotoFirstFile());
    EXPECT_FALSE(unzipper.UnzipFile(temp.Path("dest")));
    EXPECT_EQ(T::ReadBytes(temp.Native("dest/keep.txt")), "precious");

    int files = 0;
    if (DIR* dir = opendir(temp.Native("dest").c_str())) {
        while (const dirent* entry = readdir(dir))
            files += entry->d_name[0] != '.';
        closedir(dir);
    }
    EXPECT_EQ(files, 1); // no temporary file left behind

    unzipper.SetPassword(kPassword);
    EXPECT_TRUE(unzipper.UnzipFile(temp.Path("dest")));
    EXPECT_EQ(T::ReadBytes(temp.Native("dest/keep.txt")), "new content");
}

// ---- Archive access --------------------------------------------------------------------------

TEST(ZipUtilsTest, HandleFollowsTheArchiveOnDisk)
{
    T::TempFolder temp;
    const std::string path = temp.Path("live.zip");
    auto write = [&](const std::vector<std::pair<std::string, std::string>>& entries) {
        CZipper zipper(path);
        zipper.SetPassword(kPassword);
        for (const auto& [name, data] : entries)
            ASSERT_TRUE(zipper.AddDataToZip(data.data(), data.size(), name));
    };
    auto read = [](ZipUtils::ZipFile* handle, const std::string& name) -> std::string {
        Core::Stream* stream = nullptr;
        if (!ZipUtils::OpenFileInZip(handle, name, &stream, kPassword))
            return "<none>";
        std::unique_ptr<Core::Stream> owned(stream);
        return ReadAll(*owned);
    };

    write({{"n.txt", "one"}});
    ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(ZipUtils::OpenZipFile(path, &raw));
    std::unique_ptr<ZipUtils::ZipFile> handle(raw);
    EXPECT_EQ(read(handle.get(), "n.txt"), "one");
    EXPECT_EQ(read(handle.get(), "m.txt"), "<none>");

    // The archive rewritten under the same name: the handle reads the new one.
    write({{"m.txt", Content("em", 20000)}, {"n.txt", "two!"}});
    EXPECT_EQ(read(handle.get(), "n.txt"), "two!");
    EXPECT_EQ(read(handle.get(), "M.TXT"), Content("em", 20000));

    // Many threads opening entries through one handle at once.
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                good[t] += read(handle.get(), (i + t) % 2 ? "n.txt" : "m.txt") == ((i + t) % 2 ? "two!" : Content("em", 20000));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 25));

    // The archive gone: nothing opens.
    ASSERT_EQ(unlink(temp.Native("live.zip").c_str()), 0);
    EXPECT_EQ(read(handle.get(), "n.txt"), "<none>");
}

TEST(ZipUtilsTest, CachedHandlesShareAPosition)
{
    T::TempFolder temp;
    ZipUtils::ZipFile* raw = nullptr;
    ASSERT_TRUE(ZipUtils::OpenZipFileForWriting(temp.Path("c.zip"), &raw, false));
    ASSERT_TRUE(ZipUtils::AddDataToZip(raw, "0123456789abcdef", 16, "C:\\data\\one.txt"));
    raw->SetPassword(kPassword);
    ASSERT_TRUE(ZipUtils::AddDataToZip(raw, "secret bytes", 12, "data/two.txt"));
    delete raw;

    ASSERT_TRUE(ZipUtils::OpenZipFile(temp.Path("c.zip"), &raw));
    std::unique_ptr<ZipUtils::ZipFile> handle(raw);
    EXPECT_TRUE(ZipUtils::ContainsFile(temp.Path("c.zip"), "DATA\\TWO.TXT")); // no password needed

    {
        T::LogCapture capture;
        EXPECT_FALSE(ZipUtils::CacheAllFiles(handle.get())); // the encrypted entry fails
        EXPECT_TRUE(capture.Contains("unable to unzip file to stream"));
    }
    EXPECT_EQ(handle->GetCachedCount(), 1u);
    Core::Stream* stream = nullptr;
    // Once the cache holds entries, only the cache is asked.
    EXPECT_FALSE(ZipUtils::OpenFileInZip(handle.get(), "data\\two.txt", &stream, kPassword));

    std::unique_ptr<Core::Stream> first(handle->OpenCachedHandle("\\data\\ONE.txt"));
    std::unique_ptr<Core::Stream> second(handle->OpenCachedHandle("data\\one.txt"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetStreamType(), 0);
    char buffer[10];
    EXPECT_EQ(first->Read(buffer, 10), 10u);
    EXPECT_EQ(second->Tell(), 10u);
    EXPECT_EQ(first->Write("x", 1), 0u);
    ASSERT_TRUE(ZipUtils::OpenFileInZip(handle.get(), "data\\one.txt", &stream, nullptr));
    std::unique_ptr<Core::Stream> third(stream);
    EXPECT_EQ(first->Tell(), 0u);
    EXPECT_EQ(second->Tell(), 0u);

    handle->SetPassword(kPassword);
    EXPECT_TRUE(ZipUtils::CacheAllFiles(handle.get()));
    EXPECT_EQ(handle->GetCachedCount(), 2u);
    handle->CloseCachedHandles(); // handles that outlive their entry are only deleted
}

TEST(ZipUtilsTest, WriterMessagesAndCopies)
{
    T::TempFolder temp;
    T::WriteBytes(temp.Native("f/file.txt"), "file bytes");
    T::LogCapture capture;
    ZipUtils::ZipFile* raw = nullptr;
    EXPECT_FALSE(ZipUtils::OpenZipFileForWriting(temp.Path("w.zip"), nullptr, false));
    EXPECT_TRUE(capture.Contains("invalid file"));
    ASSERT_TRUE(ZipUtils::OpenZipFileForWriting(temp.Path("w.zip"), &raw, false));
    std::unique_ptr<ZipUtils::ZipFile> writer(raw);

    capture.Clear();
    EXPECT_FALSE(ZipUtils::AddDataToZip(writer.get(), "x", 0, "zero.bin"));
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].text, "invalid data/size");
    EXPECT_EQ(capture.Records()[0].file, "System\\ZipUtils");
    EXPECT_EQ(capture.Records()[0].level, 2);
    EXPECT_FALSE(ZipUtils::AddDataToZip(nullptr, "x", 1, "x"));
    EXPECT_TRUE(capture.Contains("invalid handle"));
    EXPECT_FALSE(ZipUtils::AddDataToZip(writer.get(), "x", 1, "x\\a:b"));
    EXPECT_TRUE(capture.Contains("unable to add file to zip: x\\a:b"));

    ASSERT_TRUE(ZipUtils::AddFileToZipPath(writer.get(), temp.Path("f\\file.txt"), "stored\\name.bin"));
    ASSERT_TRUE(ZipUtils::AddDataToZip(writer.get(), "keep", 4, "keep.txt"));
    ASSERT_TRUE(ZipUtils::AddDataToZip(writer.get(), "drop", 4, "drop.txt"));
    writer.reset();
    EXPECT_EQ(EntryNames(temp.Path("w.zip")),
              (std::vector<std::string>{"stored\\file.txt", "keep.txt", "drop.txt"}));

    ZipUtils::ZipFile* source = nullptr;
    ZipUtils::ZipFile* target = nullptr;
    ASSERT_TRUE(ZipUtils::OpenZipFile(temp.Path("w.zip"), &source));
    ASSERT_TRUE(ZipUtils::OpenZipFileForWriting(temp.Path("copy.zip"), &target, false));
    EXPECT_TRUE(ZipUtils::CopyZipExcept(source, target, "DROP.TXT"));
    delete target;
    EXPECT_EQ(EntryNames(temp.Path("copy.zip")), (std::vector<std::string>{"stored\\file.txt", "keep.txt"}));

    EXPECT_TRUE(ZipUtils::ExtractFileFromZip(source, "keep.txt", temp.Path("one")));
    EXPECT_EQ(T::ReadBytes(temp.Native("one/keep.txt")), "keep");
    EXPECT_FALSE(ZipUtils::ExtractFileFromZip(source, "absent.txt", temp.Path("one")));
    delete source;
    EXPECT_TRUE(ZipUtils::ExtractZipFile(temp.Path("copy.zip"), temp.Path("all"), nullptr));
    EXPECT_EQ(T::ReadBytes(temp.Native("all/stored/file.txt")), "file bytes");

    capture.Clear();
    EXPECT_FALSE(ZipUtils::ReportNotImplemented());
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].text, "not implemented yet");
    EXPECT_EQ(capture.Records()[0].level, 2);
}

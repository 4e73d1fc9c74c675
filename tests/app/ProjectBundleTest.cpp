// Bundling a project folder: the archive's entries (encrypted with the password), the
// player copy with the archive appended, and the refusals that leave nothing behind.
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/ZipUtils.h"
#include "app/ProjectBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace Orvane::FXApplication::ProjectBundleTests {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entry's bytes read with the password; empty when it cannot be read.
std::string ReadEntry(const fs::path& archive, const std::string& name, const char* password)
{
    Core::ZipUtils::ZipFile* handle = nullptr;
    if (!Core::ZipUtils::OpenZipFile(Core::FromNativePath(archive.string()), &handle) || !handle)
        return {};
    std::unique_ptr<Core::ZipUtils::ZipFile> owner(handle);
    Core::Stream* stream = nullptr;
    if (!Core::ZipUtils::OpenFileInZip(handle, name, &stream, password) || !stream)
        return {};
    std::unique_ptr<Core::Stream> entry(stream);
    std::string bytes(static_cast<size_t>(entry->GetSize()), '\0');
    if (!bytes.empty())
        entry->Read(bytes.data(), bytes.size());
    return bytes;
}

class ProjectBundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-bundle-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "show" / "media");
        std::ofstream(m_folder / "show" / "Orvane.script") << "<Orvane/>";
        std::ofstream(m_folder / "show" / "media" / "table.csv") << "a,b\n";
        std::ofstream(m_folder / "show" / ".hidden") << "x";
        std::ofstream(m_folder / "player") << "PLAYER-BYTES";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    BundleOptions Options(const std::string& output) const
    {
        BundleOptions options;
        options.m_projectFolder = (m_folder / "show").string();
        options.m_output = (m_folder / output).string();
        options.m_password = "bundle-secret-7";
        return options;
    }

    fs::path m_folder;
};

TEST_F(ProjectBundleTest, TheArchiveHoldsTheProjectEncrypted)
{
    std::string error;
    ASSERT_TRUE(BundleProject(Options("show.zip"), error)) << error;
    const fs::path archive = m_folder / "show.zip";
    EXPECT_EQ(ReadEntry(archive, "Orvane.script", "bundle-secret-7"), "<Orvane/>");
    EXPECT_EQ(ReadEntry(archive, "media\\table.csv", "bundle-secret-7"), "a,b\n");
    EXPECT_TRUE(ReadEntry(archive, "Orvane.script", "wrong").empty());
    EXPECT_TRUE(ReadEntry(archive, ".hidden", "bundle-secret-7").empty());
    EXPECT_FALSE(fs::exists(m_folder / "show.zip.zip-part"));
}

TEST_F(ProjectBundleTest, AFolderGivenRelativeToTheWorkingFolderIsBundledWhole)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_folder);
    BundleOptions options = Options("relative.zip");
    options.m_projectFolder = "show";
    options.m_output = "relative.zip";
    std::string error;
    const bool bundled = BundleProject(options, error);
    fs::current_path(previous);
    ASSERT_TRUE(bundled) << error;
    EXPECT_EQ(ReadEntry(m_folder / "relative.zip", "Orvane.script", "bundle-secret-7"), "<Orvane/>");
    EXPECT_EQ(ReadEntry(m_folder / "relative.zip", "media\\table.csv", "bundle-secret-7"), "a,b\n");
}

TEST_F(ProjectBundleTest, APlayerCopyCarriesTheArchiveAtItsEnd)
{
    BundleOptions options = Options("player-show");
    options.m_player = (m_folder / "player").string();
    std::string error;
    ASSERT_TRUE(BundleProject(options, error)) << error;
    const fs::path copy = m_folder / "player-show";
    EXPECT_EQ(ReadBytes(copy).rfind("PLAYER-BYTES", 0), 0u);
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(ReadEntry(copy, "Orvane.script", "bundle-secret-7"), "<Orvane/>");
}

TEST_F(ProjectBundleTest, RefusalsLeaveNothingAndNeverNameThePassword)
{
    struct Case {
        const char* name;
        std::string folder;
        std::string player;
    };
    const Case cases[] = {
        {"no script", (m_folder / "show" / "media").string(), ""},
        {"missing player", (m_folder / "show").string(), (m_folder / "no-player").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BundleOptions options = Options("out");
        options.m_projectFolder = c.folder;
        options.m_player = c.player;
        std::string error;
        EXPECT_FALSE(BundleProject(options, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("bundle-secret-7"), std::string::npos);
        for (const char* left : {"out", "out.part", "out.zip-part"})
            EXPECT_FALSE(fs::exists(m_folder / left)) << left;
    }
}

} // namespace
} // namespace Orvane::FXApplication::ProjectBundleTests

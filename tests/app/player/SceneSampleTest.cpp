// The scene sample (examples/scene) played by the player as a user plays it: headless, from
// its password-protected archive, one captured frame per run compared with a reference
// picture made by the player and checked by eye; a wrong password and missing files.
//
// A frame matches when no channel differs by more than 2 in more than 0.1 % of the pixels.
// Every captured frame is kept in the build folder (scene-frames/frame-NNN.png); on a
// mismatch the difference picture (frame-NNN-diff.png, the channel differences times 8) is
// written beside it.
#include "Core/Renderer/PNGFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace Orvane::SceneSampleTests {
namespace {

namespace fs = std::filesystem;

constexpr int kTolerance = 2;
constexpr double kOutlierShare = 0.001;

struct Result {
    int status = -1;
    std::string errors;
};

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

bool LoadPicture(const fs::path& path, Picture& picture)
{
    const std::string data = ReadText(path);
    Core::PNGFile png;
    if (data.empty() || !png.Decode(data.data(), data.size()) || png.GetChannels() != 4 || png.GetBitDepth() != 8)
        return false;
    picture.width = png.GetWidth();
    picture.height = png.GetHeight();
    picture.rgba.assign(png.GetPixels(), png.GetPixels() + static_cast<size_t>(picture.width) * picture.height * 4);
    return true;
}

bool SavePicture(const fs::path& path, Picture& picture)
{
    Core::PNGFile png;
    png.SetPixels(picture.rgba.data(), picture.width, picture.height, 8, 4);
    std::vector<uint8_t> out(picture.rgba.size() * 2 + 1024);
    uint64_t size = out.size();
    if (!png.Encode(out.data(), size))
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

// Runs the player with the arguments, SDL's offscreen driver and the test's environment.
Result Play(const std::vector<std::string>& args, const fs::path& errorsFile)
{
    std::vector<std::string> environment;
    for (char** each = environ; *each; ++each)
        if (std::string(*each).rfind("SDL_VIDEODRIVER=", 0) != 0)
            environment.emplace_back(*each);
    environment.emplace_back("SDL_VIDEODRIVER=offscreen");
    std::vector<std::string> all = {ORVANE_PLAYER_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Result result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << all[0];
    if (spawned != 0)
        return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.errors = ReadText(errorsFile);
    return result;
}

// The headless capture of one frame of the archive into the folder (named after the archive).
Result Capture(const std::string& archive, const std::string& password, int frame, const fs::path& folder)
{
    fs::create_directories(folder);
    std::vector<std::string> args = {"+document", archive};
    if (!password.empty()) {
        args.emplace_back("+password");
        args.push_back(password);
    }
    for (const char* each : {"+nosetup", "1", "+width", "320", "+height", "180", "+automatedtesting"})
        args.emplace_back(each);
    args.push_back(std::to_string(frame));
    args.push_back(folder.string());
    return Play(args, folder / "stderr.txt");
}

std::string SceneArchive() { return std::string(ORVANE_EXAMPLES_BUILD) + "/scene.zip"; }

// Sanitizer and runtime-check reports that must never appear in a run.
void ExpectNoSanitizerReport(const std::string& errors)
{
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
}

class SceneSampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-scene-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Captures the frame and compares it with tests/data/scene/frame-NNN.png.
    void CheckFrame(int frame)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03d", frame);
        const fs::path kept = fs::path(ORVANE_SCENE_FRAMES) / name;
        std::error_code ignored;
        fs::remove_all(kept, ignored);
        const Result result = Capture(SceneArchive(), ORVANE_SCENE_PASSWORD, frame, kept);
        EXPECT_EQ(result.status, 0) << result.errors;
        ExpectNoSanitizerReport(result.errors);
        // Every shared object of the show is deleted by its last holder at exit.
        EXPECT_EQ(CountOf(result.errors, "deleting refcount object with more then 0 references"), 0u) << result.errors;

        Picture actual;
        ASSERT_TRUE(LoadPicture(kept / "scene.png", actual)) << result.errors;
        const fs::path output = fs::path(ORVANE_SCENE_FRAMES) / (std::string(name) + ".png");
        fs::copy_file(kept / "scene.png", output, fs::copy_options::overwrite_existing);
        Picture expected;
        ASSERT_TRUE(LoadPicture(fs::path(ORVANE_TEST_DATA_DIR) / "scene" / (std::string(name) + ".png"), expected));
        ASSERT_EQ(actual.width, expected.width);
        ASSERT_EQ(actual.height, expected.height);

        Picture difference = actual;
        size_t outliers = 0;
        int largest = 0;
        for (size_t p = 0; p < actual.rgba.size(); p += 4) {
            bool outlier = false;
            for (size_t c = 0; c < 4; ++c) {
                const int delta = std::abs(int(actual.rgba[p + c]) - int(expected.rgba[p + c]));
                largest = std::max(largest, delta);
                outlier = outlier || delta > kTolerance;
                difference.rgba[p + c] = c == 3 ? 255 : static_cast<uint8_t>(std::min(delta * 8, 255));
            }
            outliers += outlier ? 1 : 0;
        }
        const size_t pixels = actual.rgba.size() / 4;
        const bool matches = static_cast<double>(outliers) <= kOutlierShare * static_cast<double>(pixels);
        const fs::path diff = fs::path(ORVANE_SCENE_FRAMES) / (std::string(name) + "-diff.png");
        fs::remove(diff, ignored);
        if (!matches) {
            EXPECT_TRUE(SavePicture(diff, difference));
        }
        EXPECT_TRUE(matches) << outliers << " of " << pixels << " pixels differ by more than " << kTolerance
                             << " (largest " << largest << "); see " << output << " and " << diff;
    }

    fs::path m_folder;
};

// ---- the reference frames ----------------------------------------------------------------------

TEST_F(SceneSampleTest, Frame0MatchesItsReference) { CheckFrame(0); }
TEST_F(SceneSampleTest, Frame60MatchesItsReference) { CheckFrame(60); }
TEST_F(SceneSampleTest, Frame119MatchesItsReference) { CheckFrame(119); }

// ---- failures -------------------------------------------------------------------------------------

TEST_F(SceneSampleTest, AWrongPasswordEndsStartUpWithoutAPicture)
{
    const Result result = Capture(SceneArchive(), "not-the-password", 0, m_folder / "out");
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(CountOf(result.errors, "Unable to open Orvane.Script."), 1u) << result.errors;
    EXPECT_FALSE(fs::exists(m_folder / "out" / "scene.png"));
    ExpectNoSanitizerReport(result.errors);
}

TEST_F(SceneSampleTest, AMissingModelOrTextureStillRendersAndNamesTheFileOnce)
{
    struct Case {
        const char* missing;
        const char* message;
    };
    const Case cases[] = {{"model.obj", "unable to load Lightwave LWO object: model.obj"},
                          {"texture.png", "unable to open texure: texture.png"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.missing);
        const fs::path project = m_folder / "project";
        fs::remove_all(project);
        fs::copy(std::string(ORVANE_EXAMPLES_SOURCE) + "/scene", project);
        fs::remove(project / each.missing);
        const std::string archive = (m_folder / "missing.zip").string();
        const std::string bundle = std::string(ORVANE_BUNDLE_PATH) + " " + project.string() + " " + archive;
        ASSERT_EQ(std::system(bundle.c_str()), 0) << bundle;

        const fs::path out = m_folder / each.missing;
        const Result result = Capture(archive, "", 0, out);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(CountOf(result.errors, each.message), 1u) << result.errors;
        ExpectNoSanitizerReport(result.errors);
        Picture picture;
        ASSERT_TRUE(LoadPicture(out / "missing.png", picture)) << result.errors;
        EXPECT_EQ(picture.width, 320u);
        EXPECT_EQ(picture.height, 180u);
    }
}

} // namespace
} // namespace Orvane::SceneSampleTests

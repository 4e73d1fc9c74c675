// The player executable on the bundled samples, headless: exit statuses, the captured frame,
// the player copy with the project appended, the fall-back to the offscreen video driver
// and the start-up failures a user sees.
#include "Core/Renderer/PNGFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace Orvane::PlayerSamplesTests {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string errors;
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

class PlayerSamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-player-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_out = m_folder / "out";
        fs::create_directory(m_out);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Runs the program with the arguments; the environment is the test's own without the
    // names in `unset` and with SDL_VIDEODRIVER=offscreen unless it is unset.
    Result Run(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& unset = {})
    {
        std::vector<std::string> environment;
        for (char** each = environ; *each; ++each) {
            const std::string entry = *each;
            const std::string name = entry.substr(0, entry.find('='));
            bool drop = name == "SDL_VIDEODRIVER";
            for (const std::string& gone : unset)
                drop = drop || name == gone;
            if (!drop)
                environment.push_back(entry);
        }
        bool keepDriver = true;
        for (const std::string& gone : unset)
            keepDriver = keepDriver && gone != "SDL_VIDEODRIVER";
        if (keepDriver)
            environment.push_back("SDL_VIDEODRIVER=offscreen");

        std::vector<char*> argv;
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const fs::path errors = m_folder / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Result result;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << program;
        if (spawned != 0)
            return result;
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.errors = ReadText(errors);
        return result;
    }
    Result Play(const std::vector<std::string>& args, const std::vector<std::string>& unset = {})
    {
        return Run(ORVANE_PLAYER_PATH, args, unset);
    }
    static std::string Sample(const std::string& name)
    {
        return std::string(ORVANE_EXAMPLES_BUILD) + "/" + name + ".zip";
    }

    // The PNG's width, height and RGBA pixels.
    static bool LoadPicture(const fs::path& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba)
    {
        const std::string data = ReadText(path);
        Core::PNGFile png;
        if (data.empty() || !png.Decode(data.data(), data.size()) || png.GetChannels() != 4 || png.GetBitDepth() != 8)
            return false;
        width = png.GetWidth();
        height = png.GetHeight();
        rgba.assign(png.GetPixels(), png.GetPixels() + static_cast<size_t>(width) * height * 4);
        return true;
    }

    fs::path m_folder;
    fs::path m_out;
};

// ---- the samples -------------------------------------------------------------------------------

TEST_F(PlayerSamplesTest, BothSamplesCaptureTheViewportAndEndWithZero)
{
    for (const char* name : {"basic", "clear-colour"}) {
        SCOPED_TRACE(name);
        const Result result =
            Play({"+document", Sample(name), "+nosetup", "1", "+automatedtesting", "2", m_out.string()});
        EXPECT_EQ(result.status, 0) << result.errors;
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(LoadPicture(m_out / (std::string(name) + ".png"), width, height, rgba)) << result.errors;
        // The 16:9 band of the 640 x 480 window.
        EXPECT_EQ(width, 640u);
        EXPECT_EQ(height, 360u);
    }
    // Every pixel of the clear-colour sample is its "Background Colour" (0.25, 0.5, 0.75).
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(LoadPicture(m_out / "clear-colour.png", width, height, rgba));
    const double expected[3] = {0.25 * 255.0, 0.5 * 255.0, 0.75 * 255.0};
    size_t wrong = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(rgba[i + static_cast<size_t>(c)] - expected[c]) > 1.0)
                ++wrong;
    EXPECT_EQ(wrong, 0u) << "first pixel " << int(rgba[0]) << ", " << int(rgba[1]) << ", " << int(rgba[2]);
}

TEST_F(PlayerSamplesTest, APlayerCopyWithTheArchiveAppendedPlaysWithoutDocument)
{
    const std::string show = (m_folder / "show").string();
    const Result bundled = Run(ORVANE_BUNDLE_PATH,
                               {"--player", ORVANE_PLAYER_PATH, std::string(ORVANE_EXAMPLES_SOURCE) + "/clear-colour", show});
    ASSERT_EQ(bundled.status, 0) << bundled.errors;
    // A folder without a project script is refused, and nothing is written.
    fs::create_directory(m_folder / "empty");
    const Result refused = Run(ORVANE_BUNDLE_PATH, {(m_folder / "empty").string(), (m_folder / "empty.zip").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("holds no Orvane.script"), std::string::npos) << refused.errors;
    EXPECT_FALSE(fs::exists(m_folder / "empty.zip"));
    // The first frame is the one captured.
    const Result result = Run(show, {"+nosetup", "1", "+automatedtesting", "0", m_out.string()});
    EXPECT_EQ(result.status, 0) << result.errors;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(LoadPicture(m_out / "show.png", width, height, rgba)) << result.errors;
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 360u);
}

TEST_F(PlayerSamplesTest, WithoutADisplayOrDriverChoiceThePlayerFallsBackToOffscreen)
{
    const Result result = Play({"+document", Sample("basic"), "+nosetup", "1", "+automatedtesting", "2", m_out.string()},
                               {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(CountOf(result.errors, "video runs on the offscreen driver"), 1u) << result.errors;
    EXPECT_TRUE(fs::is_regular_file(m_out / "basic.png"));
}

// ---- failures -------------------------------------------------------------------------------------

TEST_F(PlayerSamplesTest, StartUpFailuresEndWith255)
{
    const Result missing = Play({"+document", (m_folder / "missing.zip").string(), "+nosetup", "1"});
    EXPECT_EQ(missing.status, 255);
    EXPECT_NE(missing.errors.find("Unable to open project file."), std::string::npos) << missing.errors;

    // A scene the project does not have fails the load without a message.
    const Result scene = Play({"+document", Sample("clear-colour"), "+nosetup", "1", "+scene", "5"});
    EXPECT_EQ(scene.status, 255);
    EXPECT_EQ(scene.errors.find("Vantrel Application:"), std::string::npos) << scene.errors;
}

TEST_F(PlayerSamplesTest, ACaptureThatCannotBeWrittenEndsWithOne)
{
    // A folder under a regular file cannot exist.
    std::ofstream(m_folder / "plain") << "x";
    const std::string folder = (m_folder / "plain" / "out").string();
    const Result result = Play({"+document", Sample("clear-colour"), "+nosetup", "1", "+automatedtesting", "0", folder});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("unable to save the automated testing frame"), std::string::npos) << result.errors;
}

} // namespace
} // namespace Orvane::PlayerSamplesTests

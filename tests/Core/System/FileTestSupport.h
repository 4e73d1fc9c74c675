#pragma once
// Helpers for tests that work on real files: a temporary folder removed at the end,
// whole-file reads and writes, and running a shell command.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Orvane::Test {

// A folder under /tmp, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/orvane-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        m_native = made != nullptr ? made : "/tmp";
    }
    ~TempFolder()
    {
        nftw(m_native.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Native form of a path below the folder ("a/b" -> "/tmp/orvane-test-x/a/b").
    std::string Native(const std::string& relative = std::string()) const
    {
        return relative.empty() ? m_native : m_native + "/" + relative;
    }
    // The system's form of the same path (backslashes).
    std::string Path(const std::string& relative = std::string()) const
    {
        std::string path = Native(relative);
        for (char& c : path) {
            if (c == '/')
                c = '\\';
        }
        return path;
    }

private:
    static int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
    {
        ::remove(path);
        return 0;
    }
    std::string m_native;
};

inline void MakeFolders(const std::string& nativePath)
{
    std::string prefix;
    for (size_t i = 1; i <= nativePath.size(); ++i) {
        if (i == nativePath.size() || nativePath[i] == '/')
            mkdir(nativePath.substr(0, i).c_str(), 0777);
    }
}

inline void WriteBytes(const std::string& nativePath, const std::string& bytes)
{
    const size_t cut = nativePath.find_last_of('/');
    if (cut != std::string::npos && cut > 0)
        MakeFolders(nativePath.substr(0, cut));
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << nativePath;
}

inline std::string ReadBytes(const std::string& nativePath)
{
    std::ifstream in(nativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& nativePath)
{
    struct stat st;
    return lstat(nativePath.c_str(), &st) == 0;
}

// Runs a command through the shell; answers its exit status.
inline int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Changes the working folder for the lifetime of the object.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& nativePath)
    {
        char buffer[4096];
        m_previous = getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "/";
        EXPECT_EQ(chdir(nativePath.c_str()), 0);
    }
    ~ScopedWorkingFolder() { (void)chdir(m_previous.c_str()); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::string m_previous;
};

} // namespace Orvane::Test

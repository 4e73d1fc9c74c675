// Replays every file of fuzz/corpus/<target>/ and fuzz/regressions/<target>/ through the
// fuzz targets, without libFuzzer, under the sanitizer build. A regression file's name
// says what its reader must answer: "fail-..." a failure with at least one log record,
// "ok-..." an acceptance. Every regression must finish in under a second and, where the
// address sanitizer runs, without any single allocation above 8 MiB.
//
//   fuzz_replay [-v] <fuzz folder> [target ...]     (-v: every file's answer)
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_REPLAY_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_REPLAY_HOOKS 1
#endif
#endif

#ifdef ORVANE_REPLAY_HOOKS
// The sanitizer runtimes of gcc and clang both export it; gcc ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxRegressionAllocation = size_t(8) << 20;
constexpr double kMaxRegressionSeconds = 1.0;

size_t g_largestAllocation = 0;

#ifdef ORVANE_REPLAY_HOOKS
void OnMalloc(const volatile void*, size_t size)
{
    if (size > g_largestAllocation)
        g_largestAllocation = size;
}
void OnFree(const volatile void*) {}
#endif

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesOf(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Orvane::Fuzz;
    const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
    if (verbose) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [-v] <fuzz folder> [target ...]\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    InstallLogCounter();
#ifdef ORVANE_REPLAY_HOOKS
    __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
#endif
    const fs::path root = argv[1];
    std::vector<std::string> wanted(argv + 2, argv + argc);

    // Folders without a target are a mistake in the tree.
    int failures = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(root / kind, error)) {
            if (entry.is_directory() && !FindTarget(entry.path().filename().string())) {
                std::fprintf(stderr, "FAIL %s: no fuzz target of that name\n", entry.path().c_str());
                ++failures;
            }
        }
    }

    const auto start = std::chrono::steady_clock::now();
    size_t replayed = 0;
    for (size_t t = 0; t < GetTargetCount(); ++t) {
        const Target& target = GetTarget(t);
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), target.name) == wanted.end())
            continue;
        size_t corpusFiles = 0;
        for (const fs::path& path : FilesOf(root / "corpus" / target.name)) {
            const std::vector<uint8_t> bytes = ReadFile(path);
            const bool accepted = target.run(bytes.data(), bytes.size());
            if (verbose)
                std::printf("%s %s/%s\n", accepted ? "accepted" : "refused ", target.name,
                            path.filename().c_str());
            ++corpusFiles;
        }
        size_t regressionFiles = 0;
        for (const fs::path& path : FilesOf(root / "regressions" / target.name)) {
            const std::string name = path.filename().string();
            const bool expectFailure = name.rfind("fail-", 0) == 0;
            const bool expectSuccess = name.rfind("ok-", 0) == 0;
            const std::vector<uint8_t> bytes = ReadFile(path);
            ResetLogCount();
            g_largestAllocation = 0;
            const auto begin = std::chrono::steady_clock::now();
            const bool accepted = target.run(bytes.data(), bytes.size());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            std::string problem;
            if (!expectFailure && !expectSuccess)
                problem = "name starts with neither fail- nor ok-";
            else if (expectFailure && accepted)
                problem = "accepted, expected a failure";
            else if (expectFailure && GetLogCount() == 0)
                problem = "failed without a log record";
            else if (expectSuccess && !accepted)
                problem = "refused, expected an acceptance";
            else if (seconds > kMaxRegressionSeconds)
                problem = "took " + std::to_string(seconds) + " s";
            else if (g_largestAllocation > kMaxRegressionAllocation)
                problem = "allocated " + std::to_string(g_largestAllocation) + " bytes at once";
            if (verbose)
                std::printf("%s %s/%s (%.3f s, largest block %zu bytes)\n", accepted ? "accepted" : "refused ",
                            target.name, name.c_str(), seconds, g_largestAllocation);
            if (!problem.empty()) {
                std::fprintf(stderr, "FAIL %s/%s: %s\n", target.name, name.c_str(), problem.c_str());
                ++failures;
            }
            ++regressionFiles;
        }
        std::printf("%-14s %4zu corpus files, %3zu regressions\n", target.name, corpusFiles, regressionFiles);
        replayed += corpusFiles + regressionFiles;
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu files replayed in %.1f s, %d failures\n", replayed, total, failures);
    return failures == 0 ? 0 : 1;
}

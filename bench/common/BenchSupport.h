#pragma once
// Helpers shared by the benchmark executables.
//
// Naming, which scripts/bench reads to print one line per pair:
//   "<area>/<case>/ours"  the system's own code path
//   "<area>/<case>/ref"   the plain reference doing the same work
// A goal rides on the label of the "ours" benchmark (or of a single benchmark):
//   "goal: speed>=0.9"   reference time / own time must reach the value
//   "goal: time<=0.02"   own time / reference time must stay at or below the value
//   "goal: ms<=1"        own real time per iteration, in milliseconds, at most the value
// Each pair checks, before it is timed, that both sides produce the same result, and
// ends the executable with status 1 when they do not.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Orvane::Bench {

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "\nBENCHMARK CHECK FAILED: %s\n", what.c_str());
    std::fflush(stderr);
    std::exit(1);
}

inline void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail(what);
}

// FNV-1a over bytes: the checksum pairs compare their results with.
inline uint64_t Checksum(const void* data, size_t size, uint64_t hash = 1469598103934665603ull)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

// Deterministic generator (splitmix64) for the inputs made at start-up.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t m_state;
};

// A fresh folder under the temporary directory, removed when the executable ends (one
// per executable).
inline std::string MakeTempFolder(const char* stem)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + stem + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("cannot create a temporary folder");
    static std::string s_folder;
    if (s_folder.empty()) {
        s_folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_folder, ignored);
        });
    }
    return pattern;
}

} // namespace Orvane::Bench

#pragma once
// One fuzz target per reader of outside input. A target hands the bytes to the reader's
// own entry point the way the player reads real input, and answers whether the reader
// accepted them. The same target sources build into one libFuzzer executable each
// (-DORVANE_FUZZ=ON) and all together into the replay driver that CI runs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvane::Fuzz {

using TargetFunction = bool (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;
    TargetFunction run;
};

// Registers a target at start-up (through ORVANE_FUZZ_TARGET); answers true.
bool RegisterTarget(const char* name, TargetFunction run);
size_t GetTargetCount();
const Target& GetTarget(size_t index);
const Target* FindTarget(const std::string& name);

// Takes every log record (none reaches standard error) and counts it.
void InstallLogCounter();
size_t GetLogCount();
void ResetLogCount();

// Writes the bytes to this process's scratch file with the extension and answers its path,
// for readers that take a path.
std::string WriteScratchFile(const uint8_t* data, size_t size, const char* extension);

// While alive, every file the file streams open (whatever its name) reads these bytes,
// from an exactly sized copy, through the streams' file-provider hook: for the readers
// that take a path and work out the format from its extension.
class MemoryFileScope {
public:
    MemoryFileScope(const uint8_t* data, size_t size);
    ~MemoryFileScope();
    MemoryFileScope(const MemoryFileScope&) = delete;
    MemoryFileScope& operator=(const MemoryFileScope&) = delete;
};

} // namespace Orvane::Fuzz

#define ORVANE_FUZZ_TARGET(name)                                                                      \
    static bool OrvaneFuzz_##name(const uint8_t* data, size_t size);                                  \
    [[maybe_unused]] static const bool kOrvaneFuzzRegistered_##name =                                 \
        ::Orvane::Fuzz::RegisterTarget(#name, &OrvaneFuzz_##name);                                    \
    static bool OrvaneFuzz_##name(const uint8_t* data, size_t size)

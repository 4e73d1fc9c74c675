#include "fuzz/FuzzTarget.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace Orvane::Fuzz {

namespace {

std::vector<Target>& Targets()
{
    static std::vector<Target> targets;
    return targets;
}

std::atomic<size_t> g_logCount{0};

// ORVANE_FUZZ_LOG set: the records also go to standard error, for looking into an input.
const bool g_showLog = std::getenv("ORVANE_FUZZ_LOG") != nullptr;

bool CountRecord(int, const std::string&, int, const std::string&, const std::string&)
{
    ++g_logCount;
    return !g_showLog; // taken: nothing goes to standard error
}

void Silent(const char*) {}

std::vector<uint8_t>& MemoryFileBytes()
{
    static std::vector<uint8_t> bytes;
    return bytes;
}

class MemoryFile : public Core::FileProvider {
public:
    static Core::FileProvider* Make() { return new MemoryFile; }

    bool Open(const std::string&) override
    {
        m_at = 0;
        return true;
    }
    uint64_t Read(void* buffer, uint64_t count) override
    {
        const std::vector<uint8_t>& bytes = MemoryFileBytes();
        const uint64_t n = std::min<uint64_t>(count, bytes.size() - m_at);
        if (n != 0)
            std::memcpy(buffer, bytes.data() + m_at, static_cast<size_t>(n));
        m_at += n;
        return n;
    }
    uint32_t GetSize() override { return static_cast<uint32_t>(MemoryFileBytes().size()); }
    uint32_t Tell() override { return static_cast<uint32_t>(m_at); }
    void Close() override {}

private:
    uint64_t m_at = 0;
};

} // namespace

bool RegisterTarget(const char* name, TargetFunction run)
{
    Targets().push_back({name, run});
    return true;
}

size_t GetTargetCount()
{
    return Targets().size();
}

const Target& GetTarget(size_t index)
{
    return Targets()[index];
}

const Target* FindTarget(const std::string& name)
{
    for (const Target& target : Targets()) {
        if (name == target.name)
            return &target;
    }
    return nullptr;
}

void InstallLogCounter()
{
    Core::SetLogListener(&CountRecord);
    if (!g_showLog)
        Core::SetDebugOutputSink(&Silent);
}

size_t GetLogCount()
{
    return g_logCount;
}

void ResetLogCount()
{
    g_logCount = 0;
}

std::string WriteScratchFile(const uint8_t* data, size_t size, const char* extension)
{
    // Memory-backed when the machine has it: the fuzzer writes one file per input.
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        if (access("/dev/shm", W_OK) == 0)
            return std::string("/dev/shm");
        return std::string(tmp && *tmp ? tmp : "/tmp");
    }();
    const std::string path = folder + "/orvane-fuzz-" + std::to_string(getpid()) + extension;
    // Removed again when the process ends.
    static std::vector<std::string> written;
    if (std::find(written.begin(), written.end(), path) == written.end()) {
        if (written.empty())
            std::atexit([] {
                for (const std::string& file : written)
                    std::remove(file.c_str());
            });
        written.push_back(path);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return path;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

MemoryFileScope::MemoryFileScope(const uint8_t* data, size_t size)
{
    std::vector<uint8_t>& bytes = MemoryFileBytes();
    bytes.assign(data, data + size);
    bytes.shrink_to_fit();
    Core::BaseFileStream::SetFileProviderFactory(&MemoryFile::Make);
    Core::BaseFileStream::SetUseFileProvider(true);
}

MemoryFileScope::~MemoryFileScope()
{
    Core::BaseFileStream::SetUseFileProvider(false);
    Core::BaseFileStream::SetFileProviderFactory(nullptr);
}

} // namespace Orvane::Fuzz

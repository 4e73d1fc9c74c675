#pragma once
// Compiled effect bytes keyed by a 64-bit hash of the preprocessed source: kept in memory
// for the cache's life and in files "<prefix>_<hash>.scache" in the render device's
// shader-cache folder, so an effect compiled once is not compiled again, in this run or a
// later one. Render thread only.
#include "Core/System/RefCounter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Fwd {

struct ShaderCacheEntry {
    uint64_t m_hash = 0;
    std::string m_source;         // the preprocessed text it was made from
    std::vector<uint8_t> m_bytes; // our compiled-effect container, nothing else
    uint32_t m_size = 0;
};

class ShaderCache : public Core::RefCounter {
public:
    ShaderCache() = default;
    ~ShaderCache() override;

    // 64-bit FNV-1a started from 0 (existing file names depend on it), up to the first NUL.
    static uint64_t Hash(const char* text);

    // The first entry of the text's hash (texts are not compared), else the cache file read
    // from disk (never from the mounted project archive) into a new entry, else null after
    // a "Miss Hash : <hash>" line on the debugger output.
    ShaderCacheEntry* Find(const char* text);
    // Appends an entry with copies of the text and bytes and writes the cache file when
    // the folder exists; a file that cannot be written is skipped.
    ShaderCacheEntry* Store(const char* text, const void* bytes, uint32_t size);

    void SetPrefix(const std::string& prefix) { m_prefix = prefix; }
    const std::string& GetPrefix() const { return m_prefix; }
    // The folder of the last Find or Store.
    const std::string& GetFolder() const { return m_folder; }
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    // Takes the render device's shader-cache folder (empty without a device).
    void RefreshFolder();
    // The cache file of a hash, or empty when the folder is empty or missing.
    std::string FilePath(uint64_t hash) const;

    std::vector<std::unique_ptr<ShaderCacheEntry>> m_entries; // in insertion order
    std::string m_folder;
    std::string m_prefix = "shader";
};

} // namespace Orvane::Fwd

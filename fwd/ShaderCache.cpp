#include "fwd/ShaderCache.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"

#include <cinttypes>
#include <cstring>

namespace Orvane::Fwd {

ShaderCache::~ShaderCache() = default;

uint64_t ShaderCache::Hash(const char* text)
{
    uint64_t h = 0;
    if (!text)
        return h;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        h = (h ^ *c) * 0x100000001b3ull;
    return h;
}

void ShaderCache::RefreshFolder()
{
    const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    m_folder = device ? device->GetShaderCacheFolder() : std::string();
}

std::string ShaderCache::FilePath(uint64_t hash) const
{
    if (m_folder.empty() || !Core::FileExists(m_folder))
        return std::string();
    return m_folder + "\\" + Core::FormatString("%s_%" PRIx64 ".scache", m_prefix.c_str(), hash);
}

ShaderCacheEntry* ShaderCache::Find(const char* text)
{
    const uint64_t hash = Hash(text);
    for (const auto& entry : m_entries)
        if (entry->m_hash == hash)
            return entry.get();

    RefreshFolder();
    {
        // Cache files live on the disk, never in the project archive.
        Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
        const std::string path = FilePath(hash);
        Core::FileStream file;
        if (!path.empty() && file.Open(path)) {
            auto entry = std::make_unique<ShaderCacheEntry>();
            entry->m_hash = hash;
            entry->m_source = text ? text : "";
            entry->m_bytes.resize(static_cast<size_t>(file.GetSize()));
            const uint64_t read = entry->m_bytes.empty() ? 0 : file.Read(entry->m_bytes.data(), entry->m_bytes.size());
            entry->m_bytes.resize(static_cast<size_t>(read));
            entry->m_size = static_cast<uint32_t>(read);
            file.Close();
            m_entries.push_back(std::move(entry));
            return m_entries.back().get();
        }
    }
    Core::OutputDebugString(Core::FormatString("Miss Hash : %" PRIx64 "\n", hash).c_str());
    return nullptr;
}

ShaderCacheEntry* ShaderCache::Store(const char* text, const void* bytes, uint32_t size)
{
    auto entry = std::make_unique<ShaderCacheEntry>();
    entry->m_hash = Hash(text);
    entry->m_source = text ? text : "";
    if (bytes && size)
        entry->m_bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    entry->m_size = static_cast<uint32_t>(entry->m_bytes.size());
    m_entries.push_back(std::move(entry));
    ShaderCacheEntry* stored = m_entries.back().get();

    RefreshFolder();
    const std::string path = FilePath(stored->m_hash);
    Core::FileStream file;
    if (!path.empty() && file.Create(path)) {
        if (stored->m_size)
            file.Write(stored->m_bytes.data(), stored->m_size);
        file.Close();
    }
    return stored;
}

} // namespace Orvane::Fwd

#include "fwdfx/FwdParticleCacheResource.h"

#include "Core/System/StringUtils.h"
#include "fwd/ParticleGPUCacheStream.h"
#include "fwdfx/CacheFileLookup.h"

#include <cstdio>

namespace Orvane::FwdFX {

FwdParticleCacheResource::FwdParticleCacheResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

FwdParticleCacheResource::~FwdParticleCacheResource() = default;

std::string FwdParticleCacheResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

std::string FwdParticleCacheResource::FormatFileSize(uint64_t bytes)
{
    static const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB"};
    uint64_t whole = bytes;
    uint64_t rest = 0;
    int unit = 0;
    while (whole >= 1024 && unit < 4) {
        rest = whole % 1024;
        whole /= 1024;
        ++unit;
    }
    double value = static_cast<double>(whole) + static_cast<double>(rest) / 1024.0;
    value = static_cast<double>(static_cast<int64_t>(value * 100.0 + 0.5)) / 100.0;
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string FwdParticleCacheResource::GetInfo() const
{
    if (!m_stream)
        return std::string();
    char text[160];
    std::snprintf(text, sizeof(text), "%s, %d particles, %d frames, %d fps",
                  FormatFileSize(m_stream->GetFileSize()).c_str(), static_cast<int32_t>(m_stream->GetParticleCount()),
                  static_cast<int32_t>(m_stream->GetFrameCount()),
                  static_cast<int32_t>(m_stream->GetFramesPerSecond()));
    std::string info = text;
    if (GetLoadTime() > 0.0f) {
        std::snprintf(text, sizeof(text), ", loaded in %.2fs", static_cast<double>(GetLoadTime()));
        info += text;
    }
    return info;
}

void FwdParticleCacheResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Particle Cache", static_cast<int32_t>(GetId()));
}

bool FwdParticleCacheResource::Load(const std::string& path, bool offline)
{
    m_path = path;
    m_stream.reset();
    CacheFileLookup lookup(offline);
    auto stream = std::make_unique<Fwd::ParticleGPUCacheStream>();
    if (!stream->Open(CacheFileLookup::Find(path)))
        return false;
    m_stream = std::move(stream);
    return true;
}

void FwdParticleCacheResource::CloseStream() { m_stream.reset(); }

} // namespace Orvane::FwdFX

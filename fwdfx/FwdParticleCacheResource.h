#pragma once
// A baked particle cache (".pcache") as a project resource, played by the particle cache
// emitter through its "Particle Cache" property. The resource owns the cache stream, which
// reads the frames from the file while the cache plays.

#include "FXBase/Resource/Resource.h"

#include <memory>
#include <string>

namespace Orvane::Fwd {
class ParticleGPUCacheStream;
}

namespace Orvane::FwdFX {

class FwdParticleCacheResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "D963B38A-D37E-49F0-AACF-FC3C047FF29A";
    static constexpr const char* kNodeClassId = "E86E120B-D893-4A98-BA28-F80291035E57";

    explicit FwdParticleCacheResource(FXBase::ResourceImporter* importer);

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Particle Cache"; }
    // "<size> <unit>, <n> particles, <n> frames, <n> fps" with the file size in B, kB, MB,
    // GB or TB, then ", loaded in <s>s" when the load was timed; empty without a stream.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Sets the node's "Particle Cache" to the resource id (nodes that own their data only).
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_stream != nullptr; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindCache; }

    // Stores the path and opens the stream on the file: an offline cache is looked for on
    // the disk only, at its path or beside the project file. False when the stream does
    // not open.
    bool Load(const std::string& path, bool offline);
    // Deletes the stream (before the cache file is written again).
    void CloseStream();

    // The size text of the information line: "1.5 kB" for 1,536 bytes.
    static std::string FormatFileSize(uint64_t bytes);

    const std::string& GetPath() const { return m_path; }
    const Fwd::ParticleGPUCacheStream* GetStream() const { return m_stream.get(); }

protected:
    ~FwdParticleCacheResource() override;

private:
    std::string m_path;
    std::unique_ptr<Fwd::ParticleGPUCacheStream> m_stream;
};

// The cache stream the emitter plays, or null.
inline const Fwd::ParticleGPUCacheStream* GetResourceData(const FwdParticleCacheResource* resource)
{
    return resource ? resource->GetStream() : nullptr;
}

} // namespace Orvane::FwdFX

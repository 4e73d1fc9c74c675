#pragma once
// A baked particle animation (".pba") as a project resource: the frame table and particle
// records that the particle nodes play, read whole by Load. Placing it makes no node.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::OrvaneResource {
class BakedParticleAnimationData;
}

namespace Orvane::FXBase {

class BakedParticleAnimation : public Resource {
public:
    static constexpr const char* kTypeId = "A01BF4A7-0A35-4F2B-8484-B6D412A381CC";

    explicit BakedParticleAnimation(ResourceImporter* importer = nullptr) : Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Baked Particle Animation"; }
    int32_t GetResourceKind() const override { return kResourceKindCache; }

    // Stores the path and reads the file (search paths and the mounted project archive
    // apply) into a new data record, kept on success and deleted on failure. False when the
    // file does not open or the reader refuses it (the reader's warning is the message).
    virtual bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // Null until a load succeeded.
    OrvaneResource::BakedParticleAnimationData* GetData() const { return m_data; }

protected:
    ~BakedParticleAnimation() override;

private:
    std::string m_path;
    OrvaneResource::BakedParticleAnimationData* m_data = nullptr; // owned
};

inline OrvaneResource::BakedParticleAnimationData* GetResourceData(const BakedParticleAnimation* resource)
{
    return resource ? resource->GetData() : nullptr;
}

} // namespace Orvane::FXBase

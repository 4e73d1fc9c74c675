#pragma once
// One particle system of a loaded Alembic scene as a project resource. The Alembic scene
// resource makes one for each of its particle systems; the system belongs to the scene,
// and the resource only points at it.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::OrvaneResource {
struct ABCParticleSystem;
}

namespace Orvane::FwdFX {

class FwdABCParticleCacheResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "C0FC1F3D-B210-4F7C-A84A-B88285E7F0C7";

    explicit FwdABCParticleCacheResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The name given with the particle system.
    std::string GetName() const override { return m_name; }
    std::string GetTypeName() const override { return "Alembic Particle Cache"; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindCache; }

    // Keeps the name ("<scene path> <i>: <system name>") and the system (not owned). True.
    bool SetParticleSystem(const std::string& name, OrvaneResource::ABCParticleSystem* system);

    OrvaneResource::ABCParticleSystem* GetParticleSystem() const { return m_system; }

protected:
    // The system stays with its scene.
    ~FwdABCParticleCacheResource() override { m_system = nullptr; }

private:
    std::string m_name;
    OrvaneResource::ABCParticleSystem* m_system = nullptr;
};

inline bool FwdABCParticleCacheResource::SetParticleSystem(const std::string& name,
                                                           OrvaneResource::ABCParticleSystem* system)
{
    m_name = name;
    m_system = system;
    return true;
}

// The particle system, or null.
inline OrvaneResource::ABCParticleSystem* GetResourceData(const FwdABCParticleCacheResource* resource)
{
    return resource ? resource->GetParticleSystem() : nullptr;
}

} // namespace Orvane::FwdFX

#pragma once
// The renderer's baked animation importers ("Baked Particle Animation", "Baked Meshing
// Animation", "Baked Lightmap Animation"): the framework importers with the resource
// object each makes. One resource per CreateResource; none is remembered.

#include "FXBase/Resource/BakedParticleAnimation.h"
#include "FXBase/Resource/LoadBakedAnimation.h"

namespace Orvane::FwdFX {

// The renderer's baked particle animation: the framework resource, loaded the same way.
class BakedParticleAnimation : public FXBase::BakedParticleAnimation {
public:
    explicit BakedParticleAnimation(FXBase::ResourceImporter* importer = nullptr)
        : FXBase::BakedParticleAnimation(importer)
    {
    }

    bool Load(const std::string& path) override { return FXBase::BakedParticleAnimation::Load(path); }

protected:
    ~BakedParticleAnimation() override = default;
};

class LoadBakedParticleAnimation : public FXBase::LoadBakedParticleAnimation {
public:
    static constexpr const char* kClassId = "6599C385-A00A-4745-93E4-AC149F536545";
    FXBase::BakedParticleAnimation* NewResource() override;

protected:
    ~LoadBakedParticleAnimation() override = default;
};

class LoadBakedMeshingAnimation : public FXBase::LoadBakedMeshingAnimation {
public:
    static constexpr const char* kClassId = "B7FE4B64-FBE8-440B-8F36-948B32B34062";
    FXBase::BakedMeshingAnimation* NewResource() override;

protected:
    ~LoadBakedMeshingAnimation() override = default;
};

class LoadBakedLightmapAnimation : public FXBase::LoadBakedLightmapAnimation {
public:
    static constexpr const char* kClassId = "E8995E97-AD34-4854-ACC9-BD76E2FB0314";
    FXBase::BakedLightmapAnimation* NewResource() override;

protected:
    ~LoadBakedLightmapAnimation() override = default;
};

} // namespace Orvane::FwdFX

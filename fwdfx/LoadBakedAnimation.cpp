#include "fwdfx/LoadBakedAnimation.h"

#include "FXBase/Resource/BakedLightmapAnimation.h"
#include "FXBase/Resource/BakedMeshingAnimation.h"

namespace Orvane::FwdFX {

FXBase::BakedParticleAnimation* LoadBakedParticleAnimation::NewResource()
{
    return new BakedParticleAnimation(this);
}

FXBase::BakedMeshingAnimation* LoadBakedMeshingAnimation::NewResource()
{
    return new FXBase::BakedMeshingAnimation(this);
}

FXBase::BakedLightmapAnimation* LoadBakedLightmapAnimation::NewResource()
{
    return new FXBase::BakedLightmapAnimation(this);
}

} // namespace Orvane::FwdFX

#include "fwdfx/LoadABCParticleCache.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadABCParticleCacheModule = "LoadABCParticleCache";
} // namespace

LoadABCParticleCache::LoadABCParticleCache() { AddPropertyString("", "Filename", "", nullptr); }

bool LoadABCParticleCache::ShowImportDialog(void* /*ownerWindow*/, FXBase::Resource* /*replacing*/,
                                            void* /*dialogService*/)
{
    return true;
}

bool LoadABCParticleCache::CreateResource(FXBase::Resource** /*resource*/)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(kLoadABCParticleCacheModule, 41, doc != 0) << "invalid doc";
    return true;
}

void LoadABCParticleCache::GetFiles(std::vector<std::string>& /*files*/) {}

} // namespace Orvane::FwdFX

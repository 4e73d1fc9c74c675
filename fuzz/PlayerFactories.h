#pragma once
// The player's node and importer factories (the framework's own and the effect library's),
// registered once for the process.
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "fwdfx/FwdFactory.h"

namespace Orvane::Fuzz {

class PlayerFactories {
public:
    PlayerFactories()
    {
        m_manager = new FXBase::FactoryManager();
        m_manager->Initialise();
        auto* framework = new FXBase::Factory();
        FXBase::InitFxBaseFactory(*framework);
        m_manager->AddFactory(framework);
        auto* effects = new FXBase::Factory();
        FwdFX::InitFwdFactory(*effects);
        m_manager->AddFactory(effects);
    }
    ~PlayerFactories() { m_manager->Release(); }
    PlayerFactories(const PlayerFactories&) = delete;
    PlayerFactories& operator=(const PlayerFactories&) = delete;

private:
    FXBase::FactoryManager* m_manager;
};

// Made on first use, kept for the process.
inline void UsePlayerFactories()
{
    static PlayerFactories factories;
}

} // namespace Orvane::Fuzz

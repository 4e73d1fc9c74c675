#include "Core/System/CameraTrackingManagers.h"

namespace Orvane::Core {

namespace {
NCAMManager* g_ncamManager = nullptr;
StypeManager* g_stypeManager = nullptr;
} // namespace

NCAMManager::BaseNCAMInstance::BaseNCAMInstance()
{
    for (int i = 0; i < 16; ++i)
        m_pose[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

NCAMManager::BaseNCAMInstance::~BaseNCAMInstance() = default;

NCAMManager::NCAMManager() = default;

NCAMManager::~NCAMManager()
{
    if (g_ncamManager == this)
        g_ncamManager = nullptr;
}

NCAMManager* NCAMManager::GetManager() { return g_ncamManager; }

void NCAMManager::SetManager(NCAMManager* manager) { g_ncamManager = manager; }

StypeManager::StypeManager() = default;

StypeManager::~StypeManager()
{
    if (g_stypeManager == this)
        g_stypeManager = nullptr;
}

StypeManager* StypeManager::GetManager() { return g_stypeManager; }

void StypeManager::SetManager(StypeManager* manager) { g_stypeManager = manager; }

} // namespace Orvane::Core

#include "Core/System/ArtnetManager.h"

#include "Core/System/Log.h"

namespace Orvane::Core {

namespace {
constexpr const char* kModule = "System\\ArtnetManager";
} // namespace

ArtnetManager* ArtnetManager::m_instance = nullptr;

ArtnetManager::ArtnetManager()
    : m_enabled(1)
    , m_dmxData(new uint8_t[kDMXBufferSize]())
{
    ORV_ASSERT(kModule, m_instance == nullptr) << "only one Art-Net manager can exist";
    m_instance = this;
}

ArtnetManager::~ArtnetManager()
{
    if (m_instance == this)
        m_instance = nullptr;
    delete[] m_dmxData;
}

} // namespace Orvane::Core

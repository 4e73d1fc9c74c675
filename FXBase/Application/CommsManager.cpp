#include "FXBase/Application/CommsManager.h"

namespace Orvane::FXBase {

CommsManager* CommsManager::m_instance = nullptr;

CommsManager::CommsManager()
{
    if (!m_instance)
        m_instance = this;
}

CommsManager::~CommsManager()
{
    if (m_instance == this)
        m_instance = nullptr;
}

void CommsManager::SendPropertyChanged(Property*)
{
    // The player keeps no network-edit clients; an editing build overrides this.
}

} // namespace Orvane::FXBase

#include "devices/TrackingConnections.h"

namespace Orvane::Core {

std::vector<UrgLidarConnection*>& UrgLidarConnection::GetConnections()
{
    static std::vector<UrgLidarConnection*> connections;
    return connections;
}

NatNetManager* NatNetManager::GetInstance()
{
    static NatNetManager manager;
    return &manager;
}

void UpdateProcessTrackingManagers()
{
    for (UrgLidarConnection* connection : UrgLidarConnection::GetConnections())
        if (connection)
            connection->Update();
    if (NatNetManager* natNet = NatNetManager::GetInstance(); natNet && natNet->IsRunning())
        natNet->Update();
    if (StypeManager* stype = StypeManager::GetManager())
        stype->Update();
}

} // namespace Orvane::Core

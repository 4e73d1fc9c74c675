#pragma once
// Motion-capture connection lists (Perception Neuron, Enliven, XSens, BlackTrax) and the
// process-wide tracking managers (lidar connections, NatNet; Stype lives in Core). The player opens no
// connection and starts no manager: the lists stay empty and the managers idle.
#include "Core/System/CameraTrackingManagers.h"
#include "d3d11/RenderDeviceServices.h"

#include <vector>

namespace Orvane::Core {

// A list of live connections of one kind: closed when the list goes, stepped once per frame.
template <typename Base>
class ConnectionList : public Base {
public:
    ~ConnectionList() override = default;
    void Update() override { ++m_updates; }
    size_t GetConnectionCount() const { return 0; }
    uint64_t GetUpdateCount() const { return m_updates; }

private:
    uint64_t m_updates = 0;
};

using PerceptionNeuronConnectionList = ConnectionList<PerceptionNeuronConnections>;
using EnlivenConnectionList = ConnectionList<EnlivenConnections>;
using XSensReaderList = ConnectionList<XSensReaders>;
using BlacktraxReaderList = ConnectionList<BlacktraxReaders>;

// One lidar connection; the process-wide list stays empty.
class UrgLidarConnection {
public:
    virtual ~UrgLidarConnection() = default;
    virtual void Update() {}
    static std::vector<UrgLidarConnection*>& GetConnections();
};

// The NatNet manager made at start-up and never started: its step is skipped.
class NatNetManager {
public:
    NatNetManager() = default;
    virtual ~NatNetManager() = default;
    static NatNetManager* GetInstance();
    bool IsRunning() const { return m_running; }
    // The latest rigid-body and skeleton samples become the previous ones.
    virtual void Update() {}

private:
    bool m_running = false;
};

// Per-frame step of the process-wide managers that exist.
void UpdateProcessTrackingManagers();

} // namespace Orvane::Core

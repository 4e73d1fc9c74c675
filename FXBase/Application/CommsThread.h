#pragma once
// The network-edit server thread: listens, then every 10 ms accepts a connection and
// reads what every client sent, until asked to stop. Its lock guards the manager's client
// list and the clients' buffers, shared with the main thread's Poll and sends.

#include "Core/System/Thread.h"

#include <cstdint>

namespace Orvane::FXBase {

class CommsManager;

class CommsThread : public Core::Thread {
public:
    CommsThread(CommsManager* manager, void* ownerWindow) : m_manager(manager), m_ownerWindow(ownerWindow) {}
    ~CommsThread() override = default;

    // Takes the lock without ever blocking: false at once when stop is requested, else up
    // to `attempts` tries with a 1 ms sleep after each failure, giving up early when stop
    // is requested. True when the lock was taken (and while no thread exists).
    bool TryLock(uint32_t attempts);

    bool IsStopRequested() const { return m_stop.load() != 0; }

protected:
    void Run() override;

private:
    CommsManager* m_manager;
    void* m_ownerWindow;
};

} // namespace Orvane::FXBase

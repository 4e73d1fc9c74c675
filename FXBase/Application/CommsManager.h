#pragma once
// The network-edit connection: tells connected editing clients of property values that
// changed on this side. The player never creates one, so its single instance stays null
// and callers test GetInstance before use.

namespace Orvane::FXBase {

class Property;

class CommsManager {
public:
    // Null unless a comms manager exists.
    static CommsManager* GetInstance() { return m_instance; }

    // Becomes the process's instance when there is none.
    CommsManager();
    virtual ~CommsManager();

    CommsManager(const CommsManager&) = delete;
    CommsManager& operator=(const CommsManager&) = delete;

    // Sends the property's new value, addressed by its owner node, to every connected
    // client. Without clients nothing is sent.
    virtual void SendPropertyChanged(Property* property);

private:
    static CommsManager* m_instance;
};

} // namespace Orvane::FXBase

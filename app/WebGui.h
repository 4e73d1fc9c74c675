#pragma once
// The web control page: a small HTTP site that shows the current document's exposed
// properties (and its layer selector) as controls in a browser and queues the values the
// page sends, for the main thread to apply between frames.
//
// Requests are answered on the server's connection threads; the document is touched by the
// main thread alone. So the main thread builds the control list into a JSON text
// (UpdateControlList, also run by every ApplyPendingValues) and requests answer from that
// copy. The copy and both pending lists are guarded by the server thread's lock, which is
// inert while no server runs.
//
// The page accepts control from anyone who reaches its port: the player never creates it.

#include "Core/System/DynamicArray.h"
#include "Core/System/WebServer2.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class WebGui : public Core::WebServer2 {
public:
    // Transport actions, as queued.
    static constexpr int32_t kTransportPlay = 1;
    static constexpr int32_t kTransportPause = 2;
    static constexpr int32_t kTransportRewind = 3;

    // Builds the control list of the current document; the server is not started.
    WebGui();
    // Stops the server and waits for it; the lists go with the object.
    ~WebGui() override;

    // Main thread: applies the pending values to every document in the order received,
    // empties the list and rebuilds the control list.
    void ApplyPendingValues();
    // The last pending transport action (0 when none); empties the transport list.
    int32_t TakeTransportAction();
    bool HasPendingValues();
    bool HasTransportAction();
    // Main thread: rebuilds the control list from the current document. The owner calls it
    // after the document's exposed-property list was rebuilt.
    void UpdateControlList();

    // The value of the request parameter `name`: the text after the first "name=" up to
    // the next "&" or the end; empty when the parameter is missing.
    static std::string GetQueryValue(const std::string& request, const std::string& name);
    // Every "%20" becomes " ", then every "%2c" becomes ", "; nothing else is decoded.
    static std::string DecodeRequestText(const std::string& text);

protected:
    bool GetFile(const char** body, size_t* size, std::string* contentType, const std::string& path) override;
    std::string GetJson(const std::string& path) override;

private:
    struct PendingValue {
        std::string m_uniqueId;
        std::string m_value;
    };

    // The control list JSON of the current document; empty when it has no scene.
    static std::string BuildControlList();

    // A second server of the page's own, never started.
    Core::WebServer2 m_spareServer;
    Core::DynamicArray<PendingValue> m_pendingValues;
    Core::DynamicArray<int32_t> m_transportActions;
    // What requests answer from, written by the main thread.
    bool m_hasScenes = false;
    std::string m_controlList;
};

} // namespace Orvane::FXBase

#pragma once
// The device's NDI handler. The player creates no NDI sender or receiver, so a send names the
// sender and reaches nobody, and the receive step finds no receiver.
#include "d3d11/RenderDeviceServices.h"

namespace Orvane::D3D11 {

class NDIHandler : public Core::NDIHandler {
public:
    NDIHandler() = default;
    ~NDIHandler() override;

    // An empty sender name becomes "Vantrel NDI Sender"; the frame is then sent under it.
    void SendFrame(Core::BaseTexture* frame) override;
    void UpdateReceivers() override {}

    uint32_t GetFramesSent() const { return m_framesSent; }
};

} // namespace Orvane::D3D11

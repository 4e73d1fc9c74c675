#include "video/NDIHandler.h"

namespace Orvane::D3D11 {

NDIHandler::~NDIHandler() = default;

void NDIHandler::SendFrame(Core::BaseTexture* frame)
{
    if (m_senderName.empty())
        m_senderName = "Vantrel NDI Sender";
    // No sender exists: the frame is counted and goes nowhere.
    if (frame)
        ++m_framesSent;
}

} // namespace Orvane::D3D11

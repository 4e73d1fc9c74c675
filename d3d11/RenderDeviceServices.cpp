#include "d3d11/RenderDeviceServices.h"

namespace Orvane::Core {

BaseHMD::~BaseHMD() = default;

NDIHandler::NDIHandler() : m_senderName("Vantrel NDI Sender")
{
}

NDIHandler::~NDIHandler() = default;

bool NDIHandler::Initialise()
{
    return true;
}

void NDIHandler::SendFrame(BaseTexture* /*frame*/)
{
}

void NDIHandler::UpdateReceivers()
{
}

PerceptionNeuronConnections::~PerceptionNeuronConnections() = default;
EnlivenConnections::~EnlivenConnections() = default;
XSensReaders::~XSensReaders() = default;
BlacktraxReaders::~BlacktraxReaders() = default;

} // namespace Orvane::Core

namespace Orvane::OrvaneVideo {

DirectShowHandler::~DirectShowHandler() = default;
MediaFoundationHandler::~MediaFoundationHandler() = default;

} // namespace Orvane::OrvaneVideo

namespace Orvane::D3D11 {

DeviceService::~DeviceService() = default;

RenderDeviceServices& GetRenderDeviceServices()
{
    static RenderDeviceServices services;
    return services;
}

} // namespace Orvane::D3D11

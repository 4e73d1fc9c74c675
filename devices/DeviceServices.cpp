#include "devices/DeviceServices.h"

#include "d3d11/RenderDeviceServices.h"
#include "devices/DepthCameraHandlers.h"
#include "devices/HeadMountedDisplays.h"
#include "devices/TrackingConnections.h"

namespace Orvane::Devices {

void RegisterDeviceServices()
{
    D3D11::RenderDeviceServices& services = D3D11::GetRenderDeviceServices();
    services.makeKinect1Handler = []() -> D3D11::DeviceService* { return new D3D11::Kinect1Handler(); };
    services.makeKinect2Handler = []() -> D3D11::DeviceService* { return new D3D11::Kinect2Handler(); };
    services.makeKinect4Handler = []() -> D3D11::DeviceService* { return new D3D11::Kinect4Handler(); };
    services.makeRealsense2Handler = []() -> D3D11::DeviceService* { return new D3D11::Realsense2Handler(); };
    services.makeNCAMHandler = []() -> D3D11::DeviceService* { return new D3D11::NCAMHandler(); };
    services.makeRealsense2StreamerHandler = []() -> D3D11::DeviceService* {
        return new D3D11::Realsense2StreamerHandler();
    };
    services.makeHMD = [](int32_t kind) -> Core::BaseHMD* {
        if (kind == 0)
            return new D3D11::OculusRift();
        if (kind == 1)
            return new D3D11::OpenVR();
        return nullptr;
    };
    services.makePerceptionNeuronConnections = []() -> Core::PerceptionNeuronConnections* {
        return new Core::PerceptionNeuronConnectionList();
    };
    services.makeEnlivenConnections = []() -> Core::EnlivenConnections* { return new Core::EnlivenConnectionList(); };
    services.makeXSensReaders = []() -> Core::XSensReaders* { return new Core::XSensReaderList(); };
    services.makeBlacktraxReaders = []() -> Core::BlacktraxReaders* { return new Core::BlacktraxReaderList(); };
    services.updateProcessManagers = []() { Core::UpdateProcessTrackingManagers(); };
}

} // namespace Orvane::Devices

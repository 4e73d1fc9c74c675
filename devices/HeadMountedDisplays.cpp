#include "devices/HeadMountedDisplays.h"

#include "Core/System/Log.h"

namespace Orvane::D3D11 {

BaseHMD::~BaseHMD() = default;

OculusRift::~OculusRift() = default;

bool OculusRift::Initialise()
{
    ORV_LOG(0, "Devices\\OculusRift") << "Failed to initialize libOVR.";
    return false;
}

OpenVR::~OpenVR() = default;

} // namespace Orvane::D3D11

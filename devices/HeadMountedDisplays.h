#pragma once
// The head-mounted displays the render device can drive. No display runtime exists on this
// platform: both displays fail their initialisation, so the device never keeps one.
#include "d3d11/RenderDeviceServices.h"

namespace Orvane::D3D11 {

// Device-layer part shared by the displays: nothing beyond the core contract here.
class BaseHMD : public Core::BaseHMD {
public:
    ~BaseHMD() override;
    void BeginFrame() override {}
    bool Open() override { return false; }
    void Shutdown() override {}
    bool SubmitFrame(Core::BaseTexture* /*frame*/) override { return false; }
    void EndFrame() override {}
};

class OculusRift : public BaseHMD {
public:
    // The runtime's default recommended eye size.
    OculusRift()
    {
        RecommendedEyeWidth = 1332;
        RecommendedEyeHeight = 1586;
    }
    ~OculusRift() override;
    // Logs "Failed to initialize libOVR." and answers false.
    bool Initialise() override;
};

class OpenVR : public BaseHMD {
public:
    OpenVR() = default;
    ~OpenVR() override;
    bool Initialise() override { return false; }
};

} // namespace Orvane::D3D11

#pragma once
// The renderer's render device: the Direct3D 11 device layer's device, to which the
// renderer adds compressed read-back, the frame read-back handlers, the GPU benchmark and
// VR user-interface objects and the object uber-shader's variant list. Until those arrive
// it is that device unchanged.

#include "d3d11/RenderDevice.h"

namespace Orvane::Fwd {

class RenderDevice : public D3D11::RenderDevice {
public:
    RenderDevice();
    ~RenderDevice() override;

    // A new frame read-back handler (Fwd::RenderReadbackHandler), owned by the caller.
    Core::BaseRenderReadbackHandler* CreateReadbackHandler() override;
};

} // namespace Orvane::Fwd

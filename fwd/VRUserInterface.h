#pragma once
// The renderer's user interface inside a head-mounted display. The render device creates it
// once a display exists; until the tracking subsystem fills it in, it draws nothing.
#include "Core/System/BaseVRUserInterface.h"

namespace Orvane::Fwd {

class VRUserInterface : public Core::BaseVRUserInterface {
public:
    VRUserInterface() = default;
    ~VRUserInterface() override;

    void CaptureWindow(int32_t, Platform::WindowHandle) override {}
    void CopySwapChainWindow(int32_t, Core::BaseSwapChain*) override {}
    void BeginWindowTarget(int32_t, const Platform::Rect&) override {}
    void EndWindowTarget(int32_t) override {}
    void SetCursorPosition(int32_t, int32_t) override {}
    Scenegraph::Node* GetRootNode() override { return nullptr; }
};

} // namespace Orvane::Fwd

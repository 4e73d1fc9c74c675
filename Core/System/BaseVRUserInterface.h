#pragma once
// Interface of the user interface shown inside a head-mounted display: desktop windows and
// the cursor mirrored onto a screen in front of the viewer, and a 360 preview of the frame.
// Both are drawn only while their switch is on; both switches start off.
#include "platform/window/WindowTypes.h"

#include <cstdint>

namespace Orvane::Scenegraph {
class Node;
}

namespace Orvane::Core {

class BaseSwapChain;

class BaseVRUserInterface {
public:
    BaseVRUserInterface() = default;
    virtual ~BaseVRUserInterface();
    BaseVRUserInterface(const BaseVRUserInterface&) = delete;
    BaseVRUserInterface& operator=(const BaseVRUserInterface&) = delete;

    // Window slots 0 to 2.
    virtual void CaptureWindow(int32_t slot, Platform::WindowHandle window) = 0;
    virtual void CopySwapChainWindow(int32_t slot, BaseSwapChain* swapChain) = 0;
    virtual void BeginWindowTarget(int32_t slot, const Platform::Rect& rect) = 0;
    virtual void EndWindowTarget(int32_t slot) = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y) = 0;
    virtual Scenegraph::Node* GetRootNode() = 0;
    // The base draws nothing.
    virtual void RenderPreview();
    virtual void Render();

    Platform::Rect m_interfaceRect;
    bool m_showInterface = false;
    bool m_showPreview = false;
    bool m_previewStereoscopic = false;
    bool m_previewInvertX = false;
    bool m_previewInvertY = false;
};

} // namespace Orvane::Core

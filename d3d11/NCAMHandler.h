#pragma once
// The render device's NCAM camera-tracking handler as its readers see it: the tracked
// camera's live colour image, its depth image and the lens-distortion map (with the map's
// size in pixels). Any of them may be null; with no tracking system all three stay null.
#include "d3d11/RenderDeviceServices.h"

#include <cstdint>

namespace Orvane::D3D11 {

class Texture;

class NCAMHandler : public DeviceService {
public:
    NCAMHandler() = default;
    ~NCAMHandler() override;
    // Reads the newest tracking packet (none arrives).
    void Update() override {}

    Texture* GetColourImage() const { return m_colourImage; }
    Texture* GetDepthImage() const { return m_depthImage; }
    Texture* GetDistortionMap() const { return m_distortionMap; }
    uint32_t GetDistortionMapWidth() const { return m_distortionMapWidth; }
    uint32_t GetDistortionMapHeight() const { return m_distortionMapHeight; }

    // Not owned: the tracking connection (or a test) keeps them.
    Texture* m_colourImage = nullptr;
    Texture* m_depthImage = nullptr;
    Texture* m_distortionMap = nullptr;
    uint32_t m_distortionMapWidth = 0;
    uint32_t m_distortionMapHeight = 0;
};

} // namespace Orvane::D3D11

#pragma once
// Fills the mip chain of a 2D texture on the GPU: each level is a 2 x 2 box filter of the
// level above it, computed by one compute effect shared by every instance of the process.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::D3D11 {

class Shader;
class Texture;

class GenerateMipMaps : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    GenerateMipMaps();
    ~GenerateMipMaps() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // A new texture holding the source with its mip chain (down to 4 pixels on the larger
    // side, at most maxLevels levels), or null when the source is refused.
    Texture* CreateMipMapped(Texture* source, uint32_t maxLevels);
    // Copies level 0 of the source into the destination and computes every further level.
    bool Generate(Texture* destination, Texture* source);

    // Levels CreateMipMapped gives a source of this size (0 when it is refused).
    static uint32_t LevelCount(uint32_t width, uint32_t height, uint32_t maxLevels);

    Shader* GetShader() const { return m_shader; }
    static Shader* GetSharedShader() { return s_sharedShader; }

private:
    Shader* m_shader = nullptr;
    static Shader* s_sharedShader;
};

} // namespace Orvane::D3D11

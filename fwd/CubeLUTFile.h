#pragma once
// The renderer's lookup table: the table read by the resource layer, uploaded as a
// size x 1 texture (1D table) or a size^3 volume texture (3D table), both RGBA32F, for
// the colour-grading effects to sample.

#include "resource/CubeLUTFile.h"

namespace Orvane::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class CubeLUTFile : public OrvaneResource::CubeLUTFile {
public:
    CubeLUTFile() = default;
    ~CubeLUTFile() override;

    // Creates the texture of the table (none for an empty table). Always true: a texture
    // that can't be created is logged and the table stays usable on the CPU.
    bool OnLoaded() override;

    // At most one of the two is set.
    D3D11::Texture* GetTexture() const { return m_texture; }
    D3D11::VolumeTexture* GetVolumeTexture() const { return m_volumeTexture; }

private:
    void ReleaseTextures();

    D3D11::Texture* m_texture = nullptr;
    D3D11::VolumeTexture* m_volumeTexture = nullptr;
};

} // namespace Orvane::Fwd

#pragma once
// The six lookup textures of the GPU noise functions ("PerlinShader.h", "FastPerlinShader.h"),
// held by every node whose effect uses noise. Each texture exists once per process: the first
// holder builds it, later holders add a reference, and the holder whose release deletes it
// clears the shared pointer, so the next holder builds it afresh with the same contents.
// Main thread only.
#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;

class NoiseTextures {
public:
    NoiseTextures();
    ~NoiseTextures();
    NoiseTextures(const NoiseTextures&) = delete;
    NoiseTextures& operator=(const NoiseTextures&) = delete;

    // Sets each texture to the effect's parameter of its semantic; semantics the effect
    // lacks are skipped.
    void Bind(BaseShader& effect) const;

    // The shared instances (null while no holder exists).
    static D3D11::Texture* GetSharedPermTexture() { return s_permTexture; }
    static D3D11::Texture* GetSharedPermTexture2D() { return s_permTexture2D; }
    static D3D11::Texture* GetSharedPermGradTexture() { return s_permGradTexture; }
    static D3D11::Texture* GetSharedGradTexture4D() { return s_gradTexture4D; }
    static D3D11::Texture* GetSharedHashNoiseTexture() { return s_hashNoiseTexture; }
    static D3D11::VolumeTexture* GetSharedNoise3DTexture() { return s_noise3DTexture; }

    // The 256-entry permutation of improved noise.
    static const uint8_t kPermutation[256];

private:
    D3D11::Texture* m_permTexture = nullptr;      // PERMTEXTURE
    D3D11::Texture* m_permTexture2D = nullptr;    // PERMTEXTURE2D
    D3D11::Texture* m_permGradTexture = nullptr;  // PERMGRADTEXTURE
    D3D11::Texture* m_gradTexture4D = nullptr;    // GRADTEXTURE4D
    D3D11::Texture* m_hashNoiseTexture = nullptr; // HASHNOISETEXTURE
    D3D11::VolumeTexture* m_noise3DTexture = nullptr; // NOISE3DTEXTURE

    static D3D11::Texture* s_permTexture;
    static D3D11::Texture* s_permTexture2D;
    static D3D11::Texture* s_permGradTexture;
    static D3D11::Texture* s_gradTexture4D;
    static D3D11::Texture* s_hashNoiseTexture;
    static D3D11::VolumeTexture* s_noise3DTexture;
};

} // namespace Orvane::Fwd

#include "fwd/NoiseTextures.h"

#include "Core/Math/HashRandom.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseShader.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"

#include <vector>

namespace Orvane::Fwd {

const uint8_t NoiseTextures::kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

D3D11::Texture* NoiseTextures::s_permTexture = nullptr;
D3D11::Texture* NoiseTextures::s_permTexture2D = nullptr;
D3D11::Texture* NoiseTextures::s_permGradTexture = nullptr;
D3D11::Texture* NoiseTextures::s_gradTexture4D = nullptr;
D3D11::Texture* NoiseTextures::s_hashNoiseTexture = nullptr;
D3D11::VolumeTexture* NoiseTextures::s_noise3DTexture = nullptr;

namespace NoiseTables {

// The 16 gradients of improved noise.
const int8_t kGradients3[16][3] = {{1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                   {1, 1, 0},  {0, -1, 1},  {-1, 1, 0}, {0, -1, -1}};

// The 32 gradients of 4D noise.
const int8_t kGradients4[32][4] = {
    {0, -1, -1, -1}, {0, -1, -1, 1}, {0, -1, 1, -1}, {0, -1, 1, 1}, {0, 1, -1, -1}, {0, 1, -1, 1}, {0, 1, 1, -1},
    {0, 1, 1, 1},    {-1, -1, 0, -1}, {-1, 1, 0, -1}, {1, -1, 0, -1}, {1, 1, 0, -1}, {-1, -1, 0, 1}, {-1, 1, 0, 1},
    {1, -1, 0, 1},   {1, 1, 0, 1},   {-1, 0, -1, -1}, {1, 0, -1, -1}, {-1, 0, -1, 1}, {1, 0, -1, 1}, {-1, 0, 1, -1},
    {1, 0, 1, -1},   {-1, 0, 1, 1},  {1, 0, 1, 1},   {0, -1, -1, 0}, {0, -1, -1, 0}, {0, -1, 1, 0}, {0, -1, 1, 0},
    {0, 1, -1, 0},   {0, 1, -1, 0},  {0, 1, 1, 0},   {0, 1, 1, 0}};

// A gradient component -1, 0 or 1 as a byte: 0, 127, 255.
uint8_t Encode(int c) { return static_cast<uint8_t>((static_cast<float>(c) * 0.5f + 0.5f) * 255.0f); }

uint8_t Perm(uint32_t i) { return NoiseTextures::kPermutation[i & 255u]; }

D3D11::Texture* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& texels)
{
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    auto* texture = new D3D11::Texture();
    texture->CreateFromDesc(desc, texels.data(), width * 4, 0);
    return texture;
}

D3D11::Texture* MakePermTexture()
{
    std::vector<uint8_t> texels(256 * 4);
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t c = 0; c < 4; ++c)
            texels[x * 4 + c] = Perm(x);
    return MakeTexture(256, 1, texels);
}

D3D11::Texture* MakePermTexture2D()
{
    std::vector<uint8_t> texels(256 * 256 * 4);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t a = Perm(x) + y, b = Perm(x + 1) + y;
            uint8_t* t = &texels[(y * 256 + x) * 4];
            t[0] = Perm(a);
            t[1] = Perm(a + 1);
            t[2] = Perm(b);
            t[3] = Perm(b + 1);
        }
    return MakeTexture(256, 256, texels);
}

D3D11::Texture* MakePermGradTexture()
{
    std::vector<uint8_t> texels(256 * 4);
    for (uint32_t x = 0; x < 256; ++x) {
        const int8_t* g = kGradients3[Perm(x) % 16];
        uint8_t* t = &texels[x * 4];
        t[0] = Encode(g[0]);
        t[1] = Encode(g[1]);
        t[2] = Encode(g[2]);
        t[3] = 255;
    }
    return MakeTexture(256, 1, texels);
}

D3D11::Texture* MakeGradTexture4D()
{
    std::vector<uint8_t> texels(32 * 4);
    for (uint32_t x = 0; x < 32; ++x)
        for (uint32_t c = 0; c < 4; ++c)
            texels[x * 4 + c] = Encode(kGradients4[x][c]);
    return MakeTexture(32, 1, texels);
}

D3D11::Texture* MakeHashNoiseTexture()
{
    std::vector<uint8_t> red(256 * 256);
    for (uint32_t i = 0; i < 256 * 256; ++i)
        red[i] = static_cast<uint8_t>(Core::HashRandom::Hash(i) & 255u);
    std::vector<uint8_t> texels(256 * 256 * 4, 0);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            uint8_t* t = &texels[(y * 256 + x) * 4];
            t[0] = red[y * 256 + x];
            t[1] = red[((y + 17) & 255u) * 256 + ((x + 37) & 255u)];
        }
    return MakeTexture(256, 256, texels);
}

D3D11::VolumeTexture* MakeNoise3DTexture()
{
    std::vector<float> texels(8 * 8 * 8 * 4);
    for (uint32_t t = 0; t < 512; ++t)
        for (uint32_t k = 0; k < 4; ++k)
            texels[t * 4 + k] = static_cast<float>(Core::HashRandom::Hash(4 * t + k + 1)) * 0x1p-32f;
    Gpu::Texture3DDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.Depth = 8;
    desc.MipLevels = 1;
    desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    auto* volume = new D3D11::VolumeTexture();
    volume->CreateFromDesc(desc, texels.data(), 8 * 16, 0);
    return volume;
}

// The shared instance with one more reference, built when there is none.
template <typename T, typename Make>
T* Acquire(T*& shared, Make make)
{
    if (shared) {
        shared->AddRef();
        return shared;
    }
    shared = make();
    return shared;
}

// Gives back the holder's reference; the release that deletes the texture clears the
// shared pointer.
template <typename T>
void ReleaseShared(T*& held, T*& shared)
{
    if (!held)
        return;
    if (held->Release() == 0 && held == shared)
        shared = nullptr;
    held = nullptr;
}

} // namespace NoiseTables

NoiseTextures::NoiseTextures()
{
    m_permTexture = NoiseTables::Acquire(s_permTexture, NoiseTables::MakePermTexture);
    m_permTexture2D = NoiseTables::Acquire(s_permTexture2D, NoiseTables::MakePermTexture2D);
    m_permGradTexture = NoiseTables::Acquire(s_permGradTexture, NoiseTables::MakePermGradTexture);
    m_gradTexture4D = NoiseTables::Acquire(s_gradTexture4D, NoiseTables::MakeGradTexture4D);
    m_noise3DTexture = NoiseTables::Acquire(s_noise3DTexture, NoiseTables::MakeNoise3DTexture);
    m_hashNoiseTexture = NoiseTables::Acquire(s_hashNoiseTexture, NoiseTables::MakeHashNoiseTexture);
}

NoiseTextures::~NoiseTextures()
{
    NoiseTables::ReleaseShared(m_permTexture, s_permTexture);
    NoiseTables::ReleaseShared(m_permTexture2D, s_permTexture2D);
    NoiseTables::ReleaseShared(m_permGradTexture, s_permGradTexture);
    NoiseTables::ReleaseShared(m_gradTexture4D, s_gradTexture4D);
    NoiseTables::ReleaseShared(m_hashNoiseTexture, s_hashNoiseTexture);
    NoiseTables::ReleaseShared(m_noise3DTexture, s_noise3DTexture);
}

void NoiseTextures::Bind(BaseShader& effect) const
{
    const struct {
        const char* semantic;
        D3D11::Texture* texture;
    } textures[] = {{"PERMTEXTURE", m_permTexture},
                    {"PERMTEXTURE2D", m_permTexture2D},
                    {"PERMGRADTEXTURE", m_permGradTexture},
                    {"GRADTEXTURE4D", m_gradTexture4D}};
    for (const auto& entry : textures)
        if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(entry.semantic))
            param->SetTexture(entry.texture);
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("NOISE3DTEXTURE"))
        param->SetVolumeTexture(m_noise3DTexture);
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("HASHNOISETEXTURE"))
        param->SetTexture(m_hashNoiseTexture);
}

} // namespace Orvane::Fwd

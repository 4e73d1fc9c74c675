#include "fwd/CubeLUTFile.h"

#include "Core/System/Log.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "platform/gpu/Format.h"

namespace Orvane::Fwd {

namespace {
constexpr const char* kModule = "CubeLUTFile";
}

CubeLUTFile::~CubeLUTFile()
{
    ReleaseTextures();
}

void CubeLUTFile::ReleaseTextures()
{
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    if (m_volumeTexture) {
        m_volumeTexture->Release();
        m_volumeTexture = nullptr;
    }
}

bool CubeLUTFile::OnLoaded()
{
    const uint32_t size = GetSize();
    if (size == 0)
        return true;
    ReleaseTextures();
    const uint32_t rowPitch = size * static_cast<uint32_t>(sizeof(Entry));
    bool created = false;
    if (GetDimension() == 1) {
        m_texture = new D3D11::Texture();
        created = m_texture->Create(size, 1, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, GetEntries(), rowPitch, 0,
                                    false, 0);
    } else if (GetDimension() == 3) {
        m_volumeTexture = new D3D11::VolumeTexture();
        created = m_volumeTexture->Create(size, size, size, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, GetEntries(),
                                          rowPitch, 0, false);
    }
    if (!created)
        ORV_WARNING(kModule) << "unable to create the texture of a " << GetDimension() << "D LUT of size " << size;
    return true;
}

} // namespace Orvane::Fwd

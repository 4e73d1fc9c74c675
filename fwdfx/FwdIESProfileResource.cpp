#include "fwdfx/FwdIESProfileResource.h"

#include "Core/System/StringUtils.h"
#include "d3d11/Texture.h"
#include "fwd/IESLightFile.h"

namespace Orvane::FwdFX {

FwdIESProfileResource::~FwdIESProfileResource()
{
    ReleaseFile();
}

void FwdIESProfileResource::ReleaseFile()
{
    if (m_iesFile)
        m_iesFile->Release();
    m_iesFile = nullptr;
}

std::string FwdIESProfileResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

Core::BaseTexture* FwdIESProfileResource::GetLookupTexture() const
{
    return m_iesFile ? m_iesFile->GetTexture() : nullptr;
}

bool FwdIESProfileResource::Load(const std::string& path)
{
    m_path = path;
    ReleaseFile();
    m_iesFile = new Fwd::IESLightFile();
    if (!m_iesFile->Load(path)) {
        ReleaseFile();
        return false;
    }
    return true;
}

} // namespace Orvane::FwdFX

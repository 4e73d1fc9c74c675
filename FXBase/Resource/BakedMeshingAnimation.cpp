#include "FXBase/Resource/BakedMeshingAnimation.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "resource/BakedSurfaceNet.h"

namespace Orvane::FXBase {

BakedMeshingAnimation::~BakedMeshingAnimation()
{
    delete m_data;
}

std::string BakedMeshingAnimation::GetName() const
{
    return Core::GetPathWithoutDrive(m_path);
}

bool BakedMeshingAnimation::Load(const std::string& path)
{
    m_path = path;
    delete m_data;
    m_data = nullptr;
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    auto* data = new OrvaneResource::BakedSurfaceNet();
    const bool read = data->Read(file);
    file.Close();
    if (!read) {
        delete data;
        return false;
    }
    m_data = data;
    return true;
}

} // namespace Orvane::FXBase

#include "fwdfx/FwdCompiledUbershaderResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Shader.h"

namespace Orvane::FwdFX {

FwdCompiledUbershaderResource::FwdCompiledUbershaderResource(FXBase::ResourceImporter* importer)
    : FXBase::Resource(importer)
{
    Fwd::AcquireObjectUberShader(m_shader);
}

FwdCompiledUbershaderResource::~FwdCompiledUbershaderResource()
{
    if (m_shader)
        Fwd::ReleaseObjectUberShader(m_shader);
}

std::string FwdCompiledUbershaderResource::GetName() const
{
    return m_name.empty() ? Core::GetPathWithoutDrive(m_path) : m_name;
}

bool FwdCompiledUbershaderResource::Load(const std::string& path)
{
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    const bool read = m_shader && m_shader->LoadCompiledVariants(&file);
    file.Close();
    return read;
}

} // namespace Orvane::FwdFX

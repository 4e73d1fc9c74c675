#include "FXBase/Resource/UberShaderResource.h"

#include "Core/System/BaseUberShader.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"

#include <algorithm>

namespace Orvane::FXBase {

UberShaderResource::~UberShaderResource() { SetShader(nullptr); }

std::string UberShaderResource::GetName() const { return Core::GetPathWithoutDrive(m_sourcePath); }

void UberShaderResource::SetShader(Core::BaseUberShader* shader)
{
    if (shader)
        shader->AddRef();
    if (m_shader)
        m_shader->Release();
    m_shader = shader;
}

std::string UberShaderResource::GetCachePath(const std::string& sourcePath)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(sourcePath, drive, directory, name, extension);
    return drive + directory + name + ".shc";
}

bool UberShaderResource::Load(const std::string& path)
{
    m_sourcePath = path;
    Core::FileStream source;
    if (!source.Open(path))
        return false;
    Core::FileStream cache;
    const bool cacheOpen = cache.Open(GetCachePath(path));
    const uint32_t size = static_cast<uint32_t>(source.GetSize());
    m_sourceText.assign(size, '\0');
    const bool complete = size == 0 || source.Read(m_sourceText.data(), size) == size;
    if (complete) {
        Core::BaseUberShader* shader = cacheOpen ? CreateShaderWithCache(m_sourceText.data(), size, &cache)
                                                 : CreateShader(m_sourceText.data(), size);
        if (shader) {
            SetShader(shader);
            shader->Release();
        }
    }
    if (cacheOpen)
        cache.Close();
    source.Close();
    return m_shader != nullptr;
}

bool UberShaderResource::SaveSourceCode()
{
    if (m_sourceText.empty())
        return false;
    const Document* document = Document::GetCurrent();
    std::string relative = Core::GetPathWithoutDrive(m_sourcePath);
    std::replace(relative.begin(), relative.end(), '/', '\\');
    if (!document || HasParentComponent(relative))
        return false;
    const std::string path = document->GetProjectFolder() + "\\" + relative;
    // Written to the disk, never into the project archive.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    Core::FileStream file;
    if (!file.Create(path, true))
        return false;
    const bool written = file.Write(m_sourceText.data(), m_sourceText.size()) == m_sourceText.size();
    file.Close();
    return written;
}

bool UberShaderResource::ResetMessageText()
{
    m_messageText.clear();
    return true;
}

} // namespace Orvane::FXBase

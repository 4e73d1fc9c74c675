#include "FXBase/Resource/LoadUberShader.h"

#include "Core/System/BaseUberShader.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "FXBase/Resource/UberShaderResource.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kLoadUberShaderModule = "Resource\\LoadUberShader";
} // namespace

LoadUberShader::LoadUberShader() { AddPropertyString("", "Filename", "", nullptr); }

std::string LoadUberShader::GetFileName() const
{
    const Property* fileName = FindProperty("", "Filename");
    return fileName ? fileName->GetValueString() : std::string();
}

bool LoadUberShader::ShowImportDialog(void* ownerWindow, Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Shader Files (*.fx)\0*.fx\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Shader", chosen);
}

bool LoadUberShader::CreateResource(Resource** resource)
{
    const Document* doc = Document::GetCurrent();
    ORV_ASSERT(kLoadUberShaderModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    UberShaderResource* shader = CreateUberShaderResource();
    *resource = shader;
    const std::string path = GetFileName();
    if (path.empty() || !shader)
        return true;
    if (shader->Load(path)) {
        SetLastResource(shader);
        return true;
    }
    ORV_FAIL(kLoadUberShaderModule) << "unable to load Fwd scene: " << path;
    shader->Release();
    *resource = nullptr;
    return false;
}

void LoadUberShader::GetFiles(std::vector<std::string>& files) { ListFileName(files); }

void LoadUberShader::GetDocumentFileList(std::vector<std::string>& files)
{
    const std::string path = GetFileName();
    if (path.empty())
        return;
    files.push_back(path);
    const auto* resource = dynamic_cast<const UberShaderResource*>(GetLastResource());
    const Document* document = Document::GetCurrent();
    if (!resource || !document)
        return;
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    if (BaseSourceCodeResource::HasParentComponent(directory + name))
        return;
    const std::string written = document->GetProjectFolder() + "\\" + directory + name + ".shc";
    const std::string listed = drive + directory + name + ".shc";

    // The variants are gathered first so that a short write to the file can be told.
    Core::MemStream variants;
    if (Core::BaseUberShader* shader = resource->GetBaseShader())
        shader->SaveVariants(&variants);
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    Core::FileStream file;
    if (!file.Create(written, true))
        return;
    const uint64_t size = variants.GetSize();
    const bool complete = size == 0 || file.Write(variants.GetData(), size) == size;
    file.Close();
    if (complete)
        files.push_back(listed);
}

} // namespace Orvane::FXBase

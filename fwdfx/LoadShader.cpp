#include "fwdfx/LoadShader.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwd/BaseShader.h"
#include "fwd/ShaderInclude.h"
#include "fwdfx/ShaderResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadShaderModule = "LoadShader";
} // namespace

LoadShader::LoadShader() { AddPropertyString("", "Filename", "", nullptr); }

bool LoadShader::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Shader Files (*.fx)\0*.fx\0All Files (*,*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Shader", chosen);
}

bool LoadShader::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadShaderModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    *resource = nullptr;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    auto* includes = new Fwd::ShaderInclude();
    auto* effect = new Fwd::BaseShader();
    const bool compiled = effect->CreateFromFile(path, includes, nullptr, 0);
    delete includes;
    if (!compiled) {
        SetErrorText(effect->GetErrorText());
        effect->Release();
        return false;
    }
    auto* shader = new ShaderResource(this);
    *resource = shader;
    shader->SetShader(effect);
    effect->Release();
    SetLastResource(shader);
    return true;
}

void LoadShader::GetFiles(std::vector<std::string>& files) { ListFileName(files); }

bool LoadShader::AcceptsExtension(const std::string& extension) { return Core::StrICmp(extension, ".fx") == 0; }

} // namespace Orvane::FwdFX

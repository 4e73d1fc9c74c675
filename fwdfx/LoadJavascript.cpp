#include "fwdfx/LoadJavascript.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdJavascriptResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kScriptModule = "LoadJavascript";
} // namespace

LoadJavascript::LoadJavascript()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadJavascript::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Javascript Files (*.js)\0*.js\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Javascript", chosen);
}

bool LoadJavascript::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kScriptModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* script = new FwdJavascriptResource(this);
    *resource = script;
    SetLastResource(script);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty() || script->Load(path))
        return true;
    ORV_FAIL(kScriptModule) << "unable to load Javascript data: " << path;
    script->Release();
    *resource = nullptr;
    return false;
}

void LoadJavascript::GetFiles(std::vector<std::string>& files)
{
    if (const auto* script = dynamic_cast<const FwdJavascriptResource*>(GetLastResource()))
        ListResourcePath(files, script->GetPath(), true);
}

bool LoadJavascript::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".js") == 0;
}

} // namespace Orvane::FwdFX

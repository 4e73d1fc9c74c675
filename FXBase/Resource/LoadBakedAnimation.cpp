#include "FXBase/Resource/LoadBakedAnimation.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/BakedLightmapAnimation.h"
#include "FXBase/Resource/BakedMeshingAnimation.h"
#include "FXBase/Resource/BakedParticleAnimation.h"
#include "FXBase/Resource/ImportFileDialog.h"

namespace Orvane::FXBase {

namespace {

// The steps the three importers share. The resource is loaded from "Filename"; when that
// is empty or the load fails, the resource is released and none handed out, so that no
// one is left holding a resource the project loader does not keep.
template <typename BakedResource>
bool CreateBakedResource(ResourceImporter* importer, const char* module, BakedResource* made, Resource** resource)
{
    const Document* doc = Document::GetCurrent();
    ORV_ASSERT_AT(module, 84, doc != 0) << "invalid doc";
    if (!resource) {
        made->Release();
        return false;
    }
    const Property* fileName = importer->FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (!path.empty() && made->Load(path)) {
        *resource = made;
        return true;
    }
    made->Release();
    *resource = nullptr;
    return false;
}

bool ShowBakedImportDialog(ResourceImporter* importer, void* ownerWindow, const char* filter, const char* title)
{
    // Only the document's last folder for the class is offered; a replaced resource is
    // not consulted.
    std::string chosen;
    return ShowImportFileDialog(importer, ownerWindow, nullptr, filter, title, chosen);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Particle animations
// ---------------------------------------------------------------------------------------

LoadBakedParticleAnimation::LoadBakedParticleAnimation()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadBakedParticleAnimation::ShowImportDialog(void* ownerWindow, Resource* /*replacing*/, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Baked Particle Animation Files (*.pba)\0*.pba\0All Files (*.*)\0*.*\0";
    return ShowBakedImportDialog(this, ownerWindow, kFilter, "Load Baked Particle Animation");
}

bool LoadBakedParticleAnimation::CreateResource(Resource** resource)
{
    return CreateBakedResource(this, "Resource\\LoadBakedParticleAnimation", NewResource(), resource);
}

void LoadBakedParticleAnimation::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadBakedParticleAnimation::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".pba") == 0;
}

// ---------------------------------------------------------------------------------------
// Meshing animations
// ---------------------------------------------------------------------------------------

LoadBakedMeshingAnimation::LoadBakedMeshingAnimation()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadBakedMeshingAnimation::ShowImportDialog(void* ownerWindow, Resource* /*replacing*/, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Baked Meshing Animation Files (*.mba)\0*.mba\0All Files (*.*)\0*.*\0";
    return ShowBakedImportDialog(this, ownerWindow, kFilter, "Load Baked Meshing Animation");
}

bool LoadBakedMeshingAnimation::CreateResource(Resource** resource)
{
    return CreateBakedResource(this, "Resource\\LoadBakedMeshingAnimation", NewResource(), resource);
}

void LoadBakedMeshingAnimation::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadBakedMeshingAnimation::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".mba") == 0;
}

// ---------------------------------------------------------------------------------------
// Lightmap animations
// ---------------------------------------------------------------------------------------

LoadBakedLightmapAnimation::LoadBakedLightmapAnimation()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadBakedLightmapAnimation::ShowImportDialog(void* ownerWindow, Resource* /*replacing*/, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Baked Lightmap Animation Files (*.bla)\0*.bla\0All Files (*.*)\0*.*\0";
    return ShowBakedImportDialog(this, ownerWindow, kFilter, "Load Baked Lightmap Animation");
}

bool LoadBakedLightmapAnimation::CreateResource(Resource** resource)
{
    return CreateBakedResource(this, "Resource\\LoadBakedLightmapAnimation", NewResource(), resource);
}

void LoadBakedLightmapAnimation::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadBakedLightmapAnimation::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".bla") == 0;
}

} // namespace Orvane::FXBase

#include "fwdfx/FwdSceneFileResource.h"

#include "Core/System/StringUtils.h"
#include "fwdfx/FwdSceneTimeSetup.h"
#include "fwdfx/ObjectLoaderHandlerSource.h"
#include "fwdfx/SubResourceRebuild.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/SceneFile.h"

namespace Orvane::FwdFX {

FwdSceneFileResource::FwdSceneFileResource(FXBase::ResourceImporter* importer, bool marksFailedLoads)
    : FXBase::BaseSceneResource(importer), m_marksFailedLoads(marksFailedLoads)
{
}

FwdSceneFileResource::~FwdSceneFileResource()
{
    delete m_sceneFile;
    m_sceneFile = nullptr;
}

std::string FwdSceneFileResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(GetPath());
    if (m_marksFailedLoads && !m_sceneFile)
        name += " <Failed to load>";
    return name;
}

void FwdSceneFileResource::ApplyToNode(FXBase::Node* node)
{
    SetupSceneTimeNode(*this, node, m_sceneFile != nullptr,
                       m_sceneFile ? static_cast<float>(m_sceneFile->m_endTime) : 0.0f,
                       m_sceneFile ? m_sceneFile->m_frameRate : 0.0);
}

OrvaneResource::BaseObjectLoaderHandler* FwdSceneFileResource::CreateLoaderHandler()
{
    return FwdFX::CreateLoaderHandler();
}

bool FwdSceneFileResource::BeginLoad(const std::string& path, OrvaneResource::ObjectLoadOptions* options)
{
    SetPath(path);
    if (!GetLoaderHandler())
        SetLoaderHandler(CreateLoaderHandler());
    OrvaneResource::BaseObjectLoaderHandler* handler = GetLoaderHandler();
    if (!handler)
        return false;
    handler->m_importSettings = options;
    return true;
}

bool FwdSceneFileResource::EndLoad(OrvaneResource::SceneFile* scene, bool loaded)
{
    if (loaded) {
        delete m_sceneFile;
        m_sceneFile = scene;
        RebuildSubResources();
    } else {
        delete scene;
        delete m_sceneFile;
        m_sceneFile = nullptr;
    }
    if (OrvaneResource::BaseObjectLoaderHandler* handler = GetLoaderHandler())
        handler->m_importSettings = nullptr;
    return loaded;
}

void FwdSceneFileResource::RebuildSubResources()
{
    OrvaneResource::BaseObjectLoaderHandler* handler = GetLoaderHandler();
    if (!m_sceneFile || !handler)
        return;
    std::vector<NewSubResource> fresh;
    // The object sub-resource takes over the scene's use of the shared entry.
    OrvaneResource::Object** entry = m_sceneFile->m_objectEntry;
    m_sceneFile->m_objectEntry = nullptr;
    AppendObjectSubResource(fresh, GetPath(), entry, handler);
    AppendSceneSubResources(fresh);
    std::vector<std::string> textures;
    m_sceneFile->GetTextureFiles(textures, std::string());
    AppendImageSubResources(fresh, textures, handler);
    ReplaceSubResources(*this, fresh);
}

} // namespace Orvane::FwdFX

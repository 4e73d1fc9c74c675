#include "FXBase/Resource/BaseSceneResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LwsParser.h"
#include "resource/ObjectLoadOptions.h"
#include "scenegraph/LWSSceneRootNode.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kBaseSceneResourceModule = "Resource\\BaseSceneResource";
} // namespace

BaseSceneResource::BaseSceneResource(ResourceImporter* importer)
    : Resource(importer)
{
}

BaseSceneResource::~BaseSceneResource()
{
    ReleaseScene();
    if (m_handler)
        m_handler->Release();
    m_handler = nullptr;
    delete m_sceneRoot;
}

void BaseSceneResource::ReleaseScene()
{
    if (!m_scene)
        return;
    m_scene->ReleaseContents(m_handler);
    delete m_scene;
    m_scene = nullptr;
}

std::string BaseSceneResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

void BaseSceneResource::ApplyToNode(Node* node)
{
    if (!IsNodeOfClass(node, kSceneNodeClassId))
        return;
    SetupNodeProperty(node, "3D Scene", static_cast<int32_t>(GetId()));
}

Scenegraph::BaseNode* BaseSceneResource::GetImportedRoot() const { return m_sceneRoot; }

void BaseSceneResource::SetSceneRoot(Scenegraph::LWSSceneRootNode* root)
{
    if (root == m_sceneRoot)
        return;
    delete m_sceneRoot;
    m_sceneRoot = root;
}

OrvaneResource::LwsParser* BaseSceneResource::CreateSceneParser() { return new OrvaneResource::LwsParser(); }

void BaseSceneResource::SetLoaderHandler(OrvaneResource::BaseObjectLoaderHandler* handler)
{
    if (m_handler)
        m_handler->Release();
    m_handler = handler;
}

void BaseSceneResource::GenerateMipMaps()
{
    if (m_handler)
        m_handler->GenerateMipMaps();
}

bool BaseSceneResource::Load(const std::string& path, const OrvaneResource::ObjectLoadOptions& options)
{
    m_path = path;
    ReleaseScene();
    if (!m_handler)
        m_handler = CreateLoaderHandler();
    if (!m_handler)
        return false;
    const OrvaneResource::ObjectLoadOptions copy = options;
    m_handler->ClearNameLists();
    m_handler->m_importSettings = &copy;
    ORV_LOG_AT(0, kBaseSceneResourceModule, 102, "") << "Loading LWS: " << path;
    OrvaneResource::LwsParser* parser = CreateSceneParser();
    if (!parser->Load(path, m_handler)) {
        ORV_LOG_AT(1, kBaseSceneResourceModule, 108, "") << "Failed to load LWS";
        parser->ReleaseContents(m_handler);
        delete parser;
        parser = nullptr;
    }
    m_scene = parser;
    OnLoaded();
    m_handler->m_importSettings = nullptr;
    return m_scene != nullptr;
}

} // namespace Orvane::FXBase

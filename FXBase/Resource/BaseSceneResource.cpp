#include "FXBase/Resource/BaseSceneResource.h"

#include "scenegraph/LWSSceneRootNode.h"

namespace Orvane::FXBase {

BaseSceneResource::BaseSceneResource(ResourceImporter* importer)
    : Resource(importer)
{
}

BaseSceneResource::~BaseSceneResource() { delete m_sceneRoot; }

Scenegraph::BaseNode* BaseSceneResource::GetImportedRoot() const { return m_sceneRoot; }

void BaseSceneResource::SetSceneRoot(Scenegraph::LWSSceneRootNode* root)
{
    if (root == m_sceneRoot)
        return;
    delete m_sceneRoot;
    m_sceneRoot = root;
}

} // namespace Orvane::FXBase

#include "resource/BaseObjectLoaderHandler.h"

#include "resource/PointLevelAnimation.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"

namespace Orvane::OrvaneResource {

BaseObjectLoaderHandler::~BaseObjectLoaderHandler() = default;

Object* BaseObjectLoaderHandler::CreateObject() { return nullptr; }

MDDFile* BaseObjectLoaderHandler::CreateMDDFile() { return nullptr; }

ObjectLayer* BaseObjectLoaderHandler::CreateObjectLayer(Object*) { return CreateLayer(); }

Mesh* BaseObjectLoaderHandler::CreateMesh(ObjectLayer*) { return CreateMesh(); }

MeshGeometry* BaseObjectLoaderHandler::CreateMeshGeometry() { return ObjectLoader::CreateMeshGeometry(); }

Material* BaseObjectLoaderHandler::CreateMaterial() { return nullptr; }

SubMaterial* BaseObjectLoaderHandler::CreateSubMaterial() { return nullptr; }

BaseMorph* BaseObjectLoaderHandler::CreateMorph(ObjectLayer*) { return nullptr; }

Scenegraph::Node* BaseObjectLoaderHandler::CreateSceneNode() { return nullptr; }

D3D11::IndexBuffer* BaseObjectLoaderHandler::CreateIndexBuffer() { return nullptr; }

D3D11::VertexBuffer* BaseObjectLoaderHandler::CreateVertexBuffer() { return nullptr; }

D3D11::Texture* BaseObjectLoaderHandler::GetDefaultTexture() { return nullptr; }

D3D11::Texture* BaseObjectLoaderHandler::GetDefaultNormalMap() { return nullptr; }

D3D11::Texture* BaseObjectLoaderHandler::LoadTexture(const std::string&) { return nullptr; }

D3D11::Texture* BaseObjectLoaderHandler::LoadTexture(const std::string& path, int32_t, const std::string&)
{
    return LoadTexture(path);
}

D3D11::Texture* BaseObjectLoaderHandler::GetTexture(const std::string&) { return nullptr; }

Object** BaseObjectLoaderHandler::FindObject(const std::string&) { return nullptr; }

Object** BaseObjectLoaderHandler::LoadObject(const std::string&, Object*, bool) { return nullptr; }

Object** BaseObjectLoaderHandler::AddLoadedObject(Object*, const std::string&) { return nullptr; }

void BaseObjectLoaderHandler::ReleaseObject(Object**) {}

MDDFileEntry* BaseObjectLoaderHandler::FindMDDFile(const std::string&) { return nullptr; }

MDDFileEntry* BaseObjectLoaderHandler::LoadMDDFile(const std::string&) { return nullptr; }

void BaseObjectLoaderHandler::ReleaseMDDFile(MDDFileEntry*) {}

PointLevelAnimation* BaseObjectLoaderHandler::CreatePointLevelAnimation() { return new PointLevelAnimation(); }

ObjectNode* BaseObjectLoaderHandler::CreateObjectNode() { return nullptr; }

MorphNode* BaseObjectLoaderHandler::CreateMorphNode() { return nullptr; }

MDDNode* BaseObjectLoaderHandler::CreateMDDNode() { return nullptr; }

SplineDeformerNode* BaseObjectLoaderHandler::CreateSplineDeformerNode() { return nullptr; }

Scenegraph::Node* BaseObjectLoaderHandler::CreateClonerNode() { return nullptr; }

Scenegraph::Node* BaseObjectLoaderHandler::CreatePlainEffector() { return nullptr; }

Scenegraph::Node* BaseObjectLoaderHandler::CreateTargetEffector() { return nullptr; }

Scenegraph::Node* BaseObjectLoaderHandler::CreateRandomiseEffector() { return nullptr; }

Scenegraph::Node* BaseObjectLoaderHandler::CreateSineEffector() { return nullptr; }

Scenegraph::SplineNode* BaseObjectLoaderHandler::CreateSplineNode() { return nullptr; }

Scenegraph::LightNode* BaseObjectLoaderHandler::CreateLightNode() { return new Scenegraph::LightNode(); }

Scenegraph::CameraNode* BaseObjectLoaderHandler::CreateCameraNode() { return new Scenegraph::CameraNode(); }

bool BaseObjectLoaderHandler::SaveObjectCache(const std::string&, Object*, const FileSignatureRecord&) { return false; }

bool BaseObjectLoaderHandler::LoadObjectCache(const std::string&, Object*, const FileSignatureRecord&) { return false; }

void BaseObjectLoaderHandler::GenerateMipMaps() {}

void BaseObjectLoaderHandler::ClearNameLists()
{
    m_loadMessages.clear();
    m_missingFiles.clear();
}

} // namespace Orvane::OrvaneResource

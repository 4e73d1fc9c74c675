#include "fwdfx/FwdMaterialOptimiser.h"

#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "FXBase/TreeNode/Iterators/NotifyPropertyChanged.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/TiffWriter.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/VideoSourceNode.h"
#include "fwdfx/LoadImage.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"
#include "resource/MaterialNode.h"
#include "resource/ObjectMaterialProperties.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace Orvane::FwdFX::FwdMaterialOptimiser {

namespace {

constexpr const char* kModule = "FwdMaterialOptimiser";
constexpr const char* kBakedFolderName = "Baked Material Textures";

// The ten texture inputs of the engine material, in the order they are cached.
constexpr const char* kSlotInputs[] = {
    "Colour Texture",   "Diffuse Texture", "Normal Map",       "Specular Map",     "Displacement Map",
    "Roughness Map",    "Alpha Map",       "Metallicness Map", "Emissiveness Map", "Ambient Occlusion Map",
};

int32_t FindCached(const TextureCacheList& list, const Core::BaseNode* node)
{
    for (const TextureCacheEntry& entry : list)
        if (entry.m_sourceNode == node)
            return entry.m_resourceId;
    return -1;
}

// The cached id of the node, or the id of a freshly saved file; recorded either way.
int32_t CacheTexture(TextureCacheList& list, const Core::BaseNode* node, const std::string& path,
                     D3D11::Texture* texture)
{
    int32_t id = FindCached(list, node);
    if (id == -1)
        id = SaveTextureToFile(list, path, texture);
    list.push_back({node, id});
    return id;
}

// The resource id that a plain video source's framework node holds in "Video"; -1 when the
// layer has no such node or property.
int32_t FindVideoResourceId(const std::vector<FXBase::Node*>& layerNodes, const Core::BaseNode* engine)
{
    for (FXBase::Node* node : layerNodes) {
        if (!node || node->GetEngineNode() != engine)
            continue;
        if (FXBase::Property* video = node->FindProperty("Attributes", "Video"))
            return std::atoi(video->GetValueString().c_str());
        return -1;
    }
    return -1;
}

// Writes the captured top level through the RGBA8 encoders (TIFF, JPEG, PNG, BMP).
bool WriteRGBA(const std::string& path, const std::string& extension, const TexImg::Image& captured)
{
    TexImg::ScratchImage decoded;
    TexImg::ScratchImage converted;
    const TexImg::Image* image = &captured;
    if (TexImg::IsCompressed(image->format)) {
        if (TexImg::Decompress(*image, 0, decoded) != TexImg::Result::Ok || !decoded.GetImages())
            return false;
        image = decoded.GetImages();
    }
    if (image->format != Gpu::FORMAT_R8G8B8A8_UNORM) {
        if (TexImg::Convert(*image, Gpu::FORMAT_R8G8B8A8_UNORM, 0, 0.5f, converted) != TexImg::Result::Ok ||
            !converted.GetImages())
            return false;
        image = converted.GetImages();
    }
    const uint32_t width = static_cast<uint32_t>(image->width);
    const uint32_t height = static_cast<uint32_t>(image->height);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        std::copy_n(image->pixels + y * image->rowPitch, static_cast<size_t>(width) * 4,
                    rgba.data() + static_cast<size_t>(y) * width * 4);
    if (Core::StrICmp(extension, ".tif") == 0)
        return Fwd::WriteTiff(Core::ToNativePath(path), rgba.data(), width, height);
    return Core::SaveImageFile(path, extension, rgba.data(), width, height, nullptr, 0, true);
}

FXBase::ResourceFolder* FindOrAddFolder(FXBase::ResourceManager& manager, const char* name)
{
    FXBase::ResourceFolder* found = nullptr;
    for (uint32_t i = 0; i < manager.GetNumFolders(); ++i) {
        FXBase::ResourceFolder* folder = manager.GetFolder(i);
        if (folder && folder->GetName() == name)
            found = folder; // the last one of that name
    }
    if (found)
        return found;
    auto* folder = new FXBase::ResourceFolder();
    folder->SetName(name);
    manager.AddFolder(folder);
    folder->Release();
    return folder;
}

} // namespace

std::string GetBakeFolder()
{
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    if (!document || document->GetFileName().empty()) {
        ORV_WARNING(kModule) << "no project file to cache material textures beside";
        return std::string();
    }
    std::string folder = Core::GetDrive(document->GetFileName()) + Core::GetDirectory(document->GetFileName());
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    if (folder.empty())
        folder = ".";
    return folder;
}

std::string MakeBakedFileName(const std::string& displayName, const std::string& inputName, const std::string& guid)
{
    std::string name = displayName;
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':')
            c = '_';
    std::string guidText;
    for (char c : guid)
        if (std::isalpha(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)))
            guidText += c;
    return name + "_" + inputName + "_" + guidText + ".dds";
}

bool CacheMaterial(TextureCacheList& list, FXBase::Node* materialNode, OrvaneResource::MaterialNode* engineMaterial,
                   bool /*flag*/)
{
    if (!materialNode || !engineMaterial)
        return true;
    std::vector<FXBase::Node*> layerNodes;
    if (FXBase::Layer* layer = materialNode->GetLayer())
        layer->CollectAllNodes(layerNodes);

    for (uint32_t slot = 0; slot < OrvaneResource::ObjectMaterialProperties::kTextureInputCount; ++slot) {
        Scenegraph::NodeInput& input = engineMaterial->m_properties.GetTextureInput(
            static_cast<OrvaneResource::ObjectMaterialProperties::TextureInput>(slot));
        if (input.GetConnectionCount() == 0)
            continue;
        const char* inputName = kSlotInputs[slot];
        std::string path;
        const std::string folder = GetBakeFolder();
        if (!folder.empty() &&
            !Core::GetFullPath(path, folder + "\\" +
                                         MakeBakedFileName(materialNode->GetName(), inputName, materialNode->GetGuid())))
            path.clear();

        int32_t id = -1;
        for (uint32_t i = 0; i < input.GetConnectionCount() && id == -1; ++i) {
            Core::BaseNode* source = input.GetNode(i);
            if (!source || !(source->m_flags & Core::BaseNode::kFlagActive))
                continue;
            if (source->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId)) {
                auto* video = static_cast<Fwd::VideoProcessingBaseNode*>(source);
                if (source->IsKindOf(Fwd::VideoSourceNode::kTypeId)) {
                    auto* plain = static_cast<Fwd::VideoSourceNode*>(source);
                    if (plain->GetFrameTexture() && plain->GetOutputTexture() == plain->GetFrameTexture()) {
                        const int32_t videoId = FindVideoResourceId(layerNodes, source);
                        if (videoId != -1) {
                            id = videoId;
                            list.push_back({source, id});
                            continue;
                        }
                    }
                }
                D3D11::Texture* texture = video->GetOutputTexture();
                if (!texture)
                    continue;
                id = CacheTexture(list, source, path, texture);
            } else if (source->IsKindOf(Fwd::BaseGeneratorNode::kTypeId)) {
                auto* generator = static_cast<Fwd::BaseGeneratorNode*>(source);
                if (D3D11::Texture* texture = generator->GetOutputTexture())
                    id = CacheTexture(list, source, path, texture);
            }
        }
        if (id == -1)
            continue;
        if (FXBase::Property* property = materialNode->FindProperty("Material", inputName))
            property->SetValueString(std::to_string(id));
        materialNode->RemoveInputLinksTo(inputName);
    }
    materialNode->EvaluateProperties(0.0f);
    materialNode->SyncEngineNode(nullptr);
    return true;
}

bool CacheAllMaterials(TextureCacheList& list, FXBase::Layer* layer, int32_t, int32_t)
{
    if (!layer)
        return true;
    std::vector<FXBase::Node*> nodes;
    layer->CollectAllNodes(nodes);
    for (FXBase::Node* node : nodes) {
        Scenegraph::BaseNode* engine = node ? node->GetEngineNode() : nullptr;
        if (engine && engine->IsKindOf(OrvaneResource::MaterialNode::kTypeId))
            CacheMaterial(list, node, static_cast<OrvaneResource::MaterialNode*>(engine), true);
    }
    return true;
}

bool WriteTextureFile(const std::string& path, D3D11::Texture* texture)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!texture || !device || !texture->GetTexture2D())
        return false;
    TexImg::ScratchImage captured;
    if (TexImg::CaptureTexture(device->GetDevice(), device->GetDeviceContext(), texture->GetTexture2D(), captured) !=
            TexImg::Result::Ok ||
        !captured.GetImages())
        return false;
    const std::string extension = Core::GetExtension(path);
    if (Core::StrICmp(extension, ".dds") == 0) {
        const std::string native = Core::ToNativePath(path);
        return !native.empty() && TexImg::SaveToDDSFile(captured.GetImages(), captured.GetImageCount(),
                                                        captured.GetMetadata(), TexImg::DDS_FLAGS_NONE,
                                                        native.c_str()) == TexImg::Result::Ok;
    }
    std::string encoder = ".bmp";
    for (const char* known : {".tif", ".jpg", ".png", ".bmp"})
        if (Core::StrICmp(extension, known) == 0)
            encoder = known;
    return WriteRGBA(path, encoder, *captured.GetImages());
}

int32_t SaveTextureToFile(TextureCacheList& list, const std::string& path, D3D11::Texture* texture)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    // Without a project file there is no folder to write into (the path is empty).
    if (!texture || path.empty())
        return -1;
    const std::string filePath = drive + directory + name + extension;
    if (!WriteTextureFile(filePath, texture))
        return -1;
    return ImportBakedTexture(list, filePath);
}

bool MirrorCopy(const std::string& source, const std::string& destination)
{
    const std::filesystem::path from(Core::ToNativePath(source));
    const std::filesystem::path to(Core::ToNativePath(destination));
    std::error_code error;
    if (std::filesystem::equivalent(from, to, error))
        return true;
    const std::filesystem::path a = std::filesystem::weakly_canonical(from, error);
    const std::filesystem::path b = std::filesystem::weakly_canonical(to, error);
    if (!error && a == b)
        return true;
    return Core::FileCopy(source, destination, true);
}

std::string GetMirrorDestination(const std::string& path)
{
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    std::string destination = (document ? document->GetProjectFolder() : std::string()) + directory + name + extension;
    Core::ConvertSlashes(destination);
    return destination;
}

int32_t ImportBakedTexture(TextureCacheList& /*list*/, const std::string& path)
{
    // A copy under the document's local folder; its outcome does not matter here.
    MirrorCopy(path, GetMirrorDestination(path));
    return ImportImageFile(path, kBakedFolderName, kModule, 384, true);
}

int32_t ImportImageFile(const std::string& path, const char* folderName, const char* module, int line, bool broadcast)
{
    FXBase::Document* document = FXBase::Document::GetCurrent();
    if (!document || !document->GetResourceManager())
        return 0;
    FXBase::ResourceManager& manager = *document->GetResourceManager();

    // The importer must read the new file from disk, not from the project archive.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);

    for (uint32_t i = 0; i < manager.GetNumResources(); ++i) {
        FXBase::Resource* resource = manager.GetResource(i);
        if (!resource || std::string_view(resource->GetTypeId()) != FXBase::Image::kTypeId || !resource->GetImporter())
            continue;
        FXBase::Property* fileName = resource->GetImporter()->FindProperty("", "Filename");
        if (!fileName || fileName->GetValueString() != path)
            continue;
        int32_t id = 0;
        FXBase::Resource* reloaded = nullptr;
        if (resource->Reload(&reloaded) && reloaded) {
            id = static_cast<int32_t>(reloaded->GetId());
            manager.ReplaceResource(resource, reloaded);
            reloaded->Release();
            FXBase::NotifyPropertyChanged notify(static_cast<uint32_t>(id));
            document->Accept(&notify);
            if (broadcast)
                if (FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance())
                    comms->BroadcastResource(manager.FindResource(static_cast<uint32_t>(id)));
        }
        return id;
    }

    FXBase::ResourceImporter* importer =
        document->GetFactoryManager() ? document->GetFactoryManager()->CreateResourceImporter(LoadImageA::kClassId)
                                      : nullptr;
    if (!importer) {
        ORV_ASSERT_AT(module, line, 0) << "Error: resource importer not found for node generated resource?";
        return 0;
    }
    if (FXBase::Property* fileName = importer->FindProperty("", "Filename"))
        fileName->SetValueString(path);
    FXBase::Resource* resource = nullptr;
    int32_t id = 0;
    if (importer->CreateResource(&resource) && resource) {
        id = static_cast<int32_t>(manager.GetFreeResourceId());
        resource->SetId(static_cast<uint32_t>(id));
        manager.AddResource(resource);
        if (broadcast)
            if (FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance())
                comms->BroadcastResource(resource);
        FindOrAddFolder(manager, folderName)->AddResource(resource);
        resource->Release();
    }
    importer->Release();
    return id;
}

} // namespace Orvane::FwdFX::FwdMaterialOptimiser

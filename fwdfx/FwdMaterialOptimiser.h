#pragma once
// Material texture caching: turns the live textures that feed a material's ten texture
// inputs (video sources, video-processing chains, 2D generators) into DDS files beside the
// project, imports them as image resources of the current document, points the material's
// texture properties at them and removes the node links. No state of its own: only the
// cache list the caller passes in survives a call.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class BaseNode;
}
namespace Orvane::D3D11 {
class Texture;
}
namespace Orvane::FXBase {
class Layer;
class Node;
} // namespace Orvane::FXBase
namespace Orvane::OrvaneResource {
class MaterialNode;
}

namespace Orvane::FwdFX::FwdMaterialOptimiser {

// One cached source: the engine node whose output was written and the image resource that
// now stands for it (-1 when caching it failed).
struct TextureCacheEntry {
    const Core::BaseNode* m_sourceNode = nullptr;
    int32_t m_resourceId = -1;
};
// Appended to, never pruned; a lookup takes a node's first entry.
using TextureCacheList = std::vector<TextureCacheEntry>;

// The folder that baked files go into: the drive and directory of the current document's
// project file, without a trailing separator. Empty (reported) without a document or a
// project file name.
std::string GetBakeFolder();

// The file name part of a baked texture: display name, "_", input name, "_", the letters
// and digits of the GUID, ".dds". Path separators and drive colons of the display name
// become "_" so that the file stays in the bake folder.
std::string MakeBakedFileName(const std::string& displayName, const std::string& inputName,
                              const std::string& guid);

// Caches every connected texture input of one material and re-binds it; true. The flag is
// passed by the callers and read by nobody.
bool CacheMaterial(TextureCacheList& list, FXBase::Node* materialNode, OrvaneResource::MaterialNode* engineMaterial,
                   bool flag);
// CacheMaterial for every node of the layer (depth first) whose engine node is a material;
// one list serves them all. The two trailing values are not read. True.
bool CacheAllMaterials(TextureCacheList& list, FXBase::Layer* layer, int32_t unused1 = 0, int32_t unused2 = 0);
// Writes the texture to the path with the writer of its extension and imports the file:
// the resource id, 0 when the import failed, -1 without a texture, without a project file,
// or when capturing or writing failed.
int32_t SaveTextureToFile(TextureCacheList& list, const std::string& path, D3D11::Texture* texture);
// Makes the file an image resource of the current document, reloading an existing image
// resource of the same file name; its id, or 0.
int32_t ImportBakedTexture(TextureCacheList& list, const std::string& path);

// Captures the texture and writes it with the writer of the path's extension (".tif",
// ".jpg", ".png", ".bmp", ".dds", any letter case; anything else as BMP). False without a
// texture or when the capture or the write failed.
bool WriteTextureFile(const std::string& path, D3D11::Texture* texture);

// Imports the file through the image importer as an image resource of the current
// document, from disk even while a project archive is mounted: the first image resource
// whose importer reads exactly this path is reloaded in place (its id, or 0 when the
// reload fails); else a new resource takes the lowest free id and goes into the last
// folder of the given name, made when there is none. Without the image importer the
// assertion is reported under the module and line given, and the answer is 0. With
// broadcast, a new or reloaded resource is sent to the remote-editing clients when a comms
// manager runs.
int32_t ImportImageFile(const std::string& path, const char* folderName, const char* module, int line,
                        bool broadcast);

// Where the local copy of a written file goes: the document's project-local folder
// followed by the file's directory, name and extension (without drive), '/' turned into
// '\\'. With no such folder this names the file itself.
std::string GetMirrorDestination(const std::string& path);

// Copies source to destination unless both name the same file (compared as canonical
// paths, so another spelling of the source is left alone). Never removes the source. True
// when the destination now holds the source's contents.
bool MirrorCopy(const std::string& source, const std::string& destination);

} // namespace Orvane::FwdFX::FwdMaterialOptimiser

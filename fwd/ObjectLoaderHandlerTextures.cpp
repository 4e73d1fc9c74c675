// The loader handler's textures: names written by other tools on other machines turned into
// files that exist here, a ".dds" of the same name preferred, loaded textures shared, the
// two generated 1 x 1 defaults, and mip chains for every shared texture.
#include "fwd/ObjectLoaderHandler.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Format.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ResolveTexturePath.h"

#include <cstdint>
#include <cstdio>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "Fwd\\ObjectLoaderHandler";

// An extension no file has: resolving with it finds the name as written.
constexpr const char* kNoAlternative = ".asdasd";

// Known files: the first listed path with the texture's file name replaces the texture path.
void MapKnownFile(std::string& path, const OrvaneResource::ObjectLoadOptions* settings)
{
    if (!settings || settings->m_replacementFiles.empty())
        return;
    const std::string wanted = Core::GetDirectory(path).empty() ? path : Core::GetFileName(path);
    for (const std::string& known : settings->m_replacementFiles) {
        if (Core::StrICmp(Core::GetFileName(known), wanted) == 0) {
            path = known;
            return;
        }
    }
}

// "d:maps\a.png" gets its separator after the colon; only drives c to g are mended.
void MendDrive(std::string& path)
{
    if (path.size() <= 2 || path[1] != ':' || path[2] == '\\' || path[2] == '/')
        return;
    const char drive = static_cast<char>(path[0] | 0x20);
    if (drive >= 'c' && drive <= 'g')
        path.insert(2, "\\");
}

// True when both files exist on disk and the preferred one was modified before the plain one.
bool IsStale(const std::string& preferred, const std::string& plain)
{
    int64_t preferredTime = 0;
    int64_t plainTime = 0;
    if (!Core::GetFileModificationTime(preferred, preferredTime) || !Core::GetFileModificationTime(plain, plainTime))
        return false;
    return preferredTime < plainTime;
}

std::string Format(const char* format, const std::string& a, const std::string& b, const std::string& c = {})
{
    const int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str());
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str(), c.c_str());
    return text;
}

} // namespace

D3D11::Texture* ObjectLoaderHandler::LoadTextureFile(const std::string& path)
{
    auto* texture = new D3D11::Texture();
    if (texture->CreateFromFile(path)) {
        texture->SetName(path);
        return texture;
    }
    ORV_FAIL(kModule) << "unable to load texture: " << path;
    texture->Release();
    return nullptr;
}

ObjectLoaderHandler::LoadedTextureEntry* ObjectLoaderHandler::FindTextureEntry(const std::string& name) const
{
    for (LoadedTextureEntry* entry : m_textures)
        if (entry->HasName(name))
            return entry;
    return nullptr;
}

D3D11::Texture* ObjectLoaderHandler::LoadTexture(const std::string& path)
{
    return LoadTexture(path, 0, m_loadingObjectPath);
}

D3D11::Texture* ObjectLoaderHandler::LoadTexture(const std::string& path, int32_t, const std::string& objectName)
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return nullptr;
    std::string texturePath = path;
    if (texturePath.empty())
        return nullptr;
    MapKnownFile(texturePath, m_importSettings);
    MendDrive(texturePath);
    Core::ConvertSlashes(texturePath);

    std::string resolved = OrvaneResource::ResolveTexturePath(texturePath, objectName, ".dds");
    const std::string plain = OrvaneResource::ResolveTexturePath(texturePath, objectName, kNoAlternative);
    if (resolved.empty()) {
        ORV_LOG(1, kModule) << Format("Error: while loading object %s:\n\tunable to find texture filename %s - failed "
                                      "to locate and resolve filename\n",
                                      objectName, texturePath);
        m_missingFiles.push_back(texturePath);
        return nullptr;
    }
    const bool archive = Core::BaseFileStream::GetMountedArchive() != nullptr;
    // An edited source image wins over an older compressed copy of it.
    if (resolved != plain && !archive && !plain.empty() && IsStale(resolved, plain))
        resolved = plain;

    LoadedTextureEntry* entry = FindTextureEntry(resolved);
    if (entry && entry->m_object && archive) {
        entry->m_object->AddRef();
        return entry->m_object;
    }
    D3D11::Texture* texture = LoadTextureFile(resolved);
    if (!texture) {
        ORV_LOG(1, kModule) << Format("Error: while loading object %s:\n\tunable to load texture filename %s (resolved "
                                      "to %s) - texture load failed\n",
                                      objectName, texturePath, resolved);
        m_missingFiles.push_back(texturePath);
        return nullptr;
    }
    if (entry) {
        entry->SetObject(texture);
    } else {
        texture->AddRef();
        m_textures.push_back(new LoadedTextureEntry(texture->GetName(), texture->GetName(), texture));
    }
    return texture;
}

D3D11::Texture* ObjectLoaderHandler::LoadTextureByName(const std::string& name)
{
    if (LoadedTextureEntry* entry = FindTextureEntry(name); entry && entry->m_object) {
        entry->m_object->AddRef();
        return entry->m_object;
    }
    if (name == kDefaultTextureName)
        return GetDefaultTexture();
    if (name == kDefaultNormalMapName)
        return GetDefaultNormalMap();
    D3D11::Texture* texture = LoadTextureFile(name);
    if (!texture)
        return GetDefaultTexture();
    texture->AddRef();
    m_textures.push_back(new LoadedTextureEntry(name, name, texture));
    return texture;
}

D3D11::Texture* ObjectLoaderHandler::GetDefaultTexture() { return GetGeneratedTexture(kDefaultTextureName, 0xFFFFFFFFu); }

// B = 255, G = 128, R = 255, A = 128 in memory order.
D3D11::Texture* ObjectLoaderHandler::GetDefaultNormalMap()
{
    return GetGeneratedTexture(kDefaultNormalMapName, 0x80FF80FFu);
}

D3D11::Texture* ObjectLoaderHandler::GetGeneratedTexture(const char* name, uint32_t texel)
{
    // The reserved names are exact: "_Generated_Default_Texture_" is some file's name.
    for (LoadedTextureEntry* entry : m_textures) {
        if (entry->m_key == name && entry->m_object) {
            entry->m_object->AddRef();
            return entry->m_object;
        }
    }
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return nullptr;
    D3D11::Texture* texture = D3D11::Texture::CreateOneTexel(texel, Gpu::FORMAT_B8G8R8A8_UNORM);
    if (!texture)
        return nullptr;
    texture->SetName(name);
    texture->AddRef();
    m_textures.push_back(new LoadedTextureEntry(name, name, texture));
    return texture;
}

void ObjectLoaderHandler::GenerateMipMaps()
{
    // The texture swaps in its mipped copy itself (skipping mipped, small, UAV and
    // block-compressed textures), so every holder keeps the same texture object.
    for (LoadedTextureEntry* entry : m_textures)
        if (entry->m_object)
            entry->m_object->GenerateMipMaps(UINT32_MAX);
}

} // namespace Orvane::Fwd

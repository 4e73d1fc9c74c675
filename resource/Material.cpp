#include "resource/Material.h"

#include "Core/Renderer/BaseTexture.h"
#include "Core/System/Stream.h"
#include "d3d11/Texture.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/lightwave/LwoFile.h"

#include <algorithm>
#include <cstring>

namespace Orvane::OrvaneResource {

static_assert(sizeof(MaterialSettings) == Material::kMaterialRows * 16, "a settings record is 47 rows of four floats");

namespace {

// A CR or LF would end the text when the record is read back line by line.
std::string RecordText(const std::string& text)
{
    std::string out = text;
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

} // namespace

Material::Material(const Material& other)
    : Core::RefCounter(other)
    , m_material(other.m_material)
    , m_loadedMaterial(other.m_loadedMaterial)
    , m_extraMaterial(other.m_extraMaterial)
    , m_overrideMatrix(other.m_overrideMatrix)
    , m_effect(other.m_effect)
    , m_name(other.m_name)
    , m_sourceSurface(other.m_sourceSurface)
{
    std::memcpy(m_overrideColour, other.m_overrideColour, sizeof m_overrideColour);
    std::memcpy(m_overrideFactors, other.m_overrideFactors, sizeof m_overrideFactors);
    m_loadedMaterial.AddRefTextures();
}

Material& Material::operator=(const Material& other)
{
    if (&other == this)
        return *this;
    MaterialSettings previous = m_loadedMaterial;
    m_material = other.m_material;
    m_loadedMaterial = other.m_loadedMaterial;
    m_extraMaterial = other.m_extraMaterial;
    std::memcpy(m_overrideColour, other.m_overrideColour, sizeof m_overrideColour);
    m_overrideMatrix = other.m_overrideMatrix;
    std::memcpy(m_overrideFactors, other.m_overrideFactors, sizeof m_overrideFactors);
    m_effect = other.m_effect;
    m_name = other.m_name;
    m_sourceSurface = other.m_sourceSurface;
    m_loadedMaterial.AddRefTextures();
    previous.ReleaseTextures();
    return *this;
}

Material::~Material() { m_loadedMaterial.ReleaseTextures(); }

void Material::CommitWorkingSettings(Core::BaseTexture* const* handed, uint32_t handedCount)
{
    MaterialSettings previous = m_loadedMaterial;
    m_loadedMaterial.CopyFrom(m_material);
    m_loadedMaterial.AddRefTextures();
    for (uint32_t i = 0; i < handedCount; ++i)
        if (handed[i])
            handed[i]->Release();
    previous.ReleaseTextures();
}

void Material::InitDefault(BaseObjectLoaderHandler* handler)
{
    m_sourceSurface = nullptr;
    m_name = "DefaultMaterial";
    m_material.InitDefaultMaterialTextures(handler);
    Core::BaseTexture* const handed[] = {m_material.m_textures[MaterialSettings::kColourTexture].m_texture,
                                         m_material.m_textures[MaterialSettings::kNormalMap].m_texture};
    CommitWorkingSettings(handed, 2);
}

void Material::InitFromSurface(LwoSurface* surface, const LwoFile* file, BaseObjectLoaderHandler* handler)
{
    m_sourceSurface = surface;
    m_name = surface && surface->m_name ? surface->m_name : "";
    std::replace(m_name.begin(), m_name.end(), '"', '_');
    // A surface fills the colour texture, normal, diffuse and specular map slots, each with
    // a texture the handler gave with a reference for us.
    m_material.FromModelSurface(surface, file, handler);
    Core::BaseTexture* handed[4] = {};
    if (surface) {
        handed[0] = m_material.m_textures[MaterialSettings::kColourTexture].m_texture;
        handed[1] = m_material.m_textures[MaterialSettings::kNormalMap].m_texture;
        handed[2] = m_material.m_textures[MaterialSettings::kDiffuseMap].m_texture;
        handed[3] = m_material.m_textures[MaterialSettings::kSpecularMap].m_texture;
    }
    CommitWorkingSettings(handed, 4);
}

bool Material::WriteRecord(Core::Stream& stream) const
{
    stream.WriteString(RecordText(m_name), true);
    stream.Write(&m_loadedMaterial, MaterialSettings::kPlainSize);
    for (const MaterialSettings::TextureInput& slot : m_loadedMaterial.m_textures)
        stream.WriteString(slot.m_texture ? RecordText(slot.m_texture->GetName()) : std::string(), true);
    return true;
}

bool Material::ReadRecord(Core::Stream& stream, BaseObjectLoaderHandler* handler)
{
    std::string name;
    stream.ReadLine(name);
    uint8_t plain[MaterialSettings::kPlainSize];
    if (stream.Read(plain, sizeof plain) != sizeof plain)
        return false;
    std::string files[MaterialSettings::kTextureSlotCount];
    for (std::string& file : files)
        stream.ReadLine(file);

    m_name = name;
    std::memcpy(static_cast<void*>(&m_material), plain, sizeof plain);
    Core::BaseTexture* handed[MaterialSettings::kTextureSlotCount] = {};
    for (uint32_t i = 0; i < MaterialSettings::kTextureSlotCount; ++i) {
        if (files[i].empty())
            continue;
        handed[i] = handler ? handler->GetTexture(files[i]) : nullptr;
        m_material.m_textures[i].m_texture = handed[i];
    }
    CommitWorkingSettings(handed, MaterialSettings::kTextureSlotCount);
    return true;
}

void Material::AddTextureFileName(std::vector<std::string>& list, const std::string& name)
{
    if (name.empty() || name == kDefaultTextureName || name == kDefaultNormalMapName)
        return;
    if (std::find(list.begin(), list.end(), name) != list.end())
        return;
    list.push_back(name);
}

} // namespace Orvane::OrvaneResource

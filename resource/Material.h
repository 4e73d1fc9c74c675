#pragma once
// A material of a mesh object (one surface of the model file): its name, the settings it
// was loaded with, the working copy that drawing reads, and the per-draw overrides the
// mesh node sets. Shared by the object's layers and meshes through references.
//
// Texture references: the material holds one reference on every texture of its loaded
// settings; the working and the third record only borrow (the working one is reset from
// the loaded one and evaluated into every frame, so it may carry textures the material
// never took). Copies of a material take their own references.

#include "Core/Math/Matrix.h"
#include "Core/System/RefCounter.h"
#include "resource/MaterialDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class BaseUberShader;
class Stream;
} // namespace Orvane::Core

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
struct LwoFile;
struct LwoSurface;

class Material : public Core::RefCounter {
public:
    // Each settings record is 47 rows of four floats (752 bytes).
    static constexpr uint32_t kMaterialRows = 47;
    // Names the handler gives its generated textures; never listed as texture files.
    static constexpr const char* kDefaultTextureName = "_generated_default_texture_";
    static constexpr const char* kDefaultNormalMapName = "_generated_default_normalmap_";

    Material() = default;
    Material(const Material& other);
    Material& operator=(const Material& other);
    ~Material() override;

    // The built-in "DefaultMaterial": the handler's default texture and normal map, no
    // other texture, no emissiveness; the loaded settings become the working ones.
    void InitDefault(BaseObjectLoaderHandler* handler);
    // A material made from a surface of a parsed LightWave object, named after it (each
    // double quote becomes an underscore); textures resolve through the handler.
    void InitFromSurface(LwoSurface* surface, const LwoFile* file, BaseObjectLoaderHandler* handler);

    // The material's record in an object cache: the name, the plain part of the loaded
    // settings, then the file name of each of the eleven slots' textures (empty for none),
    // each text zero-terminated. A CR or LF inside a name is written as a space, since a
    // line end would end the text when it is read back.
    bool WriteRecord(Core::Stream& stream) const;
    // Reads a record written by WriteRecord into the working settings (slots with an
    // empty name keep their value; the others take the handler's texture of that name),
    // then makes them the loaded settings. False, with nothing changed, when the stream
    // ends before the plain part is complete.
    bool ReadRecord(Core::Stream& stream, BaseObjectLoaderHandler* handler);

    // Appends the name unless it is empty, one of the generated default names, or
    // already listed.
    static void AddTextureFileName(std::vector<std::string>& list, const std::string& name);

    // The settings as loaded over the working ones.
    void Reload() { m_material.CopyFrom(m_loadedMaterial); }

    // --- data, in the material's order -------------------------------------------------
    MaterialSettings m_material;       // working settings, read by drawing
    MaterialSettings m_loadedMaterial; // as imported; written to the object cache
    MaterialSettings m_extraMaterial;  // defaults; carried along
    float m_overrideColour[4] = {0.0f, 0.0f, 0.0f, 10.0f};
    Core::Matrix4 m_overrideMatrix;
    float m_overrideFactors[2] = {1.0f, 0.0f};
    Core::BaseUberShader* m_effect = nullptr; // shader override, set by the mesh node (not owned)
    std::string m_name;
    LwoSurface* m_sourceSurface = nullptr; // the surface it was made from (not owned); null for other sources

private:
    // The working settings become the loaded ones: the material takes a reference on
    // each texture they hold, drops the handed-over references of the textures the handler
    // gave for them, and drops those of the settings loaded before.
    void CommitWorkingSettings(Core::BaseTexture* const* handed, uint32_t handedCount);
};

// The name the object code gives its materials; the same type.
using ObjectSurface = Material;

} // namespace Orvane::OrvaneResource

#pragma once
// The renderer's uber-shader: one large HLSL effect source compiled on demand into variants.
// A variant is an ordinary BaseShader compiled with the defines of its key (feature bits,
// the shader's own extra define names, a multi-viewport count and generated shading-node
// code); for each variant the techniques the render passes use are looked up once.
//
// Compiled variants can be written out and read back in two forms: the saved-variant stream
// of uber-shader resources (sources of the variants) and the compiled-variant file ".ubc"
// of the object uber-shader (compiled effect bytes). Both readers bound every size by what
// is left in the stream. Render thread only; compile threads only compile.

#include "Core/System/BaseUberShader.h"
#include "fwd/ShaderCompileThread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::Core {
class Stream;
}
namespace Orvane::D3D11 {
class ShaderTechnique;
struct ShaderMacro;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;
class ShaderCache;

// Feature bits of a variant key.
enum ShaderFeature : uint32_t {
    kShaderFeatureRenderToVoxels = 1u << 0,
    kShaderFeatureMappingPerPixel = 1u << 1,
    kShaderFeatureMddVertexAnimation = 1u << 2,
    kShaderFeatureViewportShadingMode = 1u << 3,
    kShaderFeatureMaterialAOTexture = 1u << 4,
    kShaderFeatureFertilizer = 1u << 5,
    kShaderFeatureTessellation = 1u << 6,
    kShaderFeatureNormalMapping = 1u << 7,
    kShaderFeatureParallaxMapping = 1u << 8,
    kShaderFeatureDeformerVertexColours = 1u << 9,
    kShaderFeatureMappingEnabled = 1u << 10,
    kShaderFeatureVoxelsOutputSDF = 1u << 11,
    kShaderFeatureLighting = 1u << 12,
    kShaderFeatureSelectMultipleMaterials = 1u << 13,
    kShaderFeatureMotionBlur = 1u << 14,
    kShaderFeatureObjectSpaceNormalMaps = 1u << 15,
    kShaderFeatureMetallicnessTexture = 1u << 16,
    kShaderFeatureSpecularMap = 1u << 17,
    kShaderFeatureDisplacementMapping = 1u << 18,
    kShaderFeatureInstancedColour = 1u << 19,
    kShaderFeatureInstancedTransform = 1u << 20,
    kShaderFeatureDiffuseMap = 1u << 21,
    kShaderFeatureAlphaDither = 1u << 22,
    kShaderFeatureLinearSpaceLighting = 1u << 23,
    kShaderFeatureEmissivenessMap = 1u << 24,
    kShaderFeatureUVCamera = 1u << 25,
    kShaderFeatureShadingNodes = 1u << 26,
    kShaderFeatureColourTexture = 1u << 27,
    kShaderFeatureAlphaTexture = 1u << 28,
    kShaderFeatureUVRemapTexture = 1u << 29,
    kShaderFeatureRoughnessTexture = 1u << 30,
    kShaderFeatureUVCrop = 1u << 31,
};

// Technique slots of a variant; slot 26 has no name and stays empty.
inline constexpr uint32_t kUberShaderTechniqueSlotCount = 28;

// The define of a single feature bit value; "" for anything that is not a single bit.
const char* GetUberShaderFeatureDefine(uint32_t bit);
// The technique name of a slot; "" for slot 26 and anything above 27.
const char* GetUberShaderPassTechniqueName(uint32_t slot);

class ShaderVariant {
public:
    ShaderVariant() = default;
    ~ShaderVariant();
    ShaderVariant(const ShaderVariant&) = delete;
    ShaderVariant& operator=(const ShaderVariant&) = delete;

    // The technique a render pass draws with; null for a null variant or one without an
    // effect. Pass 1 falls back to "ColorNormal" when the effect has no "Alpha".
    static D3D11::ShaderTechnique* GetTechniqueForPass(const ShaderVariant* variant, int32_t pass);
    // The slot a pass id selects (pass 1 answers the "Alpha" slot).
    static uint32_t GetSlotForPass(int32_t pass);

    // Takes over one reference of the effect (may be null) and looks the slots up.
    void SetEffect(BaseShader* effect);

    BaseShader* m_effect = nullptr;
    ShaderVariantKey m_key;
    D3D11::ShaderTechnique* m_techniques[kUberShaderTechniqueSlotCount] = {};
};

// The macro list of a key: up to 32 feature defines, the viewport define, 32 extra defines
// and the terminator. The viewport count is kept as text here, so any count has one.
struct ShaderVariantDefines;

class Shader : public Core::BaseUberShader {
public:
    // An entry of the saved-variant list: a key and its effect source text.
    struct SavedVariant {
        ShaderVariantKey m_key;
        std::string m_source;
    };

    // Owned by uber-shader resources: a name, a second text and (name, value) pairs.
    struct Record {
        std::string m_name;
        std::string m_text;
        std::vector<std::pair<std::string, std::string>> m_values;
    };

    // Copies the source (length bytes) and takes a reference to the process-wide cache.
    Shader(const char* source, uint32_t length);
    // The same, then the variants of a saved-variant stream when one is given.
    static Shader* ShaderFromCompiled(const char* source, uint32_t length, Core::Stream* stream);
    ~Shader() override;

    void Reserved() override {}
    // Writes the saved-variant list as a saved-variant stream. Entries whose defines text
    // does not fit the record (more than 15 characters) are left out with a warning.
    void SaveVariants(Core::Stream* stream) override;

    // The variant a draw needs, built on first use; null when it cannot be built. Flags and
    // modes as the draw code passes them; `ignored` is not read.
    ShaderVariant* SelectVariant(const RenderContext& context, const RenderManager* renderManager, const void* ignored,
                                 bool grow, bool lighting, int32_t normalMapKind, int32_t alphaMode, int32_t instancing,
                                 uint32_t extraDefineMask, bool tessellation, bool specularMap, bool diffuseMap,
                                 bool displacement, bool roughnessTexture, bool renderToVoxels);
    // The feature mask SelectVariant builds from the same inputs.
    static uint32_t BuildFeatureMask(const RenderContext& context, const RenderManager* renderManager, bool grow,
                                     bool lighting, int32_t normalMapKind, int32_t alphaMode, int32_t instancing,
                                     bool tessellation, bool specularMap, bool diffuseMap, bool displacement,
                                     bool roughnessTexture, bool renderToVoxels);

    ShaderVariant* FindVariant(const ShaderVariantKey& key) const;
    // The variant of an equal key, else a new one appended; null (nothing kept) when it
    // cannot be built, so the next request tries again.
    ShaderVariant* FindOrCreateVariant(const ShaderVariantKey& key);
    // Preprocesses and compiles (or takes from the cache) a new variant; null on failure.
    std::unique_ptr<ShaderVariant> CreateVariant(const ShaderVariantKey& key);
    // Fills the macro list of a key; answers the entries written including the terminator.
    uint32_t BuildVariantDefines(const ShaderVariantKey& key, ShaderVariantDefines& defines) const;

    // Background path: starts a compile thread for a key that has no variant (or takes it
    // from the cache at once); WaitForCompileThreads collects every thread in start order.
    void QueueVariantCompile(const ShaderVariantKey& key);
    void WaitForCompileThreads();

    // The compiled-variant file (".ubc"): variants whose effect kept its compiled bytes.
    bool SaveCompiledVariants(Core::Stream* stream) const;
    // False for another magic (nothing read) or a file that ends early (what was read
    // before is kept); keys already present are skipped.
    bool LoadCompiledVariants(Core::Stream* stream);

    // Releases every variant; the list keeps its storage.
    void ReleaseVariants();

    size_t GetVariantCount() const { return m_variants.size(); }
    ShaderVariant* GetVariant(size_t index) const
    {
        return index < m_variants.size() ? m_variants[index].get() : nullptr;
    }

    void AddSavedVariant(const ShaderVariantKey& key, std::string source);
    const std::vector<std::unique_ptr<SavedVariant>>& GetSavedVariants() const { return m_savedVariants; }
    std::vector<Record>& GetRecords() { return m_records; }
    void SetExtraDefineNames(std::vector<std::string> names) { m_extraDefineNames = std::move(names); }
    // The bit of an extra define mask that selects the named compile switch: 1 << i, i being
    // its place in the switch list the source declares in its "CompileSwitches" annotation
    // ("Switch0", "Switch1", ...); 0 when the source declares no such switch.
    uint32_t GetCompileSwitchMask(const char* name) const;
    // The compile switches of a source by switch number; empty when it declares none.
    static std::vector<std::string> ParseCompileSwitches(const std::string& source);
    const std::vector<std::string>& GetExtraDefineNames() const { return m_extraDefineNames; }

    void SetUseCache(uint8_t use) { m_useCache = use; }
    uint8_t GetUseCache() const { return m_useCache; }
    ShaderCache* GetCache() const { return m_cache; }
    const std::string& GetSource() const { return m_source; }

    // The process-wide cache of the uber-shaders (null while no uber-shader exists).
    static ShaderCache* GetSharedCache();

private:
    // Preprocesses the source for a key into `effect`; logs "shader error" on failure.
    bool PreprocessVariant(const ShaderVariantKey& key, BaseShader& effect) const;
    // Creates the effect from cached bytes when the cache switch is on and the text hits.
    bool CreateFromCache(BaseShader& effect) const;
    // Reads the saved-variant stream; stops at the first entry that does not fit.
    void ReadSavedVariants(Core::Stream& stream);
    void Append(const ShaderVariantKey& key, BaseShader* effect);

    std::string m_source;
    uint32_t m_sourceLength = 0;
    std::vector<std::unique_ptr<ShaderVariant>> m_variants; // creation order
    std::vector<std::unique_ptr<SavedVariant>> m_savedVariants;
    std::vector<Record> m_records;
    std::vector<std::string> m_extraDefineNames; // bit j of an extra mask selects name j
    std::vector<std::string> m_compileSwitches;  // as the source declares them
    ShaderCompileQueue m_compileQueue;
    std::vector<ShaderVariantKey> m_pendingKeys; // keys of the queued threads, start order
    uint8_t m_useCache = 0;
    ShaderCache* m_cache = nullptr;
};

struct ShaderVariantDefines {
    static constexpr uint32_t kCapacity = 66;
    const char* m_names[kCapacity] = {};
    const char* m_values[kCapacity] = {};
    std::string m_viewportText;
    uint32_t m_count = 0;
};

} // namespace Orvane::Fwd

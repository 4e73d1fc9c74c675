#include "fwd/Shader.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "d3d11/Shader.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderCache.h"
#include "fwd/ShaderInclude.h"
#include "scenegraph/UVCameraNode.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "Shader";
constexpr const char* kVariantEffectName = "UnknownShader";

// The define of each feature bit, bit 0 first.
constexpr const char* kFeatureDefines[32] = {
    "RENDER_TO_VOXELS_ENABLED",  "MAPPING_PERPIXEL",      "MDD_VERTEX_ANIMATION_ENABLED",
    "VIEWPORT_SHADING_MODE",     "USE_MATERIAL_AO_TEXTURE", "FERTILIZER",
    "TESSELLATION_ENABLED",      "NORMAL_MAPPING",        "PARALLAX_MAPPING",
    "DEFORMER_VERTEX_COLOURS",   "MAPPING_ENABLED",       "VOXELS_OUTPUT_SDF",
    "USE_LIGHTING",              "SELECT_MULTIPLE_MATERIALS", "MOTION_BLUR",
    "USE_OBJECT_SPACE_NORMALMAPS", "USE_METALLICNESS_TEXTURE", "SPECULAR_MAP",
    "DISPLACEMENT_MAPPING",      "INSTANCED_COLOUR",      "INSTANCED_TRANSFORM",
    "DIFFUSE_MAP",               "ALPHA_DITHER",          "LINEAR_SPACE_LIGHTING",
    "USE_EMISSIVENESS_MAP",      "USE_UV_CAMERA",         "USE_SHADING_NODES",
    "USE_COLOUR_TEXTURE",        "USE_ALPHA_TEXTURE",     "USE_UV_REMAP_TEXTURE",
    "USE_ROUGHNESS_TEXTURE",     "UV_CROP_ENABLED",
};

constexpr const char* kTechniqueNames[kUberShaderTechniqueSlotCount] = {
    "ColorNormal",
    "Alpha",
    "Shadow",
    "DeferredGBufferPass",
    "OpacityShadow",
    "RenderToVolume",
    "RenderUvsPass",
    "RenderPixelCountsPass",
    "RenderPixelSamplesPass",
    "RenderNormalDepthSamplesPass",
    "CaptureTriangleOctreeGeometry",
    "CopyTriangleOctreeGeometry",
    "PointShadow",
    "ForwardZPrePass",
    "DeferredZPrePass",
    "RenderVoxelGeometry",
    "RenderVoxelGeometryWireframe",
    "DeepOpaqueShadow",
    "AlphaOIT",
    "RenderGeneratePoints",
    "PickingMain",
    "RenderVoxelConeGeometry",
    "ColorNormalCube",
    "RayShadow",
    "RayPointShadow",
    "ShadeBuffer",
    "",
    "ShadeAlphaBuffer",
};

// Saved-variant records: 56 bytes ahead of the source bytes.
constexpr uint32_t kSavedRecordSize = 56;
constexpr uint32_t kSavedDefinesCapacity = 15;

// Compiled-variant file.
constexpr uint32_t kUbcMagic = 0x13371337;
constexpr uint32_t kUbcVersion = 2;

// The process-wide uber-shader cache; each Shader holds one reference.
ShaderCache* g_sharedCache = nullptr;

ShaderCache* AcquireSharedCache()
{
    if (g_sharedCache)
        g_sharedCache->AddRef();
    else
        g_sharedCache = new ShaderCache();
    return g_sharedCache;
}

void ReleaseSharedCache(ShaderCache*& cache)
{
    if (!cache)
        return;
    if (cache->Release() == 0 && cache == g_sharedCache)
        g_sharedCache = nullptr;
    cache = nullptr;
}

uint64_t Remaining(Core::Stream& stream)
{
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    return position < size ? size - position : 0;
}

template <typename T>
void PutLE(uint8_t* at, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T>
T GetLE(const uint8_t* at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return static_cast<T>(value);
}

// Reads a NUL-terminated text with carriage returns dropped; false when the stream ends
// before the NUL.
bool ReadTerminatedText(Core::Stream& stream, std::string& text)
{
    text.clear();
    char c = 0;
    while (stream.Read(&c, 1) == 1) {
        if (c == '\0')
            return true;
        if (c != '\r')
            text.push_back(c);
    }
    return false;
}

} // namespace

const char* GetUberShaderFeatureDefine(uint32_t bit)
{
    if (bit == 0 || (bit & (bit - 1)) != 0)
        return "";
    return kFeatureDefines[__builtin_ctz(bit)];
}

const char* GetUberShaderPassTechniqueName(uint32_t slot)
{
    return slot < kUberShaderTechniqueSlotCount ? kTechniqueNames[slot] : "";
}

// --- variants --------------------------------------------------------------------------

ShaderVariant::~ShaderVariant()
{
    if (m_effect)
        m_effect->Release();
}

void ShaderVariant::SetEffect(BaseShader* effect)
{
    if (m_effect)
        m_effect->Release();
    m_effect = effect;
    for (uint32_t slot = 0; slot < kUberShaderTechniqueSlotCount; ++slot) {
        const char* name = kTechniqueNames[slot];
        m_techniques[slot] = effect && *name ? effect->GetTechniqueByName(name) : nullptr;
    }
}

uint32_t ShaderVariant::GetSlotForPass(int32_t pass)
{
    switch (pass) {
    case 1: return 1;
    case 3: return 2;
    case 4: return 12;
    case -5: return 3;
    case -7: return 4;
    case -8: return 6;
    case -9: return 7;
    case -10: return 8;
    case -11: return 9;
    case -12:
    case -14: return 10;
    case -15: return 11;
    case -18: return 13;
    case -19: return 14;
    case -20: return 15;
    case -21: return 16;
    case -22: return 17;
    case -23: return 18;
    case -24: return 19;
    case -25: return 20;
    case -26: return 21;
    case -27: return 22;
    case -28: return 23;
    case -29: return 24;
    case -30: return 25;
    case -32: return 27;
    default: return 0;
    }
}

D3D11::ShaderTechnique* ShaderVariant::GetTechniqueForPass(const ShaderVariant* variant, int32_t pass)
{
    if (!variant || !variant->m_effect)
        return nullptr;
    const uint32_t slot = GetSlotForPass(pass);
    if (slot == 1 && !variant->m_techniques[1])
        return variant->m_techniques[0];
    return variant->m_techniques[slot];
}

// --- construction ----------------------------------------------------------------------

Shader::Shader(const char* source, uint32_t length)
    : m_source(source ? std::string(source, length) : std::string()),
      m_sourceLength(source ? length : 0),
      m_cache(AcquireSharedCache())
{
    // A source that declares compile switches selects them through the extra define mask.
    m_compileSwitches = ParseCompileSwitches(m_source);
    if (!m_compileSwitches.empty())
        m_extraDefineNames = m_compileSwitches;
}

std::vector<std::string> Shader::ParseCompileSwitches(const std::string& source)
{
    // Either form of the annotation is read: a block of strings
    //   <string Switch0 = "A"; string Switch1 = "B";>
    // or one string of pairs
    //   string CompileSwitches = "Switch0=A;Switch1=B";
    // The declaration runs to the end of the block or of the string.
    std::vector<std::string> switches;
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const std::string key = "CompileSwitches";
    size_t at = 0;
    while ((at = source.find(key, at)) != std::string::npos) {
        const size_t after = at + key.size();
        const bool whole = (at == 0 || !isName(source[at - 1])) && (after >= source.size() || !isName(source[after]));
        at = after;
        if (!whole)
            continue;
        size_t p = after;
        while (p < source.size() && isSpace(source[p]))
            ++p;
        size_t end = std::string::npos;
        if (p < source.size() && source[p] == '<') {
            end = source.find('>', p);
        } else if (p < source.size() && source[p] == '=') {
            const size_t open = source.find('"', p);
            end = open == std::string::npos ? open : source.find('"', open + 1);
        }
        if (end == std::string::npos)
            continue;
        const std::string region = source.substr(p, end - p);
        for (size_t s = region.find("Switch"); s != std::string::npos; s = region.find("Switch", s + 1)) {
            size_t q = s + 6;
            size_t digits = q;
            while (digits < region.size() && std::isdigit(static_cast<unsigned char>(region[digits])))
                ++digits;
            if (digits == q || digits - q > 2 || (s > 0 && isName(region[s - 1])))
                continue;
            const size_t number = std::stoul(region.substr(q, digits - q));
            q = digits;
            while (q < region.size() && isSpace(region[q]))
                ++q;
            if (q >= region.size() || region[q] != '=')
                continue;
            ++q;
            while (q < region.size() && (isSpace(region[q]) || region[q] == '"'))
                ++q;
            size_t nameEnd = q;
            while (nameEnd < region.size() && isName(region[nameEnd]))
                ++nameEnd;
            if (nameEnd == q || number >= 32)
                continue;
            if (switches.size() <= number)
                switches.resize(number + 1);
            switches[number] = region.substr(q, nameEnd - q);
        }
        if (!switches.empty())
            break;
    }
    return switches;
}

uint32_t Shader::GetCompileSwitchMask(const char* name) const
{
    if (!name || !*name)
        return 0;
    for (size_t i = 0; i < m_compileSwitches.size() && i < 32; ++i)
        if (m_compileSwitches[i] == name)
            return 1u << i;
    return 0;
}

Shader* Shader::ShaderFromCompiled(const char* source, uint32_t length, Core::Stream* stream)
{
    auto* shader = new Shader(source, length);
    if (stream)
        shader->ReadSavedVariants(*stream);
    return shader;
}

Shader::~Shader()
{
    // Threads still compiling are joined by the queue's destructor, which releases their
    // effects; they touch nothing else of the shader.
    m_variants.clear();
    m_savedVariants.clear();
    ReleaseSharedCache(m_cache);
}

ShaderCache* Shader::GetSharedCache()
{
    return g_sharedCache;
}

// --- keys ------------------------------------------------------------------------------

uint32_t Shader::BuildFeatureMask(const RenderContext& context, const RenderManager* renderManager, bool grow,
                                  bool lighting, int32_t normalMapKind, int32_t alphaMode, int32_t instancing,
                                  bool tessellation, bool specularMap, bool diffuseMap, bool displacement,
                                  bool roughnessTexture, bool renderToVoxels)
{
    using Material = OrvaneResource::MaterialDescription;
    const Material& material = context.m_material;
    const auto hasSlot = [&](Material::TextureSlot slot) { return material.m_textures[slot].m_texture != nullptr; };

    uint32_t mask = 0;
    const auto set = [&mask](bool condition, uint32_t bit) {
        if (condition)
            mask |= bit;
    };
    const bool mappingEnabled = !(material.m_mappingSourceChannel == 2 && material.m_mappingType == 0);
    set(renderToVoxels, kShaderFeatureRenderToVoxels);
    set(mappingEnabled && material.m_mappingPerPixel != 0, kShaderFeatureMappingPerPixel);
    set(context.m_vertexAnimationSource != nullptr, kShaderFeatureMddVertexAnimation);
    set(renderManager && renderManager->m_viewportShadingMode != 0, kShaderFeatureViewportShadingMode);
    set(hasSlot(Material::kAmbientOcclusionMap), kShaderFeatureMaterialAOTexture);
    set(grow, kShaderFeatureFertilizer);
    set(tessellation, kShaderFeatureTessellation);
    set(normalMapKind == 1, kShaderFeatureNormalMapping);
    set(material.m_parallaxEnabled != 0, kShaderFeatureParallaxMapping);
    set(context.m_objectDeformContext.m_vertexColourBuffer != nullptr, kShaderFeatureDeformerVertexColours);
    set(mappingEnabled, kShaderFeatureMappingEnabled);
    set(lighting, kShaderFeatureLighting);
    set(context.m_drawState.m_materialSelectTexture != nullptr, kShaderFeatureSelectMultipleMaterials);
    set(renderManager && renderManager->m_motionVectors != 0, kShaderFeatureMotionBlur);
    set(normalMapKind == 2, kShaderFeatureObjectSpaceNormalMaps);
    set(hasSlot(Material::kMetallicnessMap), kShaderFeatureMetallicnessTexture);
    set(specularMap, kShaderFeatureSpecularMap);
    set(displacement, kShaderFeatureDisplacementMapping);
    set(instancing < 0, kShaderFeatureInstancedColour);
    set(instancing != 0, kShaderFeatureInstancedTransform);
    set(diffuseMap, kShaderFeatureDiffuseMap);
    set(alphaMode == 1, kShaderFeatureAlphaDither);
    set(renderManager && renderManager->m_linearSpaceLighting != 0, kShaderFeatureLinearSpaceLighting);
    set(hasSlot(Material::kEmissivenessMap), kShaderFeatureEmissivenessMap);
    set(dynamic_cast<const Scenegraph::UVCameraNode*>(context.m_cameraNode) != nullptr, kShaderFeatureUVCamera);
    set(material.m_shadingNodeDefines != nullptr, kShaderFeatureShadingNodes);
    set(hasSlot(Material::kColourTexture), kShaderFeatureColourTexture);
    set(hasSlot(Material::kAlphaMap), kShaderFeatureAlphaTexture);
    set(hasSlot(Material::kUVRemapTexture), kShaderFeatureUVRemapTexture);
    set(roughnessTexture, kShaderFeatureRoughnessTexture);
    set(material.m_uvCropEnabled != 0, kShaderFeatureUVCrop);
    return mask;
}

ShaderVariant* Shader::SelectVariant(const RenderContext& context, const RenderManager* renderManager,
                                     const void* /*ignored*/, bool grow, bool lighting, int32_t normalMapKind,
                                     int32_t alphaMode, int32_t instancing, uint32_t extraDefineMask,
                                     bool tessellation, bool specularMap, bool diffuseMap, bool displacement,
                                     bool roughnessTexture, bool renderToVoxels)
{
    ShaderVariantKey key;
    key.m_featureMask = BuildFeatureMask(context, renderManager, grow, lighting, normalMapKind, alphaMode, instancing,
                                         tessellation, specularMap, diffuseMap, displacement, roughnessTexture,
                                         renderToVoxels);
    key.m_extraDefineMask = extraDefineMask;
    if (context.m_material.m_shadingNodeDefines)
        key.m_defines = context.m_material.m_shadingNodeDefines;
    return FindOrCreateVariant(key);
}

uint32_t Shader::BuildVariantDefines(const ShaderVariantKey& key, ShaderVariantDefines& defines) const
{
    defines.m_count = 0;
    const auto append = [&defines](const char* name, const char* value) {
        defines.m_names[defines.m_count] = name;
        defines.m_values[defines.m_count] = value;
        ++defines.m_count;
    };
    for (uint32_t b = 0; b < 32; ++b) {
        const uint32_t bit = 1u << b;
        if ((key.m_featureMask & bit) && *GetUberShaderFeatureDefine(bit))
            append(GetUberShaderFeatureDefine(bit), "1");
    }
    if (key.m_viewportCount != 0) {
        // Formatted rather than looked up, so a count read from a file has a text too.
        defines.m_viewportText = std::to_string(key.m_viewportCount);
        append("NUM_MULTI_VIEWPORTS", defines.m_viewportText.c_str());
    }
    for (uint32_t j = 0; j < m_extraDefineNames.size() && j < 32; ++j) {
        if (key.m_extraDefineMask & (1u << j))
            append(m_extraDefineNames[j].c_str(), "1");
    }
    append(nullptr, nullptr);
    return defines.m_count;
}

// --- building variants -----------------------------------------------------------------

bool Shader::PreprocessVariant(const ShaderVariantKey& key, BaseShader& effect) const
{
    ShaderVariantDefines defines;
    BuildVariantDefines(key, defines);
    D3D11::ShaderMacro macros[ShaderVariantDefines::kCapacity];
    for (uint32_t i = 0; i < defines.m_count; ++i)
        macros[i] = {defines.m_names[i], defines.m_values[i]};
    ORV_MESSAGE(kModule) << "Creating shader";
    ShaderInclude includes(key.m_defines.empty() ? nullptr : key.m_defines.c_str());
    if (effect.Preprocess(kVariantEffectName, m_source.data(), m_sourceLength, &includes, macros))
        return true;
    ORV_WARNING(kModule) << "shader error";
    return false;
}

bool Shader::CreateFromCache(BaseShader& effect) const
{
    if (!m_cache || !m_useCache)
        return false;
    const ShaderCacheEntry* entry = m_cache->Find(effect.GetPreprocessed().c_str());
    return entry && effect.Create(entry->m_bytes.data(), entry->m_size, 0);
}

std::unique_ptr<ShaderVariant> Shader::CreateVariant(const ShaderVariantKey& key)
{
    auto* effect = new BaseShader();
    if (!PreprocessVariant(key, *effect)) {
        effect->Release();
        return nullptr;
    }
    if (!CreateFromCache(*effect)) {
        // A refused cache entry left its bytes behind: start again from the text.
        const std::string text = effect->GetPreprocessed();
        if (!effect->CompileAndCreate(kVariantEffectName, text.data(), text.size(), 0)) {
            effect->Release();
            ORV_WARNING(kModule) << "shader error";
            return nullptr;
        }
        if (m_cache && m_useCache && effect->GetCompiledBytes()) {
            const D3D11::ShaderBlob* bytes = effect->GetCompiledBytes();
            m_cache->Store(text.c_str(), bytes->GetBufferPointer(), static_cast<uint32_t>(bytes->GetBufferSize()));
        }
    }
    auto variant = std::make_unique<ShaderVariant>();
    variant->m_key = key;
    variant->SetEffect(effect);
    return variant;
}

ShaderVariant* Shader::FindVariant(const ShaderVariantKey& key) const
{
    for (const auto& variant : m_variants) {
        const ShaderVariantKey& k = variant->m_key;
        if (k.m_featureMask == key.m_featureMask && k.m_extraDefineMask == key.m_extraDefineMask &&
            k.m_viewportCount == key.m_viewportCount && k.m_defines == key.m_defines)
            return variant.get();
    }
    return nullptr;
}

ShaderVariant* Shader::FindOrCreateVariant(const ShaderVariantKey& key)
{
    if (ShaderVariant* existing = FindVariant(key))
        return existing;
    std::unique_ptr<ShaderVariant> variant = CreateVariant(key);
    if (!variant)
        return nullptr;
    m_variants.push_back(std::move(variant));
    return m_variants.back().get();
}

void Shader::Append(const ShaderVariantKey& key, BaseShader* effect)
{
    auto variant = std::make_unique<ShaderVariant>();
    variant->m_key = key;
    variant->SetEffect(effect);
    m_variants.push_back(std::move(variant));
}

// --- background compilation --------------------------------------------------------------

void Shader::QueueVariantCompile(const ShaderVariantKey& key)
{
    // A key already queued is not compiled twice: its thread adds the variant.
    if (FindVariant(key) || std::find(m_pendingKeys.begin(), m_pendingKeys.end(), key) != m_pendingKeys.end())
        return;
    auto* effect = new BaseShader();
    if (!PreprocessVariant(key, *effect)) {
        effect->Release();
        return;
    }
    if (CreateFromCache(*effect)) {
        Append(key, effect);
        return;
    }
    if (effect->GetEffect() == nullptr && effect->GetCompiledBytes()) {
        // Refused cache bytes: preprocess again so the thread starts from clean text.
        effect->Release();
        effect = new BaseShader();
        if (!PreprocessVariant(key, *effect)) {
            effect->Release();
            return;
        }
    }
    m_pendingKeys.push_back(key);
    m_compileQueue.Start(std::make_unique<ShaderCompileThread>(effect, key));
}

void Shader::WaitForCompileThreads()
{
    m_compileQueue.WaitAll([this](ShaderCompileThread& thread) {
        auto* effect = static_cast<BaseShader*>(thread.TakeEffect());
        if (m_cache && m_useCache && effect->GetCompiledBytes()) {
            const D3D11::ShaderBlob* bytes = effect->GetCompiledBytes();
            m_cache->Store(effect->GetPreprocessed().c_str(), bytes->GetBufferPointer(),
                           static_cast<uint32_t>(bytes->GetBufferSize()));
        }
        Append(thread.GetKey(), effect);
    });
    m_pendingKeys.clear();
}

void Shader::ReleaseVariants()
{
    for (auto& variant : m_variants)
        variant.reset();
    m_variants.clear();
}

// --- saved-variant stream ------------------------------------------------------------------

void Shader::AddSavedVariant(const ShaderVariantKey& key, std::string source)
{
    auto saved = std::make_unique<SavedVariant>();
    saved->m_key = key;
    saved->m_source = std::move(source);
    m_savedVariants.push_back(std::move(saved));
}

void Shader::SaveVariants(Core::Stream* stream)
{
    if (!stream)
        return;
    uint32_t count = 0;
    for (const auto& saved : m_savedVariants) {
        if (saved->m_key.m_defines.size() <= kSavedDefinesCapacity)
            ++count;
        else
            ORV_WARNING(kModule) << "saved variant left out: its defines text is longer than 15 characters";
    }
    stream->WriteUInt32(count);
    for (const auto& saved : m_savedVariants) {
        const ShaderVariantKey& key = saved->m_key;
        if (key.m_defines.size() > kSavedDefinesCapacity)
            continue;
        uint8_t record[kSavedRecordSize] = {};
        PutLE<uint32_t>(record + 0, key.m_featureMask);
        PutLE<uint32_t>(record + 4, key.m_extraDefineMask);
        PutLE<uint32_t>(record + 8, key.m_viewportCount);
        std::memcpy(record + 16, key.m_defines.data(), key.m_defines.size());
        PutLE<uint64_t>(record + 32, key.m_defines.size());
        PutLE<uint64_t>(record + 40, kSavedDefinesCapacity);
        PutLE<uint32_t>(record + 48, static_cast<uint32_t>(saved->m_source.size()));
        stream->Write(record, sizeof record);
        if (!saved->m_source.empty())
            stream->Write(saved->m_source.data(), saved->m_source.size());
    }
}

void Shader::ReadSavedVariants(Core::Stream& stream)
{
    uint32_t count = 0;
    if (stream.ReadUInt32(count) != 4)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[kSavedRecordSize];
        if (stream.Read(record, sizeof record) != sizeof record)
            return;
        ShaderVariantKey key;
        key.m_featureMask = GetLE<uint32_t>(record + 0);
        key.m_extraDefineMask = GetLE<uint32_t>(record + 4);
        key.m_viewportCount = GetLE<uint32_t>(record + 8);
        // The text is whatever the 16 bytes hold up to their first zero; the length and
        // capacity fields are not followed.
        key.m_defines.assign(reinterpret_cast<const char*>(record + 16),
                             strnlen(reinterpret_cast<const char*>(record + 16), kSavedDefinesCapacity));
        const uint32_t size = GetLE<uint32_t>(record + 48);
        if (size == 0)
            continue;
        if (size > Remaining(stream))
            return;
        std::string text(size, '\0');
        if (stream.Read(text.data(), size) != size)
            return;

        auto* effect = new BaseShader();
        ShaderInclude includes;
        bool built = effect->Preprocess(kVariantEffectName, text.data(), text.size(), &includes, nullptr);
        if (built) {
            const std::string preprocessed = effect->GetPreprocessed();
            built = effect->CompileAndCreate(kVariantEffectName, preprocessed.data(), preprocessed.size(), 0);
        }
        if (!built) {
            effect->Release();
            effect = nullptr;
            ORV_LOG_AT(2, kModule, __LINE__, "0") << "shader error";
        }
        // Kept also when it failed, so later requests for the key do not rebuild it.
        Append(key, effect);
    }
}

// --- compiled-variant file -----------------------------------------------------------------

bool Shader::SaveCompiledVariants(Core::Stream* stream) const
{
    if (!stream)
        return false;
    uint32_t count = 0;
    for (const auto& variant : m_variants)
        if (variant->m_effect && variant->m_effect->GetCompiledBytes())
            ++count;
    const uint32_t header[4] = {kUbcMagic, kUbcVersion, count, 0};
    bool written = stream->Write(header, sizeof header) == sizeof header;
    for (const auto& variant : m_variants) {
        if (!variant->m_effect || !variant->m_effect->GetCompiledBytes())
            continue;
        const ShaderVariantKey& key = variant->m_key;
        const D3D11::ShaderBlob* bytes = variant->m_effect->GetCompiledBytes();
        const uint32_t size = static_cast<uint32_t>(bytes->GetBufferSize());
        written = written && stream->WriteUInt32(key.m_featureMask) == 4 &&
                  stream->WriteUInt32(key.m_extraDefineMask) == 4 && stream->WriteUInt32(key.m_viewportCount) == 4;
        stream->WriteString(key.m_defines, true);
        written = written && stream->WriteUInt32(size) == 4 &&
                  stream->Write(bytes->GetBufferPointer(), size) == size;
    }
    return written;
}

bool Shader::LoadCompiledVariants(Core::Stream* stream)
{
    if (!stream)
        return false;
    uint32_t header[4];
    if (stream->Read(header, sizeof header) != sizeof header || header[0] != kUbcMagic)
        return false;
    const uint32_t version = header[1];
    const uint32_t count = header[2];
    for (uint32_t i = 0; i < count; ++i) {
        ShaderVariantKey key;
        if (stream->ReadUInt32(key.m_featureMask) != 4 || stream->ReadUInt32(key.m_extraDefineMask) != 4)
            return false;
        if (version > 1 && stream->ReadUInt32(key.m_viewportCount) != 4)
            return false;
        uint32_t size = 0;
        if (!ReadTerminatedText(*stream, key.m_defines) || stream->ReadUInt32(size) != 4)
            return false;
        // A size past the end of the file ends the load like a truncation.
        if (size > Remaining(*stream))
            return false;
        if (FindVariant(key)) {
            stream->Seek(size, Core::SEEK_ORIGIN_CURRENT);
            continue;
        }
        std::vector<uint8_t> bytes(size);
        if (stream->Read(bytes.data(), size) != size)
            return false;
        auto* effect = new BaseShader();
        if (!effect->Create(bytes.data(), bytes.size(), 0)) {
            effect->Release();
            ORV_WARNING(kModule) << "shader error";
            continue;
        }
        Append(key, effect);
    }
    return true;
}

} // namespace Orvane::Fwd

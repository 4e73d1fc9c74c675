#include "fwd/BuiltInEffect.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "d3d11/Shader.h"
#include "fwd/EmbeddedShaderTexts.h"
#include "fwd/ShaderCache.h"
#include "fwd/ShaderInclude.h"
#include "fwd/SharedRecordLayouts.h"
#include "platform/fx/Effect.h"

#include <memory>
#include <string>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "Shader";
uint32_t g_compileCount = 0;

struct CacheRelease {
    void operator()(ShaderCache* cache) const { cache->Release(); }
};

// An effect whose shared records differ from the program's mirrors would read the
// program's data at the wrong offsets: it is refused.
bool CheckRecordLayouts(const char* name, D3D11::Shader& shader)
{
    const Fx::Effect* effect = shader.GetEffect();
    std::string problem;
    if (!effect || CheckSharedRecordLayouts(effect->Reflection(), problem))
        return true;
    ORV_WARNING(kModule) << "shader error: " << name << ": " << problem;
    return false;
}

} // namespace

bool FindBuiltInEffectSource(const char* name, const char** text, uint32_t* size)
{
    if (!name)
        return false;
    for (const EmbeddedShaderText* effect = kEmbeddedShaderEffects; effect->name; ++effect) {
        if (Core::StrICmp(name, effect->name) == 0) {
            *text = effect->text;
            *size = effect->size;
            return true;
        }
    }
    return false;
}

ShaderCache& GetBuiltInShaderCache()
{
    static std::unique_ptr<ShaderCache, CacheRelease> cache(new ShaderCache());
    return *cache;
}

uint32_t GetBuiltInEffectCompileCount()
{
    return g_compileCount;
}

bool CreateBuiltInEffect(const char* name, D3D11::Shader& shader, ShaderCache* cache)
{
    const char* text = nullptr;
    uint32_t size = 0;
    if (!FindBuiltInEffectSource(name, &text, &size)) {
        ORV_WARNING(kModule) << "no built-in effect " << (name ? name : "(null)");
        return false;
    }
    return CreateEffectFromSource(name, text, size, shader, cache);
}

bool CreateEffectFromSource(const char* name, const char* source, size_t size, D3D11::Shader& shader,
                            ShaderCache* cache)
{
    if (!name)
        name = "UnknownShader";
    if (!cache)
        cache = &GetBuiltInShaderCache();
    const auto preprocess = [&] {
        ShaderInclude includes;
        if (shader.Preprocess(name, source, size, &includes, nullptr))
            return true;
        ORV_WARNING(kModule) << "shader error";
        return false;
    };
    if (!preprocess())
        return false;
    if (const ShaderCacheEntry* entry = cache->Find(shader.GetPreprocessed().c_str())) {
        if (shader.Create(entry->m_bytes.data(), entry->m_size, 0))
            return CheckRecordLayouts(name, shader);
        // Stored bytes of another compiler version or a damaged file: compile afresh. The
        // new preprocess also drops the refused bytes the failed creation kept.
        if (!preprocess())
            return false;
    }
    const std::string& text = shader.GetPreprocessed();
    ++g_compileCount;
    std::unique_ptr<D3D11::ShaderBlob> blob = shader.Compile(name, text.data(), text.size());
    if (!blob) {
        ORV_WARNING(kModule) << "shader error";
        return false;
    }
    cache->Store(text.c_str(), blob->GetBufferPointer(), static_cast<uint32_t>(blob->GetBufferSize()));
    return shader.Create(blob->GetBufferPointer(), blob->GetBufferSize(), 0) && CheckRecordLayouts(name, shader);
}

} // namespace Orvane::Fwd

#pragma once
// The one route by which the renderer makes its built-in effects at run time: the effect's
// HLSL text (embedded by the build) is preprocessed with the built-in include handler and
// looked up in a shader cache; a hit creates the effect from the stored bytes, a miss (or
// stored bytes that no longer make an effect) compiles, stores and creates. Render thread
// only.
//
// SharedBuiltInEffect keeps one process-wide instance of an effect family: the first user
// makes it, later users add a reference, the last release clears it.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Orvane::D3D11 {
class Shader;
}

namespace Orvane::Fwd {

class ShaderCache;

// The embedded source of a built-in effect, or false.
bool FindBuiltInEffectSource(const char* name, const char** text, uint32_t* size);

// Makes `shader` (empty) from the built-in effect of that name, through `cache` or, when
// null, the process-wide built-in cache. False when there is no such effect or it does not
// compile ("shader error").
bool CreateBuiltInEffect(const char* name, D3D11::Shader& shader, ShaderCache* cache = nullptr);

// The same route for any effect source, named `name` in compiler messages.
bool CreateEffectFromSource(const char* name, const char* source, size_t size, D3D11::Shader& shader,
                            ShaderCache* cache = nullptr);

// The process-wide cache of the built-in effects (prefix "shader").
ShaderCache& GetBuiltInShaderCache();

// How many effects the route has compiled in this process (cache hits compile nothing).
uint32_t GetBuiltInEffectCompileCount();

// One family's shared effect. T is the effect class (derived from D3D11::Shader).
template <typename T>
class SharedBuiltInEffect {
public:
    explicit constexpr SharedBuiltInEffect(const char* name) : m_name(name) {}
    // A family whose source is given here rather than embedded (NUL-terminated, kept).
    constexpr SharedBuiltInEffect(const char* name, const char* source) : m_name(name), m_source(source) {}

    // The shared effect with one more reference, made on first use; null when it cannot
    // be made (the next call tries again).
    T* Acquire()
    {
        if (m_instance) {
            m_instance->AddRef();
            return m_instance;
        }
        T* effect = new T();
        const bool made = m_source ? CreateEffectFromSource(m_name, m_source, std::strlen(m_source), *effect)
                                   : CreateBuiltInEffect(m_name, *effect);
        if (!made) {
            effect->Release();
            return nullptr;
        }
        m_instance = effect;
        return effect;
    }

    // Gives back a reference from Acquire and nulls the holder's pointer.
    void Release(T*& effect)
    {
        if (!effect)
            return;
        if (effect == m_instance && effect->GetRefCount() == 1)
            m_instance = nullptr;
        effect->Release();
        effect = nullptr;
    }

    T* Get() const { return m_instance; }

private:
    const char* m_name;
    const char* m_source = nullptr;
    T* m_instance = nullptr;
};

} // namespace Orvane::Fwd

#pragma once
// Background compilation of preprocessed effects. A compile thread holds one effect whose
// text is already preprocessed, compiles it on its worker (Run touches only its own record,
// the effect's text and the log) and, back on the render thread, creates the effect from
// the result (FinishCompile). A ShaderCompileQueue starts such threads and collects them all
// at once, in start order, whatever order they finish in.
#include "Core/System/Thread.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::D3D11 {
class Shader;
class ShaderBlob;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

// What a compiled uber-shader variant is made for.
struct ShaderVariantKey {
    uint32_t m_featureMask = 0;
    uint32_t m_extraDefineMask = 0;
    uint32_t m_viewportCount = 0;
    std::string m_defines;

    bool operator==(const ShaderVariantKey&) const = default;
};

class ShaderCompileThread : public Core::Thread {
public:
    // The effect compiler recurses deeply on large effects.
    static constexpr size_t kCompileStackSize = 8u << 20;

    // Takes over one reference of the effect (already preprocessed; may be null).
    ShaderCompileThread(D3D11::Shader* effect, const ShaderVariantKey& key);
    ~ShaderCompileThread() override;

    // Render thread, after the worker ended: creates the effect from the result. False (and
    // the effect released) when compilation or creation failed.
    bool FinishCompile();

    D3D11::Shader* GetEffect() const { return m_effect; }
    // Hands the effect's reference to the caller.
    D3D11::Shader* TakeEffect();
    const ShaderVariantKey& GetKey() const { return m_key; }
    bool HasResult() const { return m_result != nullptr; }

protected:
    // Worker: compiles the effect's preprocessed text under the name "UnknownShader".
    void Run() override;

private:
    friend class ShaderCompileQueue;

    D3D11::Shader* m_effect;
    std::unique_ptr<D3D11::ShaderBlob> m_result;
    ShaderVariantKey m_key;
};

class ShaderCompileQueue {
public:
    ShaderCompileQueue() = default;
    // Waits for the threads still pending and releases their effects.
    ~ShaderCompileQueue();
    ShaderCompileQueue(const ShaderCompileQueue&) = delete;
    ShaderCompileQueue& operator=(const ShaderCompileQueue&) = delete;

    // Starts the thread and keeps it pending. A thread that cannot be created compiles
    // here and now instead, so its effect is not lost.
    void Start(std::unique_ptr<ShaderCompileThread> thread);
    // For each pending thread in start order: waits for it without limit, finishes it and,
    // when its effect was made, hands the thread to `collect` (which may take the effect);
    // then destroys the thread. The queue is empty afterwards.
    void WaitAll(const std::function<void(ShaderCompileThread&)>& collect);

    size_t GetPendingCount() const { return m_pending.size(); }

private:
    std::vector<std::unique_ptr<ShaderCompileThread>> m_pending;
};

} // namespace Orvane::Fwd

#include "fwd/ShaderCompileThread.h"

#include "Core/System/Log.h"
#include "d3d11/Shader.h"

namespace Orvane::Fwd {

namespace {
constexpr const char* kModule = "Shader";
constexpr const char* kCompiledName = "UnknownShader";
} // namespace

ShaderCompileThread::ShaderCompileThread(D3D11::Shader* effect, const ShaderVariantKey& key)
    : m_effect(effect), m_key(key)
{
    SetStackSize(kCompileStackSize);
}

ShaderCompileThread::~ShaderCompileThread()
{
    // The worker reads the effect's text until it ends.
    Join();
    if (m_effect)
        m_effect->Release();
}

void ShaderCompileThread::Run()
{
    if (!m_effect)
        return;
    const std::string& text = m_effect->GetPreprocessed();
    m_result = m_effect->Compile(kCompiledName, text.data(), text.size());
    if (!m_result)
        ORV_WARNING(kModule) << "shader error";
}

bool ShaderCompileThread::FinishCompile()
{
    if (!m_effect)
        return false;
    // Create keeps its own copy of the bytes as the effect's compiled bytes.
    const bool created =
        m_result && m_effect->Create(m_result->GetBufferPointer(), m_result->GetBufferSize(), 0);
    m_result.reset();
    if (!created) {
        m_effect->Release();
        m_effect = nullptr;
    }
    return created;
}

D3D11::Shader* ShaderCompileThread::TakeEffect()
{
    D3D11::Shader* effect = m_effect;
    m_effect = nullptr;
    return effect;
}

ShaderCompileQueue::~ShaderCompileQueue()
{
    for (auto& thread : m_pending)
        thread->Join();
    m_pending.clear();
}

void ShaderCompileQueue::Start(std::unique_ptr<ShaderCompileThread> thread)
{
    if (!thread)
        return;
    if (!thread->Start())
        thread->Run();
    m_pending.push_back(std::move(thread));
}

void ShaderCompileQueue::WaitAll(const std::function<void(ShaderCompileThread&)>& collect)
{
    for (auto& thread : m_pending) {
        thread->Join();
        if (thread->FinishCompile() && collect)
            collect(*thread);
        thread.reset();
    }
    m_pending.clear();
}

} // namespace Orvane::Fwd

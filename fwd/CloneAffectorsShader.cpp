#include "fwd/CloneAffectorsShader.h"

#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ShaderInclude.h"

#include <string>

namespace Orvane::Fwd {

namespace {

BaseShader* g_cloneAffectors = nullptr;

} // namespace

void AcquireCloneAffectorsShader(BaseShader*& effect)
{
    if (g_cloneAffectors) {
        g_cloneAffectors->AddRef();
        effect = g_cloneAffectors;
        return;
    }
    g_cloneAffectors = new BaseShader();
    const char* source = nullptr;
    uint32_t size = 0;
    if (FindBuiltInEffectSource("CloneAffectorsShader", &source, &size)) {
        auto* includes = new ShaderInclude();
        if (g_cloneAffectors->Preprocess("CloneAffectorsShader", source, size, includes, nullptr)) {
            const std::string text = g_cloneAffectors->GetPreprocessed();
            g_cloneAffectors->CompileAndCreate("CloneAffectorsShader", text.data(), text.size(), 0);
        }
        delete includes;
    }
    effect = g_cloneAffectors;
}

void ReleaseCloneAffectorsShader(BaseShader*& effect)
{
    if (!effect)
        return;
    if (effect == g_cloneAffectors && effect->GetRefCount() == 1)
        g_cloneAffectors = nullptr;
    effect->Release();
    effect = nullptr;
}

BaseShader* GetCloneAffectorsShader() { return g_cloneAffectors; }

} // namespace Orvane::Fwd

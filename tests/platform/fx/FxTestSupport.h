#pragma once
// Helpers of the effect compiler tests: fixture files and compile-then-load in one call.
#include "platform/fx/EffectCompiler.h"
#include "platform/fx/EffectReflection.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Orvane::Test {

// The source tree's test data folder, for runs without ORVANE_TEST_DATA in the environment.
// It lives in a source generated at configure time, so no other object carries the path of
// the checkout (a clone in another folder then reuses them from the compiler cache).
extern const char* const kFxTestDataRoot;

inline std::string FxFixture(const std::string& name)
{
    const char* root = std::getenv("ORVANE_TEST_DATA");
    if (root == nullptr)
        root = kFxTestDataRoot;
    std::ifstream file(std::string(root ? root : "tests/data") + "/fx/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Compiles and loads; answers false with the compiler's or loader's text in `errors`.
inline bool CompileAndLoad(const std::string& name, const std::string& source, Fx::EffectReflection& effect,
                           std::string& errors, std::vector<uint8_t>* bytesOut = nullptr)
{
    std::vector<uint8_t> bytes;
    if (!Fx::CompileEffect(name, source.data(), source.size(), bytes, errors))
        return false;
    if (bytesOut)
        *bytesOut = bytes;
    return Fx::LoadEffect(bytes.data(), bytes.size(), effect, errors);
}

inline const Fx::EffectVariable* FindVariable(const Fx::EffectReflection& e, const std::string& name)
{
    for (const Fx::EffectVariable& v : e.variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

inline const Fx::EffectTechnique* FindTechnique(const Fx::EffectReflection& e, const std::string& name)
{
    for (const Fx::EffectTechnique& t : e.techniques)
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace Orvane::Test

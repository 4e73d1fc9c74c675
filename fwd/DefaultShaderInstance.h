#pragma once
// The object uber-shader: one process-wide Shader made from the uber-shader source the
// program carries, shared by the render device and every node that draws meshes, and the
// variant-list text a project keeps so that the variants it used last time compile in
// parallel before the first frame.
#include <cstdint>
#include <string>

namespace Orvane::Fwd {

class Shader;

// Makes the shared object uber-shader on first use, else adds a reference; either way sets
// its cache switch and hands the reference out through `shader`.
void AcquireObjectUberShader(Shader*& shader);
// Gives a reference back and empties the holder; the last release clears the shared pointer
// so that the next acquire makes a new shader.
void ReleaseObjectUberShader(Shader*& shader);

class DefaultShaderInstance {
public:
    // "version_001 " followed by "<feature mask>_<extra mask> " per variant, in list order.
    static std::string WriteVariantList(const Shader* shader);
    // Queues every listed variant that is neither present nor cached, waits for all of them
    // and logs how many variants were added.
    static void PrecompileVariantList(Shader* shader, const char* text);

    // The embedded object uber-shader source.
    static const char* GetSource(uint32_t* length);
};

} // namespace Orvane::Fwd

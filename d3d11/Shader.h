#pragma once
// The wrapper of one effect: run-time preprocessing and compilation of effect source,
// creation from compiled container bytes, parameter and technique lookups, pass apply with
// the compute stage's views unbound after each pass, a cache of input layouts per pass
// signature, and the clearing, at every frame end, of every view parameter ever set.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/BaseShader.h"
#include "d3d11/VertexElement.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Fx {
class Effect;
class IncludeHandler;
} // namespace Orvane::Fx

namespace Orvane::D3D11 {

class InputLayout;
class ShaderParam;
class ShaderTechnique;

// A (name, definition) pair of a macro list; a list ends with a pair whose name is null.
struct ShaderMacro {
    const char* Name = nullptr;
    const char* Definition = nullptr;
};

// Compiled effect bytes (our container), owned by whoever holds it.
class ShaderBlob {
public:
    explicit ShaderBlob(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    const void* GetBufferPointer() const { return m_bytes.data(); }
    size_t GetBufferSize() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

class Shader : public Core::RenderDeviceListener, public Core::BaseShader {
public:
    Shader();
    ~Shader() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    // Sets a null view through every parameter a view was ever set through.
    void OnEndFrame() override;
    // Called after the effect was made, before it is kept: false makes Create fail.
    virtual bool OnCreatingEffect() { return true; }
    // Called after parameters and techniques are enumerated; its answer is Create's.
    virtual bool OnEffectCreated() { return true; }

    bool LoadFromFile(const std::string& fileName, Fx::IncludeHandler* includes, const ShaderMacro* macros,
                      uint32_t flags);
    // LoadFromFile with the first `macroCount` entries of `macros` (a list that need not end
    // with a null name) and the default flags. On failure the error text holds the
    // compiler's message; a second creation is refused.
    bool CreateFromFile(const std::string& fileName, Fx::IncludeHandler* includes, const ShaderMacro* macros,
                        uint32_t macroCount);
    bool CreateFromSource(const std::string& name, const char* source, size_t size, Fx::IncludeHandler* includes,
                          const ShaderMacro* macros, uint32_t flags);
    bool Preprocess(const std::string& name, const char* source, size_t size, Fx::IncludeHandler* includes,
                    const ShaderMacro* macros);
    bool CompileAndCreate(const std::string& name, const char* text, size_t length, uint32_t flags);
    // Compiles without creating an effect and without touching device state, so it may
    // run on a worker thread (one shader object per thread). Null on failure.
    std::unique_ptr<ShaderBlob> Compile(const std::string& name, const char* text, size_t length);
    // Creates the effect from compiled container bytes; flags 0 mean 0xC000.
    bool Create(const void* data, size_t size, uint32_t flags);

    ShaderParam* GetParameterByIndex(uint32_t index);
    ShaderParam* GetParameterByName(const std::string& name);
    ShaderParam* GetParameterBySemantic(const char* semantic);
    ShaderTechnique* GetTechniqueByIndex(uint32_t index);
    ShaderTechnique* GetTechniqueByName(const char* name);
    bool SelectTechnique(ShaderTechnique* technique);
    ShaderTechnique* GetSelectedTechnique() const { return m_selectedTechnique; }
    uint32_t GetNumPasses();
    bool ApplyPass(uint32_t pass);
    void EndPass();
    void End();

    // The layout of the elements for a pass signature, made once and kept by the shader.
    InputLayout* GetInputLayout(const VertexElement* elements, uint32_t count, const void* signature,
                                size_t signatureSize);
    InputLayout* GetInputLayoutWrapped(const WrappedVertexElement* elements, uint32_t count, const void* signature,
                                       size_t signatureSize);
    size_t GetInputLayoutCount() const;

    // Lists a parameter a view was set through (once, by the parameter).
    void AddBoundResource(ShaderParam* param) { m_boundResources.push_back(param); }

    // The preprocessor's output without the lines that start with "#line " in any letter
    // case (line feed included); a zero byte ends a line like a line feed.
    static std::string StripLineDirectives(const std::string& text);

    Fx::Effect* GetEffect() const { return m_effect.get(); }
    uint32_t GetNumParameters() const { return static_cast<uint32_t>(m_params.size()); }
    uint32_t GetNumTechniques() const { return static_cast<uint32_t>(m_techniques.size()); }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetErrorText() const { return m_errorText; }
    const std::string& GetPreprocessed() const { return m_preprocessed; }
    const ShaderBlob* GetCompiledBytes() const { return m_compiled.get(); }

protected:
    std::unique_ptr<Fx::Effect> m_effect;
    std::unique_ptr<ShaderBlob> m_compiled;
    std::vector<ShaderParam*> m_params;
    std::vector<ShaderParam*> m_boundResources;
    std::vector<ShaderTechnique*> m_techniques;
    std::string m_fileName;
    std::string m_source;
    std::string m_errorText;
    std::string m_preprocessed;
    ShaderTechnique* m_selectedTechnique = nullptr;

private:
    struct CachedLayout;
    bool CompileText(const std::string& name, const char* text, size_t length, std::vector<uint8_t>& bytes);

    // Keyed by the element-set hash and signature; every entry of a key is compared in full.
    std::map<uint64_t, std::vector<CachedLayout>> m_inputLayouts;
};

} // namespace Orvane::D3D11

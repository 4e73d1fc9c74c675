#pragma once
// The effect every part of the renderer runs. Once its effect exists it indexes the
// parameters by semantic text and by variable name (exact bytes, the first parameter of a
// key wins) and lists, for the effect and for each technique, the parameters whose
// semantic is a standard semantic, so that the render context's values reach them in one
// pass without comparing text (RenderContext::ApplyStandardSemantics).
//
// Compute work runs through DispatchCompute and DispatchComputeIndirect: the standard
// semantics are applied, then every pass of the selected technique is dispatched, each
// followed by the clearing of the compute slots. Render thread only; the lookups allocate
// nothing and may be nested.

#include "d3d11/Shader.h"
#include "d3d11/ShaderTechnique.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Orvane::Core {
class Matrix4;
}
namespace Orvane::Gpu {
class UnorderedAccessView;
}
namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class ShaderParam;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;

using SemanticBinding = D3D11::SemanticBinding;
using SemanticBindingList = D3D11::SemanticBindingList;

// What a test sees of the renderer's shaders: one event per parameter lookup, semantic set,
// technique selection, standard-semantics application, pass, dispatch and draw.
struct ShaderEvent {
    enum Kind : uint32_t {
        kLookupBySemantic,
        kLookupByName,
        kSetBySemantic,
        kSelectTechnique,
        kApplyStandardSemantics,
        kApplyPass,
        kDispatch,
        kDispatchIndirect,
        kEndPass,
        kDraw,
    };
    Kind m_kind;
    const BaseShader* m_shader;
    std::string_view m_key;         // semantic or name of lookups and sets, technique name
    bool m_found = false;           // lookups and sets: a parameter was found
    uint32_t m_values[3] = {0, 0, 0}; // pass index; dispatch groups; draw counts
    const void* m_object = nullptr; // technique, indirect argument buffer
};

class ShaderTestHook {
public:
    virtual ~ShaderTestHook() = default;
    virtual void OnShaderEvent(const ShaderEvent& event) = 0;
};

class BaseShader : public D3D11::Shader {
public:
    BaseShader();
    ~BaseShader() override;

    // Fills the effect's and every technique's binding list and the two maps; always true.
    bool OnEffectCreated() override;
    // Refills the binding list of the technique (the effect's list when null) with every
    // parameter of the effect whose semantic is a standard semantic, in parameter order.
    void CollectSemanticBindings(D3D11::ShaderTechnique* technique);

    // The parameter whose semantic (or variable name) equals the text byte for byte; null
    // when there is none. These hide the device layer's lookups, which ignore letter case.
    D3D11::ShaderParam* GetParameterBySemantic(std::string_view semantic) const;
    D3D11::ShaderParam* GetParameterBySemantic(const char* semantic) const
    {
        return semantic ? GetParameterBySemantic(std::string_view(semantic)) : nullptr;
    }
    D3D11::ShaderParam* GetParameterByName(std::string_view name) const;
    D3D11::ShaderParam* GetParameterByName(const char* name) const
    {
        return name ? GetParameterByName(std::string_view(name)) : nullptr;
    }

    // Set the parameter of the semantic when the effect has one; nothing otherwise.
    void SetBySemantic(const char* semantic, Gpu::UnorderedAccessView* view);
    void SetBySemantic(const char* semantic, D3D11::StructuredBuffer* buffer);
    void SetBySemantic(const char* semantic, const Core::Matrix4& matrix);
    void SetBySemantic(const char* semantic, uint32_t value);
    void SetBySemantic(const char* semantic, int32_t value);

    // Sets the float parameter of the semantic when the effect (which may be null) has one;
    // nothing otherwise.
    static void SetFloatIfPresent(BaseShader* effect, const char* semantic, float value);

    // Selects the technique (reported to the test hook).
    bool SelectTechnique(D3D11::ShaderTechnique* technique);

    // Applies the standard semantics from the context, then dispatches every pass of the
    // selected technique with x, y, z thread groups, clearing the compute slots after each.
    // An effect that does not exist does nothing.
    void DispatchCompute(RenderContext& context, uint32_t x, uint32_t y, uint32_t z);
    // The same, each pass dispatched from the argument buffer.
    void DispatchComputeIndirect(RenderContext& context, D3D11::DrawIndirectArgumentBuffer& arguments);

    // Draw paths report their draws here (for the test hook).
    void NotifyDraw(uint32_t elementCount, uint32_t instanceCount) const;

    const SemanticBindingList& GetSemanticBindings() const { return m_bindings; }

    // The process-wide test hook (null: none). Render thread only.
    static void SetTestHook(ShaderTestHook* hook) { s_testHook = hook; }

private:
    using ParamMap = std::map<std::string, D3D11::ShaderParam*, std::less<>>;

    void Report(ShaderEvent::Kind kind, std::string_view key, bool found, const void* object = nullptr,
                uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) const;
    // The passes of the selected technique after the standard semantics; `arguments` null
    // dispatches x, y, z groups directly.
    void RunPasses(RenderContext& context, uint32_t x, uint32_t y, uint32_t z,
                   D3D11::DrawIndirectArgumentBuffer* arguments);

    ParamMap m_semanticMap;
    ParamMap m_nameMap;
    SemanticBindingList m_bindings;

    static ShaderTestHook* s_testHook;
};

} // namespace Orvane::Fwd

#include "fwd/SharedRecordLayouts.h"

#include "Core/System/StringUtils.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/fx/EffectReflection.h"

namespace Orvane::Fwd {

namespace SharedRecordLayouts {

// How a record reaches the effects: a structured buffer (by name or semantic), a struct
// variable (by semantic) or a constant buffer (by name).
enum class RecordRoute { StructuredByName, StructuredBySemantic, VariableBySemantic, ConstantBufferByName };

struct RecordBinding {
    RecordRoute route;
    const char* name;
    uint32_t bytes; // element stride, or whole size for variables and constant buffers
};

constexpr RecordBinding kRecordBindings[] = {
    {RecordRoute::StructuredByName, "DeferredLightBuffer", sizeof(DeferredLight)},
    {RecordRoute::StructuredBySemantic, "DEFERREDTILEINFOBUFFER", sizeof(DeferredTileInfo)},
    {RecordRoute::StructuredBySemantic, "RWDEFERREDTILEINFOBUFFER", sizeof(DeferredTileInfo)},
    {RecordRoute::StructuredBySemantic, "RAYRESULTBUFFER", sizeof(RayResult)},
    {RecordRoute::StructuredBySemantic, "RWRAYRESULTBUFFER", sizeof(RayResult)},
    {RecordRoute::StructuredBySemantic, "MATERIALPARAMETERSBUFFER", sizeof(MaterialProperties)},
    {RecordRoute::StructuredBySemantic, "LIGHTTILEJOBBUFFER", sizeof(LightTileJob)},
    {RecordRoute::StructuredBySemantic, "RWLIGHTTILEJOBBUFFER", sizeof(LightTileJob)},
    {RecordRoute::StructuredBySemantic, "GPULIGHTBUFFER", sizeof(DeferredLight)},
    {RecordRoute::VariableBySemantic, "CURRENTDEFERREDLIGHT", sizeof(DeferredLight)},
    {RecordRoute::VariableBySemantic, "DEFERREDLIGHTBATCH", sizeof(DeferredLight) * kDeferredLightBatchSize},
    {RecordRoute::ConstantBufferByName, "DirectionalLightBuffer", sizeof(DirectionalLightBufferStruct)},
};

bool Matches(const RecordBinding& binding, const Fx::EffectVariable& v)
{
    switch (binding.route) {
    case RecordRoute::StructuredByName:
        return v.structuredStride != 0 && v.name == binding.name;
    case RecordRoute::StructuredBySemantic:
        return v.structuredStride != 0 && Core::StrICmp(v.semantic.c_str(), binding.name) == 0;
    case RecordRoute::VariableBySemantic:
        return v.constantBuffer >= 0 && Core::StrICmp(v.semantic.c_str(), binding.name) == 0;
    case RecordRoute::ConstantBufferByName:
        return false;
    }
    return false;
}

} // namespace SharedRecordLayouts

bool CheckSharedRecordLayouts(const Fx::EffectReflection& reflection, std::string& problem)
{
    using SharedRecordLayouts::RecordBinding;
    using SharedRecordLayouts::RecordRoute;
    for (const RecordBinding& binding : SharedRecordLayouts::kRecordBindings) {
        if (binding.route == RecordRoute::ConstantBufferByName) {
            for (const Fx::ConstantBufferDesc& buffer : reflection.constantBuffers) {
                if (buffer.name == binding.name && buffer.hlslSize != binding.bytes) {
                    problem = "constant buffer '" + buffer.name + "' is " + std::to_string(buffer.hlslSize) +
                              " bytes, the program's record " + std::to_string(binding.bytes);
                    return false;
                }
            }
            continue;
        }
        for (const Fx::EffectVariable& v : reflection.variables) {
            if (!SharedRecordLayouts::Matches(binding, v))
                continue;
            const bool structured = binding.route != RecordRoute::VariableBySemantic;
            const uint32_t bytes = structured ? v.structuredStride : v.type.hlslSize;
            if (bytes != binding.bytes) {
                problem = "'" + v.name + "' " + (structured ? "has element stride " : "is ") + std::to_string(bytes) +
                          (structured ? "" : " bytes") + ", the program's record " + std::to_string(binding.bytes);
                return false;
            }
        }
    }
    return true;
}

} // namespace Orvane::Fwd

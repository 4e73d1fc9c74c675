#include "fwd/MorphNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/Morph.h"
#include "fwd/RenderContext.h"

namespace Orvane::Fwd {

MorphNode::MorphNode() = default;

MorphNode::~MorphNode() = default;

void MorphNode::PrepareMorph(ObjectNode&, RenderContext&) {}

bool MorphNode::HasActiveWeights() const
{
    for (const Target& target : m_targets)
        if (target.m_weight != 0.0f && target.m_morph && target.m_morph->GetMorphBuffer())
            return true;
    return false;
}

void MorphNode::ApplyMorph(RenderContext& context, D3D11::StructuredBuffer* positions, BaseShader* effect)
{
    if (!effect || !positions)
        return;
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("ApplyMorph");
    if (!technique || !effect->SelectTechnique(technique))
        return;
    D3D11::StructuredBuffer* source = context.m_objectDeformContext.m_sourcePositionBuffer
                                          ? context.m_objectDeformContext.m_sourcePositionBuffer
                                          : positions;
    const uint32_t count = positions->GetElementCount();
    for (const Target& target : m_targets) {
        if (target.m_weight == 0.0f || !target.m_morph || !target.m_morph->GetMorphBuffer())
            continue;
        effect->SetBySemantic("MORPHPOINTBUFFER", target.m_morph->GetMorphBuffer());
        if (D3D11::ShaderParam* weight = effect->GetParameterBySemantic("MORPHWEIGHT"))
            weight->SetFloat(target.m_weight);
        effect->SetBySemantic("VERTEXBUFFER", source);
        effect->SetBySemantic("RWVERTEXBUFFER", positions->GetUAV());
        effect->SetBySemantic("POINTCOUNT", count);
        effect->DispatchCompute(context, (count + 63) / 64, 1, 1);
    }
}

} // namespace Orvane::Fwd

#include "fwd/ShadingBaseNode.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace Orvane::Fwd {

namespace {

// Running counter of the shading nodes made in this process; each node takes the next
// value for its parameter names.
uint32_t g_nextParameterIndex = 0;

ShadingBaseNode* AsShadingNode(Scenegraph::BaseNode* node)
{
    if (!node || !node->IsKindOf(ShadingBaseNode::kTypeId))
        return nullptr;
    return dynamic_cast<ShadingBaseNode*>(node);
}

} // namespace

ShadingBaseNode::ShadingBaseNode()
    : m_parameterIndex(g_nextParameterIndex++)
{
}

ShadingBaseNode::~ShadingBaseNode() = default;

uint64_t ShadingBaseNode::GetTypeId() const { return kTypeId; }

uint32_t ShadingBaseNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_blendAmount);
    AddKindEnvelopes(out);
    return BaseNode::GetEnvelopes(out);
}

void ShadingBaseNode::AddKindEnvelopes(Scenegraph::EnvelopeList&) {}

std::string ShadingBaseNode::BuildShaderCode() { return {}; }

bool ShadingBaseNode::IsCodeChangedInTree() const
{
    if (m_codeChanged)
        return true;
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (const ShadingBaseNode* child = AsShadingNode(GetChild(i)); child && child->IsCodeChangedInTree())
            return true;
    return false;
}

void ShadingBaseNode::ClearCodeChangedInTree()
{
    m_codeChanged = false;
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (ShadingBaseNode* child = AsShadingNode(GetChild(i)))
            child->ClearCodeChangedInTree();
}

std::string ShadingBaseNode::MakeParameterName(const char* base) const
{
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "%x", m_parameterIndex);
    return std::string(base) + suffix;
}

void GridShadingNode::AddKindEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_lineWidth);
    out.Add(&m_contrast);
    out.Add(&m_hardness);
}

void GradientShadingNode::AddKindEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_minPosition);
    out.Add(&m_maxPosition);
    out.Add(&m_power);
}

void NoiseShadingNode::AddKindEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_noiseScale);
    out.Add(&m_amount);
    out.Add(&m_intensity);
}

int32_t FractalNoiseShadingNode::GetOctaves() const { return std::clamp(m_octaves, 1, 16); }

void FractalNoiseShadingNode::AddKindEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_threshold);
    out.Add(&m_rampPower);
    out.Add(&m_noiseScale);
    out.Add(&m_offsetScale);
}

TextureShadingNode::TextureShadingNode() = default;

uint32_t TextureShadingNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_textureInput);
    return ShadingBaseNode::GetInputs(out);
}

Core::BaseTexture* TextureShadingNode::GetTexture() const
{
    if (Core::BaseTexture* connected = NodeInput::GetFirstTexture(m_textureInput))
        return connected;
    return m_texture;
}

void TextureShadingNode::AddKindEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (Scenegraph::Envelope* envelope : {&m_uvScaleX, &m_uvScaleY, &m_uvOffsetX, &m_uvOffsetY, &m_intensity})
        out.Add(envelope);
}

ProceduralShadingNode::ProceduralShadingNode() = default;

uint32_t ProceduralShadingNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_proceduralRoot);
    return ShadingBaseNode::GetInputs(out);
}

} // namespace Orvane::Fwd

#include "fwd/ColourRampNode.h"

namespace Orvane::Fwd {

ColourRampNode::ColourRampNode() = default;

ColourRampNode::~ColourRampNode() = default;

uint64_t ColourRampNode::GetTypeId() const { return kTypeId; }

void ColourRampNode::UpdateRampTextures() {}

void ColourRampNode::GetCurrentColour(float colour[4], RenderContext&)
{
    for (int i = 0; i < 4; ++i)
        colour[i] = 1.0f;
}

ColourTextureRampNode::ColourTextureRampNode() = default;

ColourTextureRampNode::~ColourTextureRampNode() = default;

uint64_t ColourTextureRampNode::GetTypeId() const { return kTypeId; }

uint32_t ColourTextureRampNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_imageInput);
    return BaseNode::GetInputs(out);
}

} // namespace Orvane::Fwd

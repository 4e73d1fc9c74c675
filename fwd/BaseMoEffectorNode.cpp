#include "fwd/BaseMoEffectorNode.h"

namespace Orvane::Scenegraph {

BaseMoEffectorNode::~BaseMoEffectorNode() = default;

void BaseMoEffectorNode::Apply(FracturePiece*, uint32_t, const Core::Matrix4&) {}

void BaseMoEffectorNode::ApplyGPU(RenderContext&, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*,
                                  D3D11::DrawIndirectArgumentBuffer*, const Core::Matrix4&)
{
}

} // namespace Orvane::Scenegraph

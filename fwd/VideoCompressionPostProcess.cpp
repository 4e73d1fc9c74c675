#include "fwd/VideoCompressionPostProcess.h"

namespace Orvane::Fwd {

VideoCompressionPostProcess::VideoCompressionPostProcess() = default;

VideoCompressionPostProcess::~VideoCompressionPostProcess() = default;

uint32_t VideoCompressionPostProcess::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_lumaErrorThreshold);
    out.Add(&m_chromaErrorThreshold);
    return out.GetCount();
}

bool VideoCompressionPostProcess::EncodeTexture(D3D11::StructuredBuffer* /*buffer*/, RenderContext& /*context*/,
                                                D3D11::Texture* /*source*/, bool /*alpha*/)
{
    return false;
}

} // namespace Orvane::Fwd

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

D3D11::Texture* VideoCompressionPostProcess::DecodeToTexture(RenderContext* /*context*/, const uint8_t* /*data*/,
                                                             uint32_t /*size*/, int32_t /*width*/,
                                                             int32_t /*height*/, bool /*alpha*/, uint32_t /*format*/)
{
    return nullptr;
}

} // namespace Orvane::Fwd

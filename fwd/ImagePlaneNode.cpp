#include "fwd/ImagePlaneNode.h"

#include "FXBase/Resource/PlaybackObject.h"

namespace Orvane::Fwd {

ImagePlaneNode::ImagePlaneNode() = default;

ImagePlaneNode::~ImagePlaneNode() = default;

uint64_t ImagePlaneNode::GetTypeId() const { return kTypeId; }

uint32_t ImagePlaneNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope :
         {&m_colourR,      &m_colourG,       &m_colourB,     &m_colourA,       &m_visible,        &m_seenByRays,
          &m_alpha,        &m_frame,         &m_uvOffsetX,   &m_uvOffsetY,     &m_uvScaleX,       &m_uvScaleY,
          &m_specularity,  &m_roughness,     &m_displacement, &m_metallicness, &m_luminosity,     &m_alphaSortBias,
          &m_textureMipBias, &m_frameOffset, &m_frameRate,   &m_loopEndFrame,  &m_cropLeft,       &m_cropRight,
          &m_cropTop,      &m_cropBottom})
        out.Add(envelope);
    return out.GetCount();
}

void ImagePlaneNode::SetImage(FXBase::PlaybackObject* object)
{
    m_texture = nullptr;
    m_playbackObject = object;
    if (object)
        m_texture = object->GetCurrentTexture();
}

} // namespace Orvane::Fwd

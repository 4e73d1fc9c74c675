#include "scenegraph/ExposedTexture.h"

namespace Orvane::Scenegraph {

ExposedTexture::ExposedTexture(const char* name)
    : m_name(name ? name : "")
{
}

ExposedTexture::~ExposedTexture() = default;

void ExposedTexture::Apply(float) { m_current = m_default; }

} // namespace Orvane::Scenegraph

#include "Core/Renderer/BaseTexture.h"

namespace Orvane::Core {

BaseTexture::~BaseTexture() = default;

void BaseTexture::SetName(const std::string& name)
{
    if (&name != &m_name)
        m_name = name;
}

} // namespace Orvane::Core

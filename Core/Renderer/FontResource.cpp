#include "Core/Renderer/FontResource.h"

namespace Orvane::Core {

FontResource::~FontResource() = default;

void FontResource::SetData(const void* bytes, size_t size)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    if (!first)
        size = 0;
    m_data.assign(first, first + size);
}

} // namespace Orvane::Core

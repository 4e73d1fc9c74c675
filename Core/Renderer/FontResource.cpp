#include "Core/Renderer/FontResource.h"

#include "Core/Renderer/Font.h"

#include <cmath>

namespace Orvane::Core {

FontResource::FontResource() = default;

FontResource::~FontResource() = default;

void FontResource::SetData(const void* bytes, size_t size)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    if (!first)
        size = 0;
    m_data.assign(first, first + size);
    m_fonts.clear();
}

Font* FontResource::GetFont(int32_t pointSize, int32_t face, float sizeFactor) const
{
    // The file's outlines are not read yet: every font of the resource is the synthetic
    // one, which has the single face 0.
    if (m_data.empty() || face != 0 || pointSize <= 0 || !std::isfinite(sizeFactor) || sizeFactor <= 0.0f)
        return nullptr;
    for (const CachedFont& cached : m_fonts)
        if (cached.m_pointSize == pointSize && cached.m_face == face && cached.m_sizeFactor == sizeFactor)
            return cached.m_font.get();
    m_fonts.push_back({pointSize, face, sizeFactor, std::make_unique<Font>(pointSize, sizeFactor)});
    return m_fonts.back().m_font.get();
}

} // namespace Orvane::Core

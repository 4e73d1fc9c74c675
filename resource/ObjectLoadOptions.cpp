#include "resource/ObjectLoadOptions.h"

#include <cstring>

namespace Orvane::OrvaneResource {

void ObjectLoadOptions::GetLoaderSettings(uint8_t out[kLoaderSettingsBytes]) const
{
    const int32_t before[] = {m_retainVertexData, m_compressTextures, m_fixUpRotationKeys, m_flipUVs,
                              m_flipXAxis,        m_flipZAxis,        m_axisConvert,       m_triangulate};
    static_assert(sizeof(before) + sizeof(m_sceneScale) + sizeof(m_flattenScene) == kLoaderSettingsBytes);
    std::memcpy(out, before, sizeof(before));
    std::memcpy(out + sizeof(before), &m_sceneScale, 4);
    std::memcpy(out + sizeof(before) + 4, &m_flattenScene, 4);
}

} // namespace Orvane::OrvaneResource

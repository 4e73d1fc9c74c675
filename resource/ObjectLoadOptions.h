#pragma once
// The import options of the object and scene importers, handed to the model readers
// through the loader handler for the time of one load. The first ten fields are the loader
// settings that the object and scene caches fold into their file signatures, so a change
// of any of them invalidates those caches.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

struct ObjectLoadOptions {
    // The byte count of the loader settings.
    static constexpr uint32_t kLoaderSettingsBytes = 40;

    int32_t m_retainVertexData = 1;
    int32_t m_compressTextures = 0;
    int32_t m_fixUpRotationKeys = 0;
    int32_t m_flipUVs = 0;
    int32_t m_flipXAxis = 0;
    int32_t m_flipZAxis = 0;
    int32_t m_axisConvert = 0;
    int32_t m_triangulate = 1;
    float m_sceneScale = 1.0f;
    int32_t m_flattenScene = 0;
    // The display name of the file kind being loaded.
    std::string m_formatName;
    // Full paths used in place of referenced files whose name and extension match.
    std::vector<std::string> m_replacementFiles;

    // The ten loader settings, 4 bytes each in field order, as the signatures hash them.
    void GetLoaderSettings(uint8_t out[kLoaderSettingsBytes]) const;
};

} // namespace Orvane::OrvaneResource

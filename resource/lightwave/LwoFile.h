#pragma once
// The parsed LightWave object (LWO2): layers of points and polygons with their vertex
// maps, the tag list, surfaces with their texture blocks, clips and envelopes.
//
// Every record, array and text of an LwoFile lives in the LWLibAllocator arena (only
// the polygon runs come from the heap); pointers into the model stay valid until the
// arena is destroyed. Lists are singly linked through m_next.
//
// Process-wide state: the file-access hook, the stream of the read in progress and the
// arena are shared by the whole process and unguarded. LightWave reads run on the main
// thread, one at a time.

#include <cstdint>

namespace Orvane::OrvaneResource {

// A four-character chunk or sub-chunk identifier as the big-endian number it is
// compared as.
constexpr uint32_t LwoId(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

struct LwoVertexMap;
struct LwoSurface;

struct LwoMapRef {
    LwoVertexMap* m_map;
    int32_t m_index; // record of the map
};

struct LwoPoint {
    float m_position[3];
    int32_t m_polygonCount;
    int32_t* m_polygons; // polygon indices in polygon order
    int32_t m_mapRefCount;
    LwoMapRef* m_mapRefs;
};

struct LwoCorner {
    int32_t m_point; // index into the layer's points
    float m_normal[3];
    int32_t m_mapRefCount;
    LwoMapRef* m_mapRefs; // per-polygon maps only
};

struct LwoPolygon {
    // Tag index while reading (0 when no PTAG names one); m_surface is set from it once
    // the surfaces are resolved (null when the file has no tag of that index).
    int32_t m_surfaceIndex;
    LwoSurface* m_surface;
    int32_t m_part;           // tag index of the PART polygon tag
    int32_t m_smoothingGroup; // tag index of the SMGP polygon tag
    uint32_t m_flags;         // top six bits of the vertex-count word
    uint32_t m_type;          // ID of its POLS chunk
    float m_normal[3];
    int32_t m_cornerCount;
    LwoCorner* m_corners; // slice of the layer's corner array
};

struct LwoPolygonRun {
    uint32_t m_firstPolygon;
    uint32_t m_type;
    int32_t m_polygonCount;
    uint32_t m_cornerCount;
    uint32_t m_firstCorner;
    LwoPolygon* m_polygons; // first polygon of the run
    LwoPolygonRun* m_next;
};

struct LwoVertexMap {
    char* m_name;
    uint32_t m_type;
    int32_t m_dimension;
    int32_t m_recordCount;
    uint32_t m_perPolygon; // 1 for VMAD, 0 for VMAP
    int32_t* m_points;     // as read, not offset
    int32_t* m_polygons;   // VMAD only, offset into the layer's polygons
    float* m_values;       // record count x dimension, null for dimension 0
    LwoVertexMap* m_next;
};

struct LwoLayer {
    char* m_name;
    int32_t m_number;
    int32_t m_parent;
    uint32_t m_flags;
    float m_pivot[3];
    float m_boundingBox[6]; // minimum x, y, z then maximum x, y, z

    int32_t m_pointCount;
    int32_t m_pointOffset; // first point of the latest PNTS chunk
    LwoPoint* m_points;

    uint32_t m_polygonType; // type of the latest POLS chunk
    int32_t m_polygonCount;
    int32_t m_polygonOffset; // first polygon of the latest POLS chunk
    int32_t m_cornerCount;
    int32_t m_cornerOffset;
    LwoPolygon* m_polygons;
    LwoCorner* m_corners;
    LwoPolygonRun* m_runs; // newest first

    int32_t m_vertexMapCount;
    LwoVertexMap* m_vertexMaps;

    // Reader bookkeeping: array capacities (the arrays grow geometrically) and, for the
    // latest POLS chunk when it had polygons dropped, the stored index of each polygon
    // of the chunk in file order (-1 when dropped).
    int32_t m_pointCapacity;
    int32_t m_polygonCapacity;
    int32_t m_cornerCapacity;
    int32_t m_chunkPolygonCount;
    int32_t* m_chunkPolygonIndex;

    LwoLayer* m_next;
};

// ---- Surfaces, textures, clips and envelopes --------------------------------------

struct LwoPlugin {
    char* m_ordinal;
    char* m_name;
    int32_t m_flags;
    int32_t m_dataLength;
    uint8_t* m_data;
    LwoPlugin* m_next;
};

struct LwoTextureMapping {
    float m_size[3];
    int32_t m_sizeEnvelope;
    float m_centre[3];
    int32_t m_centreEnvelope;
    float m_rotation[3]; // heading, pitch, bank in radians
    int32_t m_rotationEnvelope;
    int32_t m_fallType;
    float m_fallVector[3];
    int32_t m_fallEnvelope;
    char* m_referenceObject;
    int32_t m_coordinateSystem;
};

struct LwoImageMap {
    int32_t m_clip;
    int32_t m_projection; // 0 planar, 1 cylindrical, 2 spherical, 3 cubic, 4 front, 5 UV
    char* m_uvMapName;
    int32_t m_axis; // 0 X, 1 Y, 2 Z
    int32_t m_wrapWidthType;
    int32_t m_wrapHeightType;
    float m_wrapWidth;
    int32_t m_wrapWidthEnvelope;
    float m_wrapHeight;
    int32_t m_wrapHeightEnvelope;
    float m_antialiasStrength;
    int32_t m_antialiasFlags;
    int32_t m_pixelBlending;
    float m_sticky;
    int32_t m_stickyEnvelope;
    float m_amplitude;
    int32_t m_amplitudeEnvelope;
};

struct LwoProcedural {
    int32_t m_axis;
    float m_value[3];
    char* m_function;
    int32_t m_dataLength;
    uint8_t* m_data;
};

struct LwoTexture {
    uint32_t m_type; // "IMAP", "PROC" or "GRAD"
    char* m_ordinal;
    uint32_t m_channel;
    float m_opacity;
    int32_t m_opacityEnvelope;
    int16_t m_opacityType;
    int16_t m_enabled;
    int16_t m_negative;
    int16_t m_displacementAxis;
    LwoImageMap m_imageMap;
    LwoProcedural m_procedural;
    LwoTextureMapping m_mapping;
    LwoTexture* m_next;
};

struct LwoChannelValue {
    float m_value[3]; // colour uses all three, other channels the first
    int32_t m_envelope;
    LwoTexture* m_textures; // in ordinal order
};

struct LwoEnvelopedValue {
    float m_value;
    int32_t m_envelope;
};

struct LwoSurface {
    char* m_name;
    char* m_sourceName;
    LwoChannelValue m_colour;
    LwoChannelValue m_luminosity;
    LwoChannelValue m_diffuse;
    LwoChannelValue m_specularity;
    LwoChannelValue m_glossiness;
    LwoChannelValue m_reflection;
    int32_t m_reflectionOptions;
    int32_t m_reflectionImage;
    float m_reflectionSeamAngle;
    LwoChannelValue m_transparency;
    int32_t m_transparencyOptions;
    int32_t m_transparencyImage;
    LwoChannelValue m_refractionIndex;
    LwoChannelValue m_translucency;
    LwoChannelValue m_bump;
    LwoTexture* m_normalMaps;
    float m_smoothingAngle; // radians
    int32_t m_sides;
    float m_alpha;
    int32_t m_alphaMode;
    LwoEnvelopedValue m_colourHighlights;
    LwoEnvelopedValue m_colourFilter;
    LwoEnvelopedValue m_additiveTransparency;
    LwoEnvelopedValue m_diffuseSharpness;
    LwoEnvelopedValue m_glow;
    int16_t m_lineEnabled;
    uint16_t m_lineFlags;
    float m_lineSize;
    int32_t m_lineEnvelope;
    int32_t m_shaderCount;
    LwoPlugin* m_shaders; // in ordinal order
    uint32_t m_vertexColourType;
    float m_vertexColourIntensity;
    int32_t m_vertexColourEnvelope;
    char* m_vertexColourName;
    char* m_normalMapName;
    LwoSurface* m_next;
};

struct LwoClip {
    int32_t m_index;
    uint32_t m_kind; // "STIL", "ISEQ", "ANIM", "XREF", "STCC"
    char* m_fileName; // STIL, ANIM and STCC file name
    // ISEQ
    char* m_prefix;
    char* m_suffix;
    int32_t m_digits;
    int32_t m_sequenceFlags;
    int32_t m_sequenceOffset;
    int32_t m_sequenceStart;
    int32_t m_sequenceEnd;
    // ANIM
    char* m_serverName;
    int32_t m_dataLength;
    uint8_t* m_data;
    // XREF
    int32_t m_referenceIndex;
    char* m_referenceName;
    // STCC
    int32_t m_cycleLow;
    int32_t m_cycleHigh;

    float m_startTime;
    float m_duration;
    float m_frameRate;
    LwoEnvelopedValue m_contrast;
    LwoEnvelopedValue m_brightness;
    LwoEnvelopedValue m_saturation;
    LwoEnvelopedValue m_hue;
    LwoEnvelopedValue m_gamma;
    int32_t m_negative;
    int32_t m_imageFilterCount;
    LwoPlugin* m_imageFilters;
    int32_t m_pixelFilterCount;
    LwoPlugin* m_pixelFilters;
    LwoClip* m_next;
};

struct LwoKey {
    float m_value;
    float m_time;
    uint32_t m_shape; // 0 TCB, 1 Hermite, 2 second Bezier, 3 linear, 4 stepped, 5 Bezier
    float m_tension;
    float m_continuity;
    float m_bias;
    float m_parameters[4];
    LwoKey* m_next;
};

struct LwoEnvelope {
    int32_t m_index;
    uint32_t m_type;
    char* m_name;
    int32_t m_keyCount;
    LwoKey* m_keys; // ordered by time
    uint32_t m_preBehaviour;
    uint32_t m_postBehaviour;
    int32_t m_pluginCount;
    LwoPlugin* m_plugins;
    LwoEnvelope* m_next;
};

struct LwoFile {
    char* m_fileName;
    int32_t m_layerCount;
    LwoLayer* m_layers;
    int32_t m_envelopeCount;
    LwoEnvelope* m_envelopes;
    int32_t m_clipCount;
    LwoClip* m_clips;
    int32_t m_surfaceCount;
    LwoSurface* m_surfaces;
    int32_t m_tagCount;
    int32_t m_tagOffset; // tags before the latest TAGS chunk
    char** m_tags;
    int32_t m_tagCapacity; // reader bookkeeping: the tag array grows geometrically
};

// The file-access hook: mode 2 acquires the whole file (data and size out; false when
// it can't be had), mode 4 releases what mode 2 gave.
using LwoFileAccessFunction = bool (*)(const char* name, int32_t mode, uint8_t** data, uint32_t* size);
inline constexpr int32_t kLwoAccessAcquire = 2;
inline constexpr int32_t kLwoAccessRelease = 4;

// Installed process-wide by the caller before ReadLwoFile; null when none.
extern LwoFileAccessFunction LwoFileAccess;

// Reads the named object through the hook into an LwoFile allocated from the current
// LWLibAllocator. False only when no hook is installed, the hook can't acquire the file,
// or no arena exists; malformed data never fails the read (every read stops at the end
// of the data). The out-parameter is set before reading begins.
bool ReadLwoFile(const char* path, LwoFile** file);

// Releases every piece of the model (only the polygon runs give memory back; the rest
// goes with the arena).
void FreeLwoFile(LwoFile* file);

} // namespace Orvane::OrvaneResource

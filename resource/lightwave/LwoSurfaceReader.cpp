// SURF chunks: surface channels, texture and shader blocks, and the node-editor graph
// from which image nodes feeding a normal input join the surface's normal maps.

#include "resource/lightwave/LwoFile.h"
#include "resource/lightwave/LwoReaderInternal.h"
#include "resource/lightwave/LwoStream.h"
#include "resource/lightwave/LwoTextures.h"

#include "Core/System/StringUtils.h"

#include <cstring>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

void ReadEnveloped(LwoStream& s, float& value, int32_t& envelope)
{
    value = s.ReadF4();
    envelope = static_cast<int32_t>(s.ReadVX());
}

void ReadTriple(LwoStream& s, float* values, int32_t& envelope)
{
    for (int i = 0; i < 3; ++i)
        values[i] = s.ReadF4();
    envelope = static_cast<int32_t>(s.ReadVX());
}

LwoTexture* NewTexture(uint32_t type)
{
    LwoTexture* texture = LwoAllocate<LwoTexture>();
    if (texture == nullptr)
        return nullptr;
    texture->m_type = type;
    texture->m_opacity = 1.0f;
    texture->m_enabled = 1;
    for (float& v : texture->m_mapping.m_size)
        v = 1.0f;
    return texture;
}

// ---- Texture blocks ------------------------------------------------------------------

void ReadMapping(LwoStream& s, uint32_t end, LwoTextureMapping& mapping)
{
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t, uint32_t) {
        switch (id) {
        case LwoId("SIZE"):
            ReadTriple(s, mapping.m_size, mapping.m_sizeEnvelope);
            break;
        case LwoId("CNTR"):
            ReadTriple(s, mapping.m_centre, mapping.m_centreEnvelope);
            break;
        case LwoId("ROTA"):
            ReadTriple(s, mapping.m_rotation, mapping.m_rotationEnvelope);
            break;
        case LwoId("FALL"):
            mapping.m_fallType = s.ReadU2();
            ReadTriple(s, mapping.m_fallVector, mapping.m_fallEnvelope);
            break;
        case LwoId("OREF"):
            mapping.m_referenceObject = s.ReadS0();
            break;
        case LwoId("CSYS"):
            mapping.m_coordinateSystem = s.ReadU2();
            break;
        default:
            break;
        }
    });
}

void ReadTextureHeader(LwoStream& s, uint32_t end, LwoTexture* texture)
{
    texture->m_ordinal = s.ReadS0();
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t, uint32_t) {
        switch (id) {
        case LwoId("CHAN"):
            texture->m_channel = s.ReadID4();
            break;
        case LwoId("OPAC"):
            texture->m_opacityType = static_cast<int16_t>(s.ReadU2());
            ReadEnveloped(s, texture->m_opacity, texture->m_opacityEnvelope);
            break;
        case LwoId("ENAB"):
            texture->m_enabled = static_cast<int16_t>(s.ReadU2());
            break;
        case LwoId("NEGA"):
            texture->m_negative = static_cast<int16_t>(s.ReadU2());
            break;
        case LwoId("AXIS"):
            texture->m_displacementAxis = static_cast<int16_t>(s.ReadU2());
            break;
        default:
            break;
        }
    });
}

void ReadImageMapPart(LwoStream& s, uint32_t id, uint32_t end, LwoTexture* texture)
{
    LwoImageMap& map = texture->m_imageMap;
    switch (id) {
    case LwoId("TMAP"):
        ReadMapping(s, end, texture->m_mapping);
        break;
    case LwoId("PROJ"):
        map.m_projection = s.ReadU2();
        break;
    case LwoId("AXIS"):
        map.m_axis = s.ReadU2();
        break;
    case LwoId("IMAG"):
        map.m_clip = static_cast<int32_t>(s.ReadVX());
        break;
    case LwoId("WRAP"):
        map.m_wrapWidthType = s.ReadU2();
        map.m_wrapHeightType = s.ReadU2();
        break;
    case LwoId("WRPW"):
        ReadEnveloped(s, map.m_wrapWidth, map.m_wrapWidthEnvelope);
        break;
    case LwoId("WRPH"):
        ReadEnveloped(s, map.m_wrapHeight, map.m_wrapHeightEnvelope);
        break;
    case LwoId("VMAP"):
        map.m_uvMapName = s.ReadS0();
        break;
    case LwoId("AAST"):
        map.m_antialiasFlags = s.ReadU2();
        map.m_antialiasStrength = s.ReadF4();
        break;
    case LwoId("PIXB"):
        map.m_pixelBlending = s.ReadU2();
        break;
    case LwoId("STCK"):
        ReadEnveloped(s, map.m_sticky, map.m_stickyEnvelope);
        break;
    case LwoId("TAMP"):
        ReadEnveloped(s, map.m_amplitude, map.m_amplitudeEnvelope);
        break;
    default:
        break;
    }
}

void ReadProceduralPart(LwoStream& s, uint32_t id, uint16_t size, uint32_t end, LwoTexture* texture)
{
    LwoProcedural& procedural = texture->m_procedural;
    switch (id) {
    case LwoId("TMAP"):
        ReadMapping(s, end, texture->m_mapping);
        break;
    case LwoId("AXIS"):
        procedural.m_axis = s.ReadU2();
        break;
    case LwoId("VALU"):
        procedural.m_value[0] = s.ReadF4();
        if (size > 7)
            procedural.m_value[1] = s.ReadF4();
        if (size > 11)
            procedural.m_value[2] = s.ReadF4();
        break;
    case LwoId("FUNC"):
        procedural.m_function = s.ReadS0();
        procedural.m_data = ReadRestAsData(s, end, procedural.m_dataLength);
        break;
    default:
        break;
    }
}

void ReadTextureBlock(LwoStream& s, uint32_t type, uint32_t end, LwoSurface* surface)
{
    LwoTexture* texture = NewTexture(type);
    if (texture == nullptr)
        return;
    const uint16_t headerSize = s.ReadU2();
    const uint32_t headerStart = s.GetPosition();
    ReadTextureHeader(s, s.EndOf(headerStart, headerSize), texture);
    s.SetPosition(static_cast<uint64_t>(headerStart) + headerSize);
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t size, uint32_t subEnd) {
        if (type == LwoId("IMAP"))
            ReadImageMapPart(s, id, subEnd, texture);
        else if (type == LwoId("PROC"))
            ReadProceduralPart(s, id, size, subEnd, texture);
        else if (id == LwoId("TMAP"))
            ReadMapping(s, subEnd, texture->m_mapping);
    });
    // Disabled textures and those of an unknown channel are dropped.
    if (texture->m_enabled == 0 || !AddChannelTexture(surface, texture))
        LWLibAllocator::Free(texture);
}

void ReadShaderBlock(LwoStream& s, uint32_t end, LwoSurface* surface)
{
    LwoPlugin* shader = LwoAllocate<LwoPlugin>();
    if (shader == nullptr)
        return;
    const auto handle = [&](uint32_t id, uint16_t, uint32_t subEnd) {
        if (id == LwoId("ENAB")) {
            shader->m_flags = s.ReadU2();
        } else if (id == LwoId("FUNC")) {
            shader->m_name = s.ReadS0();
            shader->m_data = ReadRestAsData(s, subEnd, shader->m_dataLength);
        }
    };
    const uint16_t headerSize = s.ReadU2();
    const uint32_t headerStart = s.GetPosition();
    shader->m_ordinal = s.ReadS0();
    ForEachSubChunk(s, s.EndOf(headerStart, headerSize), handle);
    s.SetPosition(static_cast<uint64_t>(headerStart) + headerSize);
    ForEachSubChunk(s, end, handle);

    const char* ordinal = shader->m_ordinal != nullptr ? shader->m_ordinal : "";
    LwoPlugin** link = &surface->m_shaders;
    while (*link != nullptr && std::strcmp((*link)->m_ordinal != nullptr ? (*link)->m_ordinal : "", ordinal) <= 0)
        link = &(*link)->m_next;
    shader->m_next = *link;
    *link = shader;
    ++surface->m_shaderCount;
}

void ReadBlock(LwoStream& s, uint32_t end, LwoSurface* surface)
{
    const uint32_t type = s.ReadID4();
    if (type == LwoId("IMAP") || type == LwoId("PROC") || type == LwoId("GRAD"))
        ReadTextureBlock(s, type, end, surface);
    else if (type == LwoId("SHDR"))
        ReadShaderBlock(s, end, surface);
}

// ---- Node-editor graph ---------------------------------------------------------------

struct LwoShaderNode {
    char* m_server = nullptr;
    char* m_name = nullptr;
    char* m_secondName = nullptr;
    LwoTexture* m_texture = nullptr;
};

void ReadEmbeddedImage(LwoStream& s, uint32_t end, LwoShaderNode& node, LwoReadContext& context)
{
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t, uint32_t subEnd) {
        if (id != LwoId("CLIP"))
            return;
        LwoClip* clip = ReadLwoClip(s, subEnd);
        if (clip == nullptr)
            return;
        clip->m_index = context.m_file->m_clipCount + 10000;
        context.AppendClip(clip);
        node.m_texture->m_imageMap.m_clip = clip->m_index;
    });
}

// The tags of one node. NDTA holds further tags read by the same rules; its nesting is
// followed with a stack of ends rather than recursion, so deep nesting can't exhaust the
// call stack.
void ReadNodeTags(LwoStream& s, uint32_t end, LwoShaderNode& node, LwoReadContext& context)
{
    std::vector<uint32_t> ends{end};
    while (!ends.empty()) {
        if (s.GetPosition() >= ends.back()) {
            s.SetPosition(ends.back());
            ends.pop_back();
            continue;
        }
        const uint32_t id = s.ReadID4();
        const uint16_t size = s.ReadU2();
        const uint32_t start = s.GetPosition();
        const uint32_t subEnd = s.EndOf(start, size);
        LwoTexture* texture = node.m_texture;
        switch (id) {
        case LwoId("NNME"):
            node.m_name = s.ReadS0();
            break;
        case LwoId("NRNM"):
            node.m_secondName = s.ReadS0();
            break;
        case LwoId("IPIX"):
            node.m_texture = NewTexture(LwoId("IMAP"));
            break;
        case LwoId("IIMG"):
            if (texture != nullptr)
                ReadEmbeddedImage(s, subEnd, node, context);
            break;
        case LwoId("IMAP"):
            if (texture != nullptr)
                texture->m_imageMap.m_projection = static_cast<int32_t>(s.ReadU4());
            break;
        case LwoId("PROJ"):
            if (texture != nullptr)
                texture->m_imageMap.m_projection = s.ReadU2();
            break;
        case LwoId("IAXS"):
            if (texture != nullptr)
                texture->m_imageMap.m_axis = s.ReadU2();
            break;
        case LwoId("IUVI"):
            if (texture != nullptr)
                texture->m_imageMap.m_uvMapName = s.ReadS0();
            break;
        case LwoId("NCRD"):
        case LwoId("NMOD"):
        case LwoId("NPRW"):
            s.ReadS0();
            break;
        case LwoId("NDTA"):
            if (subEnd > start) {
                ends.push_back(subEnd);
                continue;
            }
            break;
        default:
            break;
        }
        s.SetPosition(static_cast<uint64_t>(start) + size);
    }
}

void ReadNodeList(LwoStream& s, uint32_t end, std::vector<LwoShaderNode>& nodes, LwoReadContext& context)
{
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t, uint32_t subEnd) {
        if (id == LwoId("NRSV")) {
            LwoShaderNode node;
            node.m_server = s.ReadS0();
            nodes.push_back(node);
        } else if (id == LwoId("NTAG") && !nodes.empty()) {
            ReadNodeTags(s, subEnd, nodes.back(), context);
        }
    });
}

void ReadConnection(LwoStream& s, uint32_t end, std::vector<LwoShaderNode>& nodes, LwoSurface* surface)
{
    char* nodeName = nullptr;
    char* inputNode = nullptr;
    char* inputName = nullptr;
    char* outputName = nullptr;
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t, uint32_t) {
        if (id == LwoId("INME"))
            nodeName = s.ReadS0();
        else if (id == LwoId("IINN"))
            inputNode = s.ReadS0();
        else if (id == LwoId("IINM"))
            inputName = s.ReadS0();
        else if (id == LwoId("IONM"))
            outputName = s.ReadS0();
    });
    if (nodeName == nullptr || inputNode == nullptr || inputName == nullptr || outputName == nullptr)
        return;
    if (Core::StrICmp(inputName, "Normal") != 0)
        return;
    // Newest node first. A texture is filed once; the surface owns it from then on, so a
    // second connection naming the same node adds nothing.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        if (node->m_texture == nullptr || node->m_name == nullptr || std::strcmp(node->m_name, inputNode) != 0)
            continue;
        node->m_texture->m_channel = LwoId("NRML");
        AddChannelTexture(surface, node->m_texture);
        node->m_texture = nullptr;
    }
}

void ReadNodeGraph(LwoStream& s, uint32_t end, LwoSurface* surface, LwoReadContext& context)
{
    std::vector<LwoShaderNode> nodes;
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t, uint32_t subEnd) {
        if (id == LwoId("NNDS"))
            ReadNodeList(s, subEnd, nodes, context);
        else if (id == LwoId("NCON"))
            ReadConnection(s, subEnd, nodes, surface);
    });
}

// ---- Surface sub-chunks --------------------------------------------------------------

LwoChannelValue* ChannelOf(LwoSurface* surface, uint32_t id)
{
    switch (id) {
    case LwoId("LUMI"):
        return &surface->m_luminosity;
    case LwoId("DIFF"):
        return &surface->m_diffuse;
    case LwoId("SPEC"):
        return &surface->m_specularity;
    case LwoId("GLOS"):
        return &surface->m_glossiness;
    case LwoId("REFL"):
        return &surface->m_reflection;
    case LwoId("TRAN"):
        return &surface->m_transparency;
    case LwoId("RIND"):
        return &surface->m_refractionIndex;
    case LwoId("TRNL"):
        return &surface->m_translucency;
    case LwoId("BUMP"):
        return &surface->m_bump;
    default:
        return nullptr;
    }
}

LwoEnvelopedValue* ScalarOf(LwoSurface* surface, uint32_t id)
{
    switch (id) {
    case LwoId("ADTR"):
        return &surface->m_additiveTransparency;
    case LwoId("CLRF"):
        return &surface->m_colourFilter;
    case LwoId("CLRH"):
        return &surface->m_colourHighlights;
    case LwoId("SHRP"):
        return &surface->m_diffuseSharpness;
    case LwoId("GVAL"):
        return &surface->m_glow;
    default:
        return nullptr;
    }
}

void ReadSurfacePart(LwoStream& s, uint32_t id, uint16_t size, uint32_t end, LwoSurface* surface,
                     LwoReadContext& context)
{
    if (LwoChannelValue* channel = ChannelOf(surface, id)) {
        ReadEnveloped(s, channel->m_value[0], channel->m_envelope);
        return;
    }
    if (LwoEnvelopedValue* scalar = ScalarOf(surface, id)) {
        ReadEnveloped(s, scalar->m_value, scalar->m_envelope);
        return;
    }
    switch (id) {
    case LwoId("COLR"):
        ReadTriple(s, surface->m_colour.m_value, surface->m_colour.m_envelope);
        break;
    case LwoId("SMAN"):
        surface->m_smoothingAngle = s.ReadF4();
        break;
    case LwoId("SIDE"):
        surface->m_sides = s.ReadU2();
        break;
    case LwoId("ALPH"):
        surface->m_alphaMode = s.ReadU2();
        surface->m_alpha = s.ReadF4();
        break;
    case LwoId("AVAL"):
        surface->m_alpha = s.ReadF4();
        break;
    case LwoId("RFOP"):
        surface->m_reflectionOptions = s.ReadU2();
        break;
    case LwoId("TROP"):
        surface->m_transparencyOptions = s.ReadU2();
        break;
    case LwoId("RIMG"):
        surface->m_reflectionImage = static_cast<int32_t>(s.ReadVX());
        break;
    case LwoId("TIMG"):
        surface->m_transparencyImage = static_cast<int32_t>(s.ReadVX());
        break;
    case LwoId("RSAN"):
        surface->m_reflectionSeamAngle = s.ReadF4();
        break;
    case LwoId("LINE"):
        surface->m_lineEnabled = 1;
        if (size > 1)
            surface->m_lineFlags = s.ReadU2();
        if (size > 5)
            surface->m_lineSize = s.ReadF4();
        if (size >= 8)
            surface->m_lineEnvelope = static_cast<int32_t>(s.ReadVX());
        break;
    case LwoId("VCOL"):
        surface->m_vertexColourIntensity = s.ReadF4();
        surface->m_vertexColourEnvelope = static_cast<int32_t>(s.ReadVX());
        surface->m_vertexColourType = s.ReadID4();
        surface->m_vertexColourName = s.ReadS0();
        break;
    case LwoId("NORM"):
        surface->m_normalMapName = s.ReadS0();
        surface->m_vertexColourName = surface->m_normalMapName;
        break;
    case LwoId("BLOK"):
        ReadBlock(s, end, surface);
        break;
    case LwoId("NODS"):
        ReadNodeGraph(s, end, surface, context);
        break;
    default:
        break;
    }
}

} // namespace

uint8_t* ReadRestAsData(LwoStream& stream, uint32_t end, int32_t& length)
{
    length = 0;
    if (stream.GetPosition() >= end)
        return nullptr;
    return stream.ReadBytes(end - stream.GetPosition(), length);
}

LwoSurface* CreateLwoSurface(const char* name)
{
    LwoSurface* surface = LwoAllocate<LwoSurface>();
    if (surface == nullptr)
        return nullptr;
    surface->m_name = LwoCopyText(name);
    for (float& v : surface->m_colour.m_value)
        v = 0.78431f;
    surface->m_diffuse.m_value[0] = 1.0f;
    surface->m_glossiness.m_value[0] = 0.4f;
    surface->m_bump.m_value[0] = 1.0f;
    surface->m_refractionIndex.m_value[0] = 1.0f;
    surface->m_sides = 1;
    return surface;
}

LwoSurface* ReadLwoSurface(LwoStream& s, uint32_t end, LwoReadContext& context)
{
    LwoSurface* surface = CreateLwoSurface(nullptr);
    if (surface == nullptr)
        return nullptr;
    surface->m_name = s.ReadS0();
    surface->m_sourceName = s.ReadS0();
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t size, uint32_t subEnd) {
        ReadSurfacePart(s, id, size, subEnd, surface, context);
    });
    return surface;
}

} // namespace Orvane::OrvaneResource

// CLIP and ENVL chunks: image clips with their adjustments and filters, and envelopes
// with keys kept in time order, span shapes and channel plug-ins.

#include "resource/lightwave/LwoFile.h"
#include "resource/lightwave/LwoReaderInternal.h"
#include "resource/lightwave/LwoStream.h"

namespace Orvane::OrvaneResource {
namespace {

void ReadEnveloped(LwoStream& s, LwoEnvelopedValue& value)
{
    value.m_value = s.ReadF4();
    value.m_envelope = static_cast<int32_t>(s.ReadVX());
}

void ReadClipKind(LwoStream& s, uint32_t end, LwoClip* clip)
{
    switch (clip->m_kind) {
    case LwoId("STIL"):
        clip->m_fileName = s.ReadS0();
        break;
    case LwoId("XREF"):
        clip->m_referenceIndex = static_cast<int32_t>(s.ReadU4());
        clip->m_referenceName = s.ReadS0();
        break;
    case LwoId("STCC"):
        clip->m_cycleLow = s.ReadI2();
        clip->m_cycleHigh = s.ReadI2();
        clip->m_fileName = s.ReadS0();
        break;
    case LwoId("ISEQ"):
        clip->m_digits = s.ReadU1();
        clip->m_sequenceFlags = s.ReadU1();
        clip->m_sequenceOffset = s.ReadI2();
        s.ReadU2(); // reserved
        clip->m_sequenceStart = s.ReadI2();
        clip->m_sequenceEnd = s.ReadI2();
        clip->m_prefix = s.ReadS0();
        clip->m_suffix = s.ReadS0();
        break;
    case LwoId("ANIM"):
        clip->m_fileName = s.ReadS0();
        clip->m_serverName = s.ReadS0();
        clip->m_data = ReadRestAsData(s, end, clip->m_dataLength);
        break;
    default:
        break;
    }
}

// A filter plug-in (S0 name, U2 flags, data); null when it carries no data.
LwoPlugin* ReadFilter(LwoStream& s, uint32_t end)
{
    LwoPlugin* filter = LwoAllocate<LwoPlugin>();
    if (filter == nullptr)
        return nullptr;
    filter->m_name = s.ReadS0();
    filter->m_flags = s.ReadU2();
    filter->m_data = ReadRestAsData(s, end, filter->m_dataLength);
    if (filter->m_dataLength == 0) {
        LWLibAllocator::Free(filter);
        return nullptr;
    }
    return filter;
}

// Inserts by time, after existing keys of the same time. `last` is the list's tail.
void InsertKey(LwoEnvelope* envelope, LwoKey*& last, LwoKey* key)
{
    ++envelope->m_keyCount;
    if (last == nullptr || key->m_time >= last->m_time) {
        if (last != nullptr)
            last->m_next = key;
        else
            envelope->m_keys = key;
        last = key;
        return;
    }
    LwoKey** link = &envelope->m_keys;
    while (*link != nullptr && !((*link)->m_time > key->m_time))
        link = &(*link)->m_next;
    key->m_next = *link;
    *link = key;
    if (key->m_next == nullptr)
        last = key;
}

void ApplySpan(LwoStream& s, uint16_t size, LwoKey* key)
{
    const uint32_t shape = s.ReadID4();
    float parameters[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int count = size >= 4 ? (size - 4) / 4 : 0;
    for (int i = 0; i < count && i < 4; ++i)
        parameters[i] = s.ReadF4();
    if (key == nullptr)
        return;
    switch (shape) {
    case LwoId("TCB "):
        key->m_shape = 0;
        key->m_tension = parameters[0];
        key->m_continuity = parameters[1];
        key->m_bias = parameters[2];
        break;
    case LwoId("HERM"):
    case LwoId("BEZ2"):
    case LwoId("BEZI"):
        key->m_shape = shape == LwoId("HERM") ? 1u : (shape == LwoId("BEZ2") ? 2u : 5u);
        for (int i = 0; i < 4; ++i)
            key->m_parameters[i] = parameters[i];
        break;
    case LwoId("LINE"):
        key->m_shape = 3;
        break;
    case LwoId("STEP"):
        key->m_shape = 4;
        break;
    default:
        key->m_shape = shape;
        break;
    }
}

} // namespace

LwoClip* ReadLwoClip(LwoStream& s, uint32_t end)
{
    LwoClip* clip = LwoAllocate<LwoClip>();
    if (clip == nullptr)
        return nullptr;
    clip->m_contrast.m_value = 1.0f;
    clip->m_brightness.m_value = 1.0f;
    clip->m_saturation.m_value = 1.0f;
    clip->m_gamma.m_value = 1.0f;
    clip->m_index = static_cast<int32_t>(s.ReadU4());
    clip->m_kind = s.ReadID4();
    const uint16_t kindSize = s.ReadU2();
    const uint32_t kindStart = s.GetPosition();
    ReadClipKind(s, s.EndOf(kindStart, kindSize), clip);
    s.SetPosition(static_cast<uint64_t>(kindStart) + kindSize);

    LwoPlugin* lastImageFilter = nullptr;
    LwoPlugin* lastPixelFilter = nullptr;
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t, uint32_t subEnd) {
        switch (id) {
        case LwoId("TIME"):
            clip->m_startTime = s.ReadF4();
            clip->m_duration = s.ReadF4();
            clip->m_frameRate = s.ReadF4();
            break;
        case LwoId("CONT"):
            ReadEnveloped(s, clip->m_contrast);
            break;
        case LwoId("BRIT"):
            ReadEnveloped(s, clip->m_brightness);
            break;
        case LwoId("SATR"):
            ReadEnveloped(s, clip->m_saturation);
            break;
        case LwoId("HUE "):
            ReadEnveloped(s, clip->m_hue);
            break;
        case LwoId("GAMM"):
            ReadEnveloped(s, clip->m_gamma);
            break;
        case LwoId("NEGA"):
            clip->m_negative = s.ReadU2();
            break;
        case LwoId("IFLT"):
        case LwoId("PFLT"): {
            LwoPlugin* filter = ReadFilter(s, subEnd);
            if (filter == nullptr)
                break;
            const bool image = id == LwoId("IFLT");
            LwoPlugin*& last = image ? lastImageFilter : lastPixelFilter;
            if (last != nullptr)
                last->m_next = filter;
            else
                (image ? clip->m_imageFilters : clip->m_pixelFilters) = filter;
            last = filter;
            ++(image ? clip->m_imageFilterCount : clip->m_pixelFilterCount);
            break;
        }
        default:
            break;
        }
    });
    return clip;
}

LwoEnvelope* ReadLwoEnvelope(LwoStream& s, uint32_t end)
{
    LwoEnvelope* envelope = LwoAllocate<LwoEnvelope>();
    if (envelope == nullptr)
        return nullptr;
    envelope->m_index = static_cast<int32_t>(s.ReadVX());
    LwoKey* lastRead = nullptr;
    LwoKey* tail = nullptr;
    LwoPlugin* lastPlugin = nullptr;
    ForEachSubChunk(s, end, [&](uint32_t id, uint16_t size, uint32_t subEnd) {
        switch (id) {
        case LwoId("TYPE"):
            envelope->m_type = s.ReadU2();
            break;
        case LwoId("PRE "):
            envelope->m_preBehaviour = s.ReadU2();
            break;
        case LwoId("POST"):
            envelope->m_postBehaviour = s.ReadU2();
            break;
        case LwoId("NAME"):
            envelope->m_name = s.ReadS0();
            break;
        case LwoId("KEY "): {
            LwoKey* key = LwoAllocate<LwoKey>();
            if (key == nullptr)
                break;
            key->m_time = s.ReadF4();
            key->m_value = s.ReadF4();
            InsertKey(envelope, tail, key);
            lastRead = key;
            break;
        }
        case LwoId("SPAN"):
            // A span before any key has nothing to apply to.
            ApplySpan(s, size, lastRead);
            break;
        case LwoId("CHAN"): {
            LwoPlugin* plugin = LwoAllocate<LwoPlugin>();
            if (plugin == nullptr)
                break;
            plugin->m_name = s.ReadS0();
            plugin->m_flags = s.ReadU2();
            plugin->m_data = ReadRestAsData(s, subEnd, plugin->m_dataLength);
            if (lastPlugin != nullptr)
                lastPlugin->m_next = plugin;
            else
                envelope->m_plugins = plugin;
            lastPlugin = plugin;
            ++envelope->m_pluginCount;
            break;
        }
        default:
            break;
        }
    });
    return envelope;
}

} // namespace Orvane::OrvaneResource

#include "Core/Renderer/Envelope.h"

#include "Core/Math/Keyframe.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/ArtnetManager.h"

namespace Orvane::Core {

namespace {

// Spacing of the keys that EvaluateSampled expects.
constexpr double kSampleSpacing = 0.1;

// Level 0..1 of an assigned DMX channel; false when the channel cannot be read (no
// enabled manager, or an index at or past the end of the buffer).
bool ReadDMXLevel(int32_t channel, float& level)
{
    ArtnetManager* manager = ArtnetManager::GetInstance();
    if (!manager || !manager->IsEnabled())
        return false;
    const uint8_t* data = manager->GetDMXData();
    const uint32_t bits = static_cast<uint32_t>(channel);
    const uint32_t index = bits & ~Envelope::kDMX16Bit;
    if (bits & Envelope::kDMX16Bit) {
        if (index >= ArtnetManager::kDMXBufferSize - 1)
            return false;
        level = static_cast<float>(data[index] * 256u + data[index + 1]) / 65535.0f;
    } else {
        if (index >= ArtnetManager::kDMXBufferSize)
            return false;
        level = static_cast<float>(data[index]) / 255.0f;
    }
    return true;
}

} // namespace

Envelope::Envelope()
    : m_input(this, 1000)
{
    m_input.SetFlags(0);
}

Envelope::Envelope(float defaultValue)
    : Envelope()
{
    m_defaultValue = defaultValue;
}

Envelope::~Envelope()
{
    if (m_keyframe) {
        m_keyframe->Release();
        m_keyframe = nullptr;
        m_flags &= ~kFlagOwnsKeyframe;
    }
}

void Envelope::Connect(BaseNode* node) { m_input.Connect(node); }

void Envelope::Disconnect(BaseNode* node) { m_input.Disconnect(node); }

bool Envelope::IsColour() const { return false; }

void Envelope::ReplaceKeyframe(Keyframe* keyframe)
{
    if (keyframe)
        keyframe->AddRef();
    if (m_keyframe)
        m_keyframe->Release();
    m_keyframe = keyframe;
}

void Envelope::CreateKeyframe()
{
    if (m_keyframe)
        return;
    Keyframe* keyframe = new Keyframe();
    keyframe->Create(1, false);
    m_keyframe = keyframe; // the creator's reference becomes the envelope's
}

void Envelope::SetOwnedKeyframe(Keyframe* keyframe, int32_t channel)
{
    ReplaceKeyframe(keyframe);
    m_channel = channel;
    m_flags |= kFlagOwnsKeyframe;
}

void Envelope::SetKeyframe(Keyframe* keyframe, float defaultValue, int32_t channel)
{
    ReplaceKeyframe(keyframe);
    m_flags &= ~kFlagOwnsKeyframe;
    m_defaultValue = defaultValue;
    m_channel = channel;
}

void Envelope::ShareKeyframe(const Envelope* source, Envelope* destination)
{
    if (!source || !destination)
        return;
    destination->SetKeyframe(source->m_keyframe, source->m_defaultValue, 0);
}

float Envelope::Evaluate(float time) { return Evaluate(time, nullptr); }

float Envelope::Evaluate(float time, const Keyframe* evaluated)
{
    float value = m_defaultValue;
    if (m_keyframe && m_keyframe->GetNumKeys() > 0) {
        // Evaluating a track twice at one time gives the same output values.
        const float* values = m_keyframe == evaluated ? m_keyframe->GetValues()
                              : m_keyframe->IsStatic() ? m_keyframe->GetStaticValues()
                                                       : m_keyframe->Evaluate(time);
        // A channel outside the track reads channel 0.
        const bool inside = m_channel >= 0 && static_cast<uint32_t>(m_channel) < m_keyframe->GetNumChannels();
        value = values[inside ? m_channel : 0];
    }

    if (const BaseRenderDevice* device = BaseRenderDevice::GetInstance()) {
        const RenderDeviceSettings& settings = device->GetSettings();
        const float size = static_cast<float>((m_flags & kFlagUseHeight) ? settings.height : settings.width);
        if (m_flags & kFlagPixelPosition)
            value = value / size * 2.0f - 1.0f;
        else if (m_flags & kFlagPixelSize)
            value = value / size * 2.0f;
    }

    float level = 0.0f;
    if (m_dmxChannel != -1 && ReadDMXLevel(m_dmxChannel, level))
        value = m_dmxMinimum + (m_dmxMaximum - m_dmxMinimum) * level;

    m_value = value;
    return value;
}

float Envelope::EvaluateSampled(float time)
{
    m_value = m_defaultValue;
    if (!m_keyframe || m_keyframe->GetNumKeys() < 2)
        return m_value;
    const KeyframeKey* first = m_keyframe->GetFirstKey();
    const uint32_t count = m_keyframe->GetNumKeys();
    const KeyframeKey* last = m_keyframe->GetKey(count - 1);
    if (!last) // keys appended without an index rebuild
        return m_value;
    if (time <= first->GetFTime()) {
        m_value = first->m_values[0];
        return m_value;
    }
    if (time >= last->GetFTime()) {
        m_value = last->m_values[0];
        return m_value;
    }

    const double position = static_cast<double>(time) / kSampleSpacing;
    // k = trunc(position), brought into a safe range before the conversion.
    const double bounded = position < -1.0 ? -1.0 : (position > static_cast<double>(count) ? count : position);
    const int64_t k = static_cast<int64_t>(bounded);
    const int64_t lastIndex = static_cast<int64_t>(count) - 1;
    const uint32_t i = static_cast<uint32_t>(k < 0 ? 0 : (k > lastIndex ? lastIndex : k));
    const uint32_t j = static_cast<uint32_t>(k + 1 < 0 ? 0 : (k + 1 > lastIndex ? lastIndex : k + 1));
    const float f = static_cast<float>(position - static_cast<double>(i));
    m_value = (1.0f - f) * m_keyframe->GetKey(i)->m_values[0] + f * m_keyframe->GetKey(j)->m_values[0];
    return m_value;
}

} // namespace Orvane::Core

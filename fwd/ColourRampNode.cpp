#include "fwd/ColourRampNode.h"

#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Orvane::Fwd {

namespace ColourRampDetail {

// "Colour 0 Red" ... "Colour 15 Alpha": envelopes keep a pointer to their name.
struct KeyEnvelopeNames {
    char m_text[ColourRampNode::kMaxKeys][4][24];
    KeyEnvelopeNames()
    {
        static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
        for (int key = 0; key < ColourRampNode::kMaxKeys; ++key)
            for (int channel = 0; channel < 4; ++channel)
                std::snprintf(m_text[key][channel], sizeof(m_text[key][channel]), "Colour %d %s", key,
                              kChannels[channel]);
    }
};

const KeyEnvelopeNames& Names()
{
    static const KeyEnvelopeNames names;
    return names;
}

inline uint8_t ToByte(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(clamped * 255.0f);
}

} // namespace ColourRampDetail

ColourRampNode::ColourRampNode()
{
    const auto& names = ColourRampDetail::Names();
    for (int key = 0; key < kMaxKeys; ++key) {
        for (int channel = 0; channel < 4; ++channel) {
            m_keys[key][channel] = 1.0f;
            Scenegraph::Envelope& envelope = m_keyEnvelopes[key][channel];
            envelope.m_name = names.m_text[key][channel];
            envelope.SetDefaultValue(1.0f);
            envelope.m_value = 1.0f;
        }
    }
}

ColourRampNode::~ColourRampNode()
{
    if (m_rampTexture)
        m_rampTexture->Release();
    if (m_keyTexture)
        m_keyTexture->Release();
}

uint64_t ColourRampNode::GetTypeId() const { return kTypeId; }

uint32_t ColourRampNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (auto& key : m_keyEnvelopes)
        for (auto& envelope : key)
            out.Add(&envelope);
    out.Add(&m_singleColourIndex);
    return out.GetCount();
}

int32_t ColourRampNode::GetKeyCount() const { return std::clamp(m_numKeys, 1, kMaxKeys); }

void ColourRampNode::CopyKeysFromEnvelopes()
{
    const int32_t count = GetKeyCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t source = m_invert ? count - 1 - i : i;
        for (int channel = 0; channel < 4; ++channel)
            m_keys[i][channel] = m_keyEnvelopes[source][channel].GetValue();
    }
}

void ColourRampNode::FillGradient(const float (*keys)[4], int32_t count, int32_t mode, uint8_t* out)
{
    using ColourRampDetail::ToByte;
    count = std::clamp(count, 1, kMaxKeys);
    const float last = static_cast<float>(kGradientWidth - 1);
    for (uint32_t i = 0; i < kGradientWidth; ++i) {
        const float t = static_cast<float>(i) / last;
        uint8_t* texel = out + i * 4;
        if (mode == kGradientStepped) {
            const int32_t key = std::min(static_cast<int32_t>(std::floor(t * static_cast<float>(count))), count - 1);
            for (int c = 0; c < 4; ++c)
                texel[c] = ToByte(keys[key][c]);
            continue;
        }
        const float position = t * static_cast<float>(count - 1);
        const float base = std::floor(position);
        const int32_t lower = std::clamp(static_cast<int32_t>(base), 0, count - 1);
        const int32_t upper = std::min(lower + 1, count - 1);
        const float f = position - base;
        const float s = f * f * f * (f * (6.0f * f - 15.0f) + 10.0f);
        for (int c = 0; c < 4; ++c)
            texel[c] = ToByte(keys[lower][c] + (keys[upper][c] - keys[lower][c]) * s);
    }
}

bool ColourRampNode::UploadGradient()
{
    if (!m_rampTexture) {
        auto* texture = new D3D11::Texture();
        if (!texture->Create(kGradientWidth, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, true, nullptr, 0, 0, false, 0)) {
            // Reported by the texture; tried again on the next update.
            texture->Release();
            return false;
        }
        m_rampTexture = texture;
        m_gradientUploaded = false;
    }
    Gpu::MappedSubresource mapping;
    if (!m_rampTexture->Lock(0, mapping, true) || !mapping.pData)
        return false;
    std::memcpy(mapping.pData, m_gradientPixels.data(), m_gradientPixels.size());
    m_rampTexture->Unlock(0);
    return true;
}

bool ColourRampNode::UploadKeys(int32_t count)
{
    if (m_keyTexture && m_keyTextureCount != static_cast<uint32_t>(count)) {
        m_keyTexture->Release();
        m_keyTexture = nullptr;
    }
    if (!m_keyTexture) {
        auto* texture = new D3D11::Texture();
        if (!texture->Create(static_cast<uint32_t>(count), 1, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, true, nullptr, 0,
                             0, false, 0)) {
            texture->Release();
            return false;
        }
        m_keyTexture = texture;
        m_keyTextureCount = static_cast<uint32_t>(count);
    }
    Gpu::MappedSubresource mapping;
    if (!m_keyTexture->Lock(0, mapping, true) || !mapping.pData)
        return false;
    std::memcpy(mapping.pData, m_keys, sizeof(float) * 4 * static_cast<size_t>(count));
    m_keyTexture->Unlock(0);
    return true;
}

void ColourRampNode::UpdateRampTextures()
{
    CopyKeysFromEnvelopes();
    const int32_t count = GetKeyCount();
    std::array<uint8_t, kGradientWidth * 4> pixels;
    FillGradient(m_keys, count, m_gradientTextureMode, pixels.data());
    const bool changed = m_rebuild || !m_gradientUploaded || !m_rampTexture ||
                         std::memcmp(pixels.data(), m_gradientPixels.data(), pixels.size()) != 0 ||
                         m_keyTextureCount != static_cast<uint32_t>(count);
    m_gradientPixels = pixels;
    if (!changed)
        return;
    m_gradientUploaded = UploadGradient();
    const bool keysUploaded = UploadKeys(count);
    m_rebuild = !(m_gradientUploaded && keysUploaded);
}

void ColourRampNode::GetColourAtTime(float colour[4], double time)
{
    CopyKeysFromEnvelopes();
    const int32_t count = GetKeyCount();
    const double whole = std::floor(time);
    const auto wrap = [count](double index) {
        const double m = std::fmod(index, static_cast<double>(count));
        return static_cast<int32_t>(m < 0.0 ? m + count : m);
    };
    switch (m_selectionMode) {
    case kSelectCycle: {
        const int32_t key = wrap(whole);
        std::copy(m_keys[key], m_keys[key] + 4, colour);
        return;
    }
    case kSelectBlend:
    case kSelectBlendAlso: {
        const int32_t key = wrap(whole);
        const int32_t next = (key + 1) % count;
        const float f = static_cast<float>(time - whole);
        for (int c = 0; c < 4; ++c)
            colour[c] = m_keys[key][c] + (m_keys[next][c] - m_keys[key][c]) * f;
        return;
    }
    case kSelectSingle: {
        // Rounded toward zero after adding a half, never below the first key.
        const int32_t index = std::max(static_cast<int32_t>(m_singleColourIndex.GetValue() + 0.5f), 0);
        const int32_t key = index % count;
        std::copy(m_keys[key], m_keys[key] + 4, colour);
        return;
    }
    default:
        std::copy(m_keys[0], m_keys[0] + 4, colour);
        return;
    }
}

void ColourRampNode::GetCurrentColour(float colour[4], RenderContext& context)
{
    GetColourAtTime(colour, context.m_time);
}

ColourTextureRampNode::ColourTextureRampNode() = default;

ColourTextureRampNode::~ColourTextureRampNode() = default;

uint64_t ColourTextureRampNode::GetTypeId() const { return kTypeId; }

uint32_t ColourTextureRampNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_imageInput);
    return BaseNode::GetInputs(out);
}

uint32_t ColourTextureRampNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_selectionPosition);
    return out.GetCount();
}

} // namespace Orvane::Fwd

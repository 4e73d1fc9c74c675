#pragma once
// The numeric property kind: one to 64 float channels (a scalar, a position, pairs of a
// gradient), optionally whole numbers, a slider range, and the owner's member into which
// the value is written on every evaluation.
//
// The bound member holds as many values as the property had channels when it was created
// (CreateInt / CreateFloat); evaluation never writes more, whatever later text or copies
// do to the channel count. Integer members receive the value truncated toward zero,
// saturated to the 32-bit range, NaN as 0.

#include "FXBase/Property/Property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class Envelope;
class SimpleCurve;
} // namespace Orvane::Core

namespace Orvane::FXBase {

class PropertyNumber : public Property {
public:
    // Most channels a default text or a value text can give.
    static constexpr uint32_t kMaxChannels = 64;
    // Values a key of a keyframe track holds.
    static constexpr uint32_t kMaxKeyedChannels = 4;

    // Empty: no channels, range 0 to 1, unbound.
    PropertyNumber();

    // --- property interface ------------------------------------------------------------------
    int32_t GetPropertyType() const override { return kPropertyNumber; }
    uint32_t GetNumChannels() const override { return m_numChannels; }
    // Takes the values from the track when there is one (its static values while it is
    // static); with `applyModifiers`, passes each channel through the modifiers whose mask
    // holds it (channels 0 to 31) and writes the bound member. m_values keeps the values
    // before the modifiers.
    void Evaluate(float time, bool applyModifiers) override;
    // "%d" (integer) or "%f" per channel, joined by ",".
    std::string GetValueString() const override;
    // The k-th value goes to channel k; the text decides the channel count (grows and
    // shrinks). No range check, no rounding.
    void SetValueString(const std::string& text) override;
    void* GetBoundMember() const override { return m_boundMember; }
    void SetStaticValuesFromCurrent() override;

    // --- creation ------------------------------------------------------------------------------
    // Refuse a property that already has channels; store the member, then CreateFromText.
    bool CreateFloat(const std::string& name, const std::string& defaultValue, float* member);
    bool CreateInt(const std::string& name, const std::string& defaultValue, int32_t* member);
    // Name, default text, channel count, values and slider range from the text. False
    // (with a report) when the text holds no value.
    bool CreateFromText(const std::string& name, const std::string& defaultValue, bool isInteger);
    // Changes the channel count, keeping the first values; new channels are 0.
    void SetNumChannels(uint32_t count);
    bool IsInteger() const { return m_isInteger; }
    // Channels the bound member holds.
    uint32_t GetBoundChannels() const { return m_boundChannels; }

    // --- values --------------------------------------------------------------------------------
    // 0 (with a report) beyond the channel count.
    float GetValue(uint32_t index) const;
    const float* GetValues() const { return m_values.get(); }
    // Sets one channel, and its static value in the track when there is one.
    void SetChannelValue(uint32_t channel, float value);
    // Sets one channel; the track is not touched.
    void SetChannelValueFromInt(int32_t value, uint32_t channel);
    // The channel count of values at the time: from the track when there is one, else the
    // current values.
    void GetValuesAtTime(float time, float* out);
    // Sets all channels at a frame, through the track when the owner lets the property be
    // keyframed, and then tells the owner. Keys hold four values: channels from the fifth on
    // go to the current and static values.
    void SetValuesAtTime(int32_t frame, const float* values, bool createTrack, int32_t interp, bool createKey);
    // The same for whole numbers, always keying when the owner allows keyframes.
    void SetIntValuesAtTime(int32_t frame, const int32_t* values, bool createTrack, int32_t interp);

    // --- text forms for exposed parameters -------------------------------------------------------
    // At most four channels into the buffer: "%d" each for integers, "%.8f" each for floats
    // (converted from radians to degrees with `inDegrees`), joined by ",". Answers the
    // length written; 0 without channels or when the text does not fit.
    int32_t FormatValue(char* buffer, size_t size, bool inDegrees) const;
    // Like SetValueString but never shrinks the channel count; values given in degrees are
    // converted to radians. True for an integer property or one with a track, else whether
    // any channel changed.
    bool SetValuesFromText(const std::string& text, bool inDegrees);

    // --- ranges ------------------------------------------------------------------------------------
    float GetRangeMin() const { return m_rangeMin; }
    float GetRangeMax() const { return m_rangeMax; }
    void SetRangeMin(float value) { m_rangeMin = value; }
    void SetRangeMax(float value) { m_rangeMax = value; }
    // The range and the range a reset restores.
    void SetDefaultRangeMin(float value) { m_rangeMin = m_defaultRangeMin = value; }
    void SetDefaultRangeMax(float value) { m_rangeMax = m_defaultRangeMax = value; }
    float GetDefaultRangeMin() const { return m_defaultRangeMin; }
    float GetDefaultRangeMax() const { return m_defaultRangeMax; }
    // Widens the range to hold every channel value; the default range stays.
    void ExpandRangeToValues();

    // --- binding into engine objects ------------------------------------------------------------------
    // The envelope reads the channel of the property's track with the channel's value as
    // its default, and takes its DMX channel and range from the property's Art-Net settings.
    void BindEnvelope(uint32_t channel, Core::Envelope* envelope) const;
    // The curve's points from the channel pairs (x, y), at most 8; the unused points stay
    // flat at the last value up to x = 1.
    void GetGradient(Core::SimpleCurve* curve) const;

    // --- recorded values --------------------------------------------------------------------------------
    // One entry stands for 5 units of recording time.
    void RecordValue(int32_t time, float value);
    float GetRecordedValue(int32_t time) const;
    uint32_t GetNumRecordedValues() const { return m_recordedValues ? static_cast<uint32_t>(m_recordedValues->size()) : 0u; }

private:
    friend class Property;

    struct RecordedValue {
        float m_value = 0.0f;
        uint8_t m_recorded = 0;
    };

    // Copies the track's values at the time into `out`: the static values of the track's
    // width, or the keyed channels of its evaluation; other channels are left alone.
    void ReadTrack(float time, float* out) const;
    // Applies values at a frame (shared by the float and integer forms).
    void SetValuesAtFrame(int32_t frame, const float* values, bool createTrack, int32_t interp, bool createKey);
    // Replaces the values with those of the text; with `allowShrink` a shorter text cuts the
    // channel count. Answers whether the count grew or a value changed by more than 1e-9.
    bool ApplyText(const std::string& text, bool allowShrink, bool inDegrees);
    // What CreateFromText(name, source.GetValueString(), source.IsInteger()) makes of a
    // source with channels, without the round trip through text for each channel (clones
    // of whole groups make many). The default text is left to the caller, which copies it.
    void CreateAsCopyOf(const PropertyNumber& source);

    uint32_t m_numChannels = 0;
    std::unique_ptr<float[]> m_values; // room for at least 16 channels once created
    bool m_isInteger = false;
    void* m_boundMember = nullptr;     // int32_t[] or float[] of m_boundChannels entries
    uint32_t m_boundChannels = 0;
    float m_rangeMin = 0.0f;
    float m_rangeMax = 1.0f;
    float m_defaultRangeMin = 0.0f;
    float m_defaultRangeMax = 1.0f;
    std::unique_ptr<std::vector<RecordedValue>> m_recordedValues;
};

// Truncation toward zero into the 32-bit range: saturated, NaN as 0.
int32_t FloatToIntSaturated(float value);

} // namespace Orvane::FXBase

#include "FXBase/Property/PropertyNumber.h"

#include "Core/Math/Curve.h"
#include "Core/Math/Keyframe.h"
#include "Core/Renderer/Envelope.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Tokenizer.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Property/PropertyModifier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Property\\PropertyNumber";
constexpr uint32_t kMinStorage = 16;
constexpr uint32_t kModifiableChannels = 32; // the width of a modifier's channel mask

// The fields of a value list: split at commas (empty fields give no value), each read as
// a double (leading blanks accepted, a field that is not a number gives 0). `overflow`
// tells whether the text held more than `limit` values; those are dropped.
std::vector<double> ParseValues(const std::string& text, uint32_t limit, bool* overflow)
{
    std::vector<double> values;
    Core::Tokenizer tokenizer(text, ",");
    std::string token;
    *overflow = false;
    while (tokenizer.Next(token)) {
        if (values.size() >= limit) {
            *overflow = true;
            break;
        }
        values.push_back(std::strtod(token.c_str(), nullptr));
    }
    return values;
}

// A name begins with a word: its first characters equal the word, ignoring case.
bool BeginsWith(const std::string& name, const char* word)
{
    const size_t length = std::strlen(word);
    return name.size() >= length && Core::StrNICmp(name, word, length) == 0;
}

bool IsNumberWord(const std::string& name, const char* word)
{
    return Core::StrICmp(name, word) == 0;
}

// The slider range by kind and name; the first matching rule wins.
void ChooseRange(const std::string& name, bool isInteger, float* minimum, float* maximum)
{
    *minimum = 0.0f;
    *maximum = 1.0f;
    if (isInteger) {
        *maximum = 20.0f;
    } else if (BeginsWith(name, "Rotation")) {
        if (IsNumberWord(name, "Rotation") || IsNumberWord(name, "Rotation Pitch") || IsNumberWord(name, "Rotation Heading") ||
            IsNumberWord(name, "Rotation Bank")) {
            *minimum = -3.14159265358979323846f;
            *maximum = 3.14159265358979323846f;
        }
    } else if (BeginsWith(name, "Position")) {
        *minimum = -10.0f;
        *maximum = 10.0f;
    } else if (BeginsWith(name, "Scale")) {
        if (IsNumberWord(name, "Scale") || IsNumberWord(name, "Scale X") || IsNumberWord(name, "Scale Y") || IsNumberWord(name, "Scale Z"))
            *maximum = 5.0f;
    }
}

// Widens a chosen range so that a first value outside it fits: above it the maximum moves up
// to the value; below it the minimum moves one under it, and a negative value also makes the
// maximum its magnitude plus one.
void WidenRangeToValue(float v, float* minimum, float* maximum)
{
    if (v > *maximum) {
        *maximum = v;
    } else if (v < *minimum) {
        if (v < -0.00001f)
            *maximum = std::fabs(v) + 1.0f;
        *minimum = v - 1.0f;
    }
}

} // namespace

int32_t FloatToIntSaturated(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

PropertyNumber::PropertyNumber() = default;

// ---- creation ----------------------------------------------------------------------------------

bool PropertyNumber::CreateFloat(const std::string& name, const std::string& defaultValue, float* member)
{
    ORV_ASSERT_AT(kModule, 55, m_numChannels == 0) << "property allready created";
    if (m_numChannels != 0)
        return false;
    m_boundMember = member;
    const bool created = CreateFromText(name, defaultValue, false);
    m_boundChannels = member ? m_numChannels : 0;
    return created;
}

bool PropertyNumber::CreateInt(const std::string& name, const std::string& defaultValue, int32_t* member)
{
    ORV_ASSERT_AT(kModule, 66, m_numChannels == 0) << "property allready created";
    if (m_numChannels != 0)
        return false;
    m_boundMember = member;
    const bool created = CreateFromText(name, defaultValue, true);
    m_boundChannels = member ? m_numChannels : 0;
    return created;
}

bool PropertyNumber::CreateFromText(const std::string& name, const std::string& defaultValue, bool isInteger)
{
    m_isInteger = isInteger;
    SetName(name);
    SetDefaultValueText(defaultValue);

    bool overflow = false;
    const std::vector<double> values = ParseValues(defaultValue, kMaxChannels, &overflow);
    const uint32_t nc = static_cast<uint32_t>(values.size());
    // Values past the 64th are reported and dropped.
    if (overflow)
        ORV_LOG_AT(2, kModule, 91, "nc < sizeof(c) / sizeof(c[0])");
    ORV_ASSERT_AT(kModule, 96, nc > 0) << "Num channels is zero when creating property: " << name;
    if (nc == 0)
        return false;

    ChooseRange(name, isInteger, &m_rangeMin, &m_rangeMax);
    const float v = static_cast<float>(values[0]);
    WidenRangeToValue(v, &m_rangeMin, &m_rangeMax);
    m_defaultRangeMin = m_rangeMin;
    m_defaultRangeMax = m_rangeMax;

    m_values = std::make_unique<float[]>(std::max(kMinStorage, nc));
    for (uint32_t i = 0; i < nc; ++i)
        m_values[i] = static_cast<float>(values[i]);
    m_numChannels = nc;
    return true;
}

namespace {

// The first value as the text of a value list gives it back: "%d" of the saturated integer,
// or "%f" read again as a double. Whole numbers come back unchanged, so only fractions
// that could cross a range bound need the text.
float RoundTripFirstValue(float value, bool isInteger, float rangeMin, float rangeMax)
{
    if (isInteger)
        return static_cast<float>(FloatToIntSaturated(value));
    if (value == std::trunc(value) && std::fabs(value) < 1e15f)
        return value;
    // Printing to six decimals moves a value by at most 5e-7 plus its own rounding: well
    // inside the range it stays inside, and the range rules below do not read it.
    const float margin = 1e-6f * (1.0f + std::fabs(value));
    if (value > rangeMin + margin && value < rangeMax - margin)
        return value;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    return static_cast<float>(std::strtod(buffer, nullptr));
}

} // namespace

void PropertyNumber::CreateAsCopyOf(const PropertyNumber& source)
{
    const uint32_t nc = source.m_numChannels;
    m_isInteger = source.m_isInteger;
    SetName(source.GetName());
    ChooseRange(GetName(), m_isInteger, &m_rangeMin, &m_rangeMax);
    const float v = RoundTripFirstValue(source.m_values[0], m_isInteger, m_rangeMin, m_rangeMax);
    WidenRangeToValue(v, &m_rangeMin, &m_rangeMax);
    m_defaultRangeMin = m_rangeMin;
    m_defaultRangeMax = m_rangeMax;
    m_values = std::make_unique<float[]>(std::max(kMinStorage, nc));
    std::memcpy(m_values.get(), source.m_values.get(), nc * sizeof(float));
    m_numChannels = nc;
}

void PropertyNumber::SetNumChannels(uint32_t count)
{
    auto values = std::make_unique<float[]>(std::max(kMinStorage, count));
    const uint32_t keep = std::min(m_numChannels, count);
    for (uint32_t i = 0; i < keep; ++i)
        values[i] = m_values[i];
    m_values = std::move(values);
    m_numChannels = count;
}

// ---- values ----------------------------------------------------------------------------------------

float PropertyNumber::GetValue(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumChannels()) << "index out of bounds";
    if (index >= m_numChannels)
        return 0.0f;
    return m_values[index];
}

void PropertyNumber::SetChannelValue(uint32_t channel, float value)
{
    ORV_ASSERT_AT(kModule, 540, channel < GetNumChannels()) << "channel out of bounds";
    if (channel >= m_numChannels)
        return;
    m_values[channel] = value;
    if (m_keyframe)
        m_keyframe->SetStaticValue(channel, value);
}

void PropertyNumber::SetChannelValueFromInt(int32_t value, uint32_t channel)
{
    ORV_ASSERT_AT(kModule, 552, channel < GetNumChannels()) << "channel out of bounds";
    if (channel >= m_numChannels)
        return;
    m_values[channel] = static_cast<float>(value);
}

void PropertyNumber::ReadTrack(float time, float* out) const
{
    const uint32_t width = m_keyframe->GetNumChannels();
    if (m_keyframe->IsStatic()) {
        const float* values = m_keyframe->GetStaticValues();
        const uint32_t count = std::min(m_numChannels, width);
        std::copy(values, values + count, out);
        return;
    }
    const float timeBase = static_cast<float>(Document::GetCurrentTimeBase());
    const float* values = m_keyframe->Evaluate(time / timeBase);
    // Keys hold four values: the channels beyond keep what they have. A plain loop: for
    // the few values of a frame a library copy costs more in its call than in copying.
    const uint32_t count = std::min({m_numChannels, width, kMaxKeyedChannels});
    for (uint32_t i = 0; i < count; ++i)
        out[i] = values[i];
}

void PropertyNumber::GetValuesAtTime(float time, float* out)
{
    if (!out || m_numChannels == 0)
        return;
    std::copy(m_values.get(), m_values.get() + m_numChannels, out);
    if (m_keyframe)
        ReadTrack(time, out);
}

void PropertyNumber::Evaluate(float time, bool applyModifiers)
{
    if (m_keyframe && m_numChannels > 0)
        ReadTrack(time, m_values.get());
    if (!applyModifiers || !m_boundMember || m_numChannels == 0)
        return;

    const uint32_t count = std::min(m_numChannels, m_boundChannels);
    const uint32_t numModifiers = m_modifiers.GetNumModifiers();
    // Most properties have no modifier: the values go to the member as they are.
    if (numModifiers == 0) {
        const float* values = m_values.get();
        if (m_isInteger) {
            auto* member = static_cast<int32_t*>(m_boundMember);
            for (uint32_t i = 0; i < count; ++i)
                member[i] = FloatToIntSaturated(values[i]);
        } else {
            auto* member = static_cast<float*>(m_boundMember);
            for (uint32_t i = 0; i < count; ++i)
                member[i] = values[i];
        }
        return;
    }

    UpdateContext context;
    context.m_time = time;
    for (uint32_t i = 0; i < count; ++i) {
        float value = m_values[i];
        if (i < kModifiableChannels) {
            for (uint32_t m = 0; m < numModifiers; ++m) {
                PropertyModifier* modifier = m_modifiers.GetModifier(m);
                if (modifier->ActsOnChannel(i))
                    value = modifier->ModifyValue(context, value);
            }
        }
        if (m_isInteger)
            static_cast<int32_t*>(m_boundMember)[i] = FloatToIntSaturated(value);
        else
            static_cast<float*>(m_boundMember)[i] = value;
    }
}

void PropertyNumber::SetStaticValuesFromCurrent()
{
    if (!m_keyframe)
        return;
    m_keyframe->SetStatic(true);
    for (uint32_t i = 0; i < m_numChannels; ++i)
        m_keyframe->SetStaticValue(i, m_values[i]);
}

// ---- values at a frame --------------------------------------------------------------------------------

void PropertyNumber::SetValuesAtTime(int32_t frame, const float* values, bool createTrack, int32_t interp,
                                     bool createKey)
{
    ORV_ASSERT_AT(kModule, 568, values != 0) << "invalid values";
    if (!values)
        return;
    SetValuesAtFrame(frame, values, createTrack, interp, createKey);
}

void PropertyNumber::SetIntValuesAtTime(int32_t frame, const int32_t* values, bool createTrack, int32_t interp)
{
    ORV_ASSERT_AT(kModule, 640, values != 0) << "invalid values";
    if (!values)
        return;
    std::vector<float> converted(values, values + m_numChannels);
    SetValuesAtFrame(frame, converted.data(), createTrack, interp, true);
}

void PropertyNumber::SetValuesAtFrame(int32_t frame, const float* values, bool createTrack, int32_t interp,
                                      bool createKey)
{
    const int32_t timeBase = Document::GetCurrentTimeBase();
    const uint32_t n = m_numChannels;
    auto setCurrent = [&]() { std::copy(values, values + n, m_values.get()); };

    // The owner decides whether the property may be keyframed and hears of the change.
    PropertyManager* owner = GetOwnerHandler();
    bool animatable = false;
    if (owner) {
        PropertyInfoRequest request(kInfoAnimatable, this);
        owner->GetPropertyInfo(request);
        animatable = request.m_animatable;
    }

    if (!animatable || (!m_keyframe && !createTrack)) {
        setCurrent();
    } else {
        if (!m_keyframe)
            CreateKeyframeTrack();
        Core::Keyframe* track = m_keyframe;
        if (!track) {
            // No channels, no track: nothing to key.
            if (owner)
                owner->OnPropertyChanged(this);
            return;
        }
        // Keys hold up to four values (fewer on narrower tracks); the channels beyond go
        // to the current and static values, which keyed evaluation leaves in place.
        const uint32_t keyed = std::min({n, track->GetNumChannels(), kMaxKeyedChannels});
        auto setBeyondKey = [&]() {
            for (uint32_t i = keyed; i < n; ++i) {
                m_values[i] = values[i];
                track->SetStaticValue(i, values[i]);
            }
        };
        if (Core::KeyframeKey* key = track->FindKeyAtFrame(frame)) {
            std::copy(values, values + keyed, key->m_values);
            setBeyondKey();
            track->SetStatic(false);
        } else if (createKey) {
            Core::KeyframeKey* newKey = track->NewKey();
            newKey->SetFrame(frame, static_cast<double>(timeBase));
            newKey->m_interp = interp;
            std::copy(values, values + keyed, newKey->m_values);
            track->AddKey(newKey, false);
            track->SortKeys();
            track->SetStatic(false);
            setBeyondKey();
        } else {
            setCurrent();
            for (uint32_t i = 0; i < n; ++i)
                track->SetStaticValue(i, values[i]);
            track->SetStatic(true);
        }
    }

    if (owner)
        owner->OnPropertyChanged(this);
}

// ---- text ------------------------------------------------------------------------------------------------

std::string PropertyNumber::GetValueString() const
{
    std::string text;
    char buffer[64];
    for (uint32_t i = 0; i < m_numChannels; ++i) {
        if (i > 0)
            text += ',';
        if (m_isInteger)
            std::snprintf(buffer, sizeof(buffer), "%d", FloatToIntSaturated(m_values[i]));
        else
            std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(m_values[i]));
        text += buffer;
    }
    return text;
}

bool PropertyNumber::ApplyText(const std::string& text, bool allowShrink, bool inDegrees)
{
    bool overflow = false;
    const std::vector<double> values = ParseValues(text, kMaxChannels, &overflow);
    const uint32_t count = static_cast<uint32_t>(values.size());
    bool changed = false;
    if (count > m_numChannels) {
        SetNumChannels(count);
        changed = true;
    }
    for (uint32_t k = 0; k < count; ++k) {
        float value;
        if (inDegrees)
            value = static_cast<float>(values[k] * 0.017453292519943295);
        else
            value = static_cast<float>(values[k]);
        if (std::fabs(value - m_values[k]) > 0.000000001f)
            changed = true;
        m_values[k] = value;
    }
    if (allowShrink && count < m_numChannels)
        SetNumChannels(count);
    return changed;
}

void PropertyNumber::SetValueString(const std::string& text)
{
    ApplyText(text, true, false);
}

bool PropertyNumber::SetValuesFromText(const std::string& text, bool inDegrees)
{
    const bool changed = ApplyText(text, false, inDegrees);
    if (m_isInteger || m_keyframe)
        return true;
    return changed;
}

int32_t PropertyNumber::FormatValue(char* buffer, size_t size, bool inDegrees) const
{
    if (m_numChannels == 0 || !buffer || size == 0)
        return 0;
    std::string text;
    char field[64];
    const uint32_t count = std::min(m_numChannels, 4u);
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        if (m_isInteger) {
            std::snprintf(field, sizeof(field), "%d", FloatToIntSaturated(m_values[i]));
        } else {
            float value = m_values[i];
            if (inDegrees)
                value = static_cast<float>(value * 57.29577951308232);
            std::snprintf(field, sizeof(field), "%.8f", static_cast<double>(value));
        }
        text += field;
    }
    if (text.size() >= size) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int32_t>(text.size());
}

// ---- ranges -------------------------------------------------------------------------------------------------

void PropertyNumber::ExpandRangeToValues()
{
    for (uint32_t i = 0; i < m_numChannels; ++i) {
        const float v = m_values[i];
        if (v > m_rangeMax)
            m_rangeMax = v;
        else if (v < m_rangeMin)
            m_rangeMin = v;
    }
}

// ---- binding into engine objects ------------------------------------------------------------------------------

void PropertyNumber::BindEnvelope(uint32_t channel, Core::Envelope* envelope) const
{
    if (!envelope || channel >= m_numChannels)
        return;
    envelope->SetKeyframe(m_keyframe, m_values[channel], static_cast<int32_t>(channel));

    if (m_artnetLocation == -1) {
        envelope->m_dmxChannel = -1;
    } else {
        const uint32_t location = static_cast<uint32_t>(m_artnetLocation);
        const uint32_t is16Bit = location & 0x80000000u;
        const Document* document = Document::GetCurrent();
        const uint32_t offset = document ? static_cast<uint32_t>(document->GetDmxOffset()) : 0u;
        const uint32_t dmx = (location & 0x7FFFFFFFu) + channel * (is16Bit ? 2u : 1u) + offset;
        envelope->m_dmxChannel = static_cast<int32_t>(dmx | is16Bit);
    }

    if (m_userMinMaxEnabled) {
        envelope->m_dmxMinimum = m_userMin;
        envelope->m_dmxMaximum = m_userMax;
    } else {
        envelope->m_dmxMinimum = 0.0f;
        envelope->m_dmxMaximum = 1.0f;
    }
}

void PropertyNumber::GetGradient(Core::SimpleCurve* curve) const
{
    if (!curve)
        return;
    const uint32_t n = std::min(m_numChannels / 2, Core::SimpleCurve::kMaxPoints);
    for (uint32_t j = 0; j < n; ++j) {
        curve->m_points[j].x = m_values[2 * j];
        curve->m_points[j].y = m_values[2 * j + 1];
    }
    if (n >= 1 && n < Core::SimpleCurve::kMaxPoints) {
        for (uint32_t j = n; j < Core::SimpleCurve::kMaxPoints; ++j) {
            curve->m_points[j].x = 1.0f;
            curve->m_points[j].y = m_values[2 * n - 1];
        }
    }
    curve->m_count = n;
}

// ---- recorded values ----------------------------------------------------------------------------------------------

void PropertyNumber::RecordValue(int32_t time, float value)
{
    if (time < 0)
        return;
    const uint32_t slot = static_cast<uint32_t>(time) / 5u;
    const uint32_t length = (slot + 127u) / 128u * 128u + 128u;
    if (!m_recordedValues)
        m_recordedValues = std::make_unique<std::vector<RecordedValue>>();
    std::vector<RecordedValue>& table = *m_recordedValues;
    if (table.size() < length)
        table.resize(length);
    for (uint32_t i = slot; i < slot + 5u && i < table.size(); ++i) {
        table[i].m_value = value;
        table[i].m_recorded = 0;
    }
    table[slot].m_recorded = 1;
}

float PropertyNumber::GetRecordedValue(int32_t time) const
{
    if (!m_recordedValues || time < 0)
        return 0.0f;
    const std::vector<RecordedValue>& table = *m_recordedValues;
    const int64_t slot = time / 5;
    const int64_t size = static_cast<int64_t>(table.size());
    if (slot >= size)
        return 0.0f;
    for (int64_t i = 0; i < 5; ++i) {
        if (slot + i < size && table[slot + i].m_recorded)
            return table[slot + i].m_value;
        if (slot - i >= 0 && table[slot - i].m_recorded)
            return table[slot - i].m_value;
    }
    return 0.0f;
}

} // namespace Orvane::FXBase

#pragma once
// A modifier that changes the time seen by the nodes it drives: connected to a
// "Current Time" envelope, it replaces the incoming time t by t x "Speed" + "Time Offset"
// (mode 0, speed) or by "Time" + "Time Offset" (mode 1, absolute time), while its stretch
// gate is open and "Time Stretch Enabled" is above 0.5; otherwise the time passes
// unchanged.

#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class TimeStretchNode : public BaseModifierNode {
public:
    // Time modification modes.
    static constexpr int32_t kModeSpeed = 0;
    static constexpr int32_t kModeAbsoluteTime = 1;

    TimeStretchNode();
    ~TimeStretchNode() override;

    // "Blend Amount", then "Time", "Speed", "Time Offset", "Time Stretch Enabled" and
    // "Previous Time Offset".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The stretch described above, on the envelope's value.
    void ApplyModifier(RenderContext& context, BaseNode* owner, Envelope* envelope, float time,
                       int32_t extra) override;

    Envelope& GetTimeEnvelope() { return m_time; }
    Envelope& GetSpeedEnvelope() { return m_speed; }
    Envelope& GetTimeOffsetEnvelope() { return m_timeOffset; }
    Envelope& GetEnabledEnvelope() { return m_timeStretchEnabled; }
    Envelope& GetPreviousTimeOffsetEnvelope() { return m_previousTimeOffset; }

    int32_t m_timeModificationMode = kModeSpeed;
    int32_t m_affectsLWSOnly = 0;
    // Open while the program lets time be stretched.
    int32_t m_stretchGate = 1;

protected:
    Envelope m_time{"Time", 0.0f};
    Envelope m_speed{"Speed", 1.0f};
    Envelope m_timeOffset{"Time Offset", 0.0f};
    Envelope m_timeStretchEnabled{"Time Stretch Enabled", 1.0f};
    Envelope m_previousTimeOffset{"Previous Time Offset", 0.0f};
};

} // namespace Orvane::Scenegraph

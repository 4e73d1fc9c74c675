#pragma once
// A straightforward evaluator of keyframe tracks, kept beside the track's own evaluation:
// it reads the track only through its public interface, walks the key list, solves the
// Bezier time once per channel and keeps no state of its own between calls except the
// output values (which some paths leave as they were). The random-track test and the
// evaluation benchmark compare the track's faster evaluation with it bit for bit.

#include "Core/Math/Keyframe.h"
#include "Core/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace Orvane::Core::Reference {

class KeyframeEvaluator {
public:
    // Output values as the track's are after Create: zero.
    KeyframeEvaluator() { Reset(); }
    void Reset()
    {
        std::fill(std::begin(m_values), std::end(m_values), 0.0f);
        std::fill(std::begin(m_offsets), std::end(m_offsets), 0.0f);
    }

    const float* Evaluate(const Keyframe& track, float time)
    {
        m_track = &track;
        m_count = 0;
        while (track.GetKey(m_count))
            ++m_count;
        if (track.IsRotation())
            EvaluateRotation(time);
        else
            EvaluateScalar(time);
        return m_values;
    }
    const float* GetValues() const { return m_values; }

private:
    static constexpr float kPi = 3.14159265f;
    static constexpr float kTwoPi = 6.28318531f;

    const KeyframeKey* Key(uint32_t i) const { return m_track->GetKey(i); }

    static float BezierPower(float p0, float p1, float p2, float p3, float u)
    {
        const float c1 = 3.0f * (p1 - p0);
        const float c2 = 3.0f * (p2 - p1) - c1;
        const float c3 = p3 - p0 - c1 - c2;
        return p0 + c1 * u + c2 * u * u + c3 * u * u * u;
    }

    static float SolveBezierTime(float t0, float t1, float t2, float t3, float time)
    {
        float lo = 0.0f;
        float hi = 1.0f;
        float u = lo + (hi - lo) / 2.0f;
        int halvings = 0;
        float x = BezierPower(t0, t1, t2, t3, u);
        while (std::fabs(time - x) > 2e-4f) {
            if (std::fabs(lo - hi) <= 5e-4f || halvings >= 5000)
                break;
            if (x > time)
                hi = u;
            else
                lo = u;
            u = lo + (hi - lo) / 2.0f;
            ++halvings;
            x = BezierPower(t0, t1, t2, t3, u);
        }
        return u;
    }

    static Quaternion AxisAngle(const float* axis, float angle)
    {
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (length == 0.0f)
            return Quaternion();
        const float s = std::sin(angle * 0.5f) / length;
        return Quaternion(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle * 0.5f));
    }

    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
    {
        Quaternion out;
        Quaternion::Slerp(out, a, b, t);
        return out;
    }

    static float Ease(float s, float a, float b) { return Keyframe::Ease(s, a, b); }

    float OutTangent(const KeyframeKey* a, const KeyframeKey* b, uint32_t i) const
    {
        const KeyframeKey* p = a->GetPrev();
        const float dv = b->m_values[i] - a->m_values[i];
        const float tA = a->GetFTime();
        const float tB = b->GetFTime();
        switch (a->m_interp) {
        case kInterpTCB: {
            const float base = dv * (1.0f - a->m_continuity) * (1.0f - a->m_tension) * (1.0f - a->m_bias);
            if (!p)
                return base;
            const float r = (tB - tA) / (tB - p->GetFTime());
            return (base + (a->m_values[i] - p->m_values[i]) * (1.0f + a->m_continuity) * (1.0f - a->m_tension) *
                               (1.0f + a->m_bias)) *
                   r;
        }
        case kInterpHermite:
        case kInterpHermite2:
            if (!p)
                return a->m_outControl[0];
            return a->m_outControl[0] * ((tB - tA) / (tB - p->GetFTime()));
        case kInterpLinear:
        case kInterpAutoSmooth:
            if (!p)
                return dv;
            return (a->m_values[i] - p->m_values[i] + dv) * ((tB - tA) / (tB - p->GetFTime()));
        case kInterpBezier2D:
            if (std::fabs(a->m_outHandleTime) > 1e-5f)
                return (tB - tA) * a->m_outHandleValue / a->m_outHandleTime;
            return (tB - tA) * a->m_outHandleValue * 100000.0f;
        default:
            return 0.0f;
        }
    }

    float InTangent(const KeyframeKey* a, const KeyframeKey* b, uint32_t i) const
    {
        const KeyframeKey* n = b->GetNext();
        const float dv = b->m_values[i] - a->m_values[i];
        const float tA = a->GetFTime();
        const float tB = b->GetFTime();
        switch (b->m_interp) {
        case kInterpTCB: {
            const float base = dv * (1.0f - b->m_continuity) * (1.0f - b->m_tension) * (1.0f + b->m_bias);
            if (!n)
                return base;
            const float r = (tB - tA) / (n->GetFTime() - tA);
            return (base + (n->m_values[i] - b->m_values[i]) * (1.0f + b->m_continuity) * (1.0f - b->m_tension) *
                               (1.0f - b->m_bias)) *
                   r;
        }
        case kInterpHermite:
        case kInterpHermite2:
            if (!n)
                return b->m_inControl[0];
            return b->m_inControl[0] * ((tB - tA) / (n->GetFTime() - tA));
        case kInterpLinear:
        case kInterpAutoSmooth:
            if (!n)
                return dv;
            return (n->m_values[i] - b->m_values[i] + dv) * ((tB - tA) / (n->GetFTime() - tA));
        case kInterpBezier2D:
            if (std::fabs(b->m_inHandleTime) > 1e-5f)
                return (tB - tA) * b->m_inHandleValue / b->m_inHandleTime;
            return (tB - tA) * b->m_inHandleValue * 100000.0f;
        default:
            return 0.0f;
        }
    }

    float Bezier2DValue(const KeyframeKey* a, const KeyframeKey* b, float time, uint32_t i) const
    {
        const float tA = a->GetFTime();
        const float tB = b->GetFTime();
        const bool bezierStart = a->m_interp == kInterpBezier2D;
        const float t1 = bezierStart ? tA + a->m_outHandleTime : tA + (tB - tA) / 3.0f;
        const float t2 = tB + b->m_inHandleTime;
        const float u = SolveBezierTime(tA, t1, t2, tB, time);
        const float v0 = a->m_values[i];
        const float v1 = bezierStart ? v0 + a->m_outHandleValue : v0 + a->m_inHandleValue / 3.0f;
        const float v3 = b->m_values[i];
        const float v2 = v3 + b->m_inHandleValue;
        return BezierPower(v0, v1, v2, v3, u);
    }

    float AutoSmoothValue(const KeyframeKey* a, const KeyframeKey* b, float s, uint32_t i) const
    {
        const float dv = b->m_values[i] - a->m_values[i];
        float dx = (b->GetFTime() - a->GetFTime()) * 0.03f;
        float dy = dv;
        float length = std::sqrt(dx * dx + dy * dy);
        if (length != 0.0f) {
            dx /= length;
            dy /= length;
        }
        float e = 0.33f;
        if (const KeyframeKey* p = a->GetPrev()) {
            float px = (a->GetFTime() - p->GetFTime()) * 0.03f;
            float py = a->m_values[i] - p->m_values[i];
            length = std::sqrt(px * px + py * py);
            if (length != 0.0f) {
                px /= length;
                py /= length;
            }
            const float q = std::max(px * dx + py * dy, 0.0f);
            e = 0.33f - (1.0f - q) * 0.33f;
        }
        float g = 0.66f;
        if (const KeyframeKey* n = b->GetNext()) {
            float nx = (n->GetFTime() - b->GetFTime()) * 0.03f;
            float ny = n->m_values[i] - b->m_values[i];
            length = std::sqrt(nx * nx + ny * ny);
            if (length != 0.0f) {
                nx /= length;
                ny /= length;
            }
            const float q = std::max(nx * dx + ny * dy, 0.0f);
            g = (1.0f - q) * 0.33f + 0.66f;
        }
        const float r = 1.0f - s;
        return (3.0f * s * r * r * e + 3.0f * s * s * r * g + s * s * s) * dv + a->m_values[i] + m_offsets[i];
    }

    void SetFromKey(const KeyframeKey* key, uint32_t count, bool addOffsets)
    {
        for (uint32_t i = 0; i < count; ++i)
            m_values[i] = key->m_values[i] + (addOffsets ? m_offsets[i] : 0.0f);
    }

    // The start key of the segment holding the time: a start position by the track's
    // search mode, then forward along the list.
    const KeyframeKey* FindKey(float time) const
    {
        const uint32_t count = m_count;
        if (!m_track->GetFirstKey() || count == 0)
            return nullptr;
        int32_t mode = count <= 3 ? kSearchLinear : m_track->GetSearchMode();
        float step = 0.0f;
        if (mode == kSearchDirect) {
            step = (Key(count - 1)->GetFTime() - Key(0)->GetFTime()) / static_cast<float>(count - 1);
            if (step == 0.0f)
                mode = kSearchBinary;
        }
        const KeyframeKey* keyA = nullptr;
        switch (mode) {
        case kSearchLinear:
            keyA = Key(0);
            break;
        case kSearchBinary: {
            uint32_t lo = 0;
            uint32_t hi = count - 1;
            do {
                keyA = Key(lo);
                const uint32_t mid = (lo + hi) / 2;
                if (Key(mid)->GetFTime() > time)
                    hi = mid;
                else
                    lo = mid;
            } while (hi - lo >= 3);
            break;
        }
        case kSearchDirect: {
            const float x = (time - Key(0)->GetFTime()) / step;
            uint32_t k = 0;
            if (x >= static_cast<float>(count))
                k = count - 1;
            else if (x >= 1.0f)
                k = static_cast<uint32_t>(x) - 1;
            keyA = Key(k);
            break;
        }
        default:
            return nullptr;
        }
        while (keyA->GetNext() && keyA->GetNext()->GetNext() && time > keyA->GetNext()->GetFTime())
            keyA = keyA->GetNext();
        return keyA;
    }

    void EvaluateScalar(float time)
    {
        const Keyframe& track = *m_track;
        const uint32_t n = track.GetNumChannels();
        const uint32_t keyed = n < kMaxNumKeyValues ? n : kMaxNumKeyValues;
        for (uint32_t i = 0; i < n; ++i)
            m_offsets[i] = 0.0f;
        const uint32_t count = m_count;
        if (count == 0) {
            for (uint32_t i = 0; i < n; ++i)
                m_values[i] = 0.0f;
            return;
        }
        for (uint32_t i = keyed; i < n; ++i)
            m_values[i] = track.GetStaticValue(i);
        const KeyframeKey* first = Key(0);
        if (count == 1) {
            SetFromKey(first, keyed, false);
            return;
        }
        const KeyframeKey* last = Key(count - 1);
        const float tF = first->GetFTime();
        const float tL = last->GetFTime();
        const float len = tL - tF;
        float t = time;
        const bool before = t < tF;
        const bool after = t > tL;
        if (before || after) {
            const int32_t behaviour = before ? track.GetPreBehaviour() : track.GetPostBehaviour();
            switch (behaviour) {
            case kBehaviourReset:
                for (uint32_t i = 0; i < keyed; ++i)
                    m_values[i] = 0.0f;
                return;
            case kBehaviourConstant:
                SetFromKey(before ? first : last, keyed, false);
                return;
            case kBehaviourRepeat:
                t = len == 0.0f ? tF : t - std::floor((t - tF) / len) * len;
                break;
            case kBehaviourOscillate:
            case kBehaviourOffsetRepeat: {
                double cycle = 0.0;
                if (len == 0.0f) {
                    t = tF;
                } else {
                    const float w = t - std::floor((t - tF) / len) * len;
                    const double h = w > t ? 0.5 : -0.5;
                    cycle = -std::trunc((static_cast<double>(w) - static_cast<double>(t)) / static_cast<double>(len) + h);
                    if (behaviour == kBehaviourOscillate)
                        t = std::fmod(cycle, 2.0) != 0.0 ? tF + tL - w : w;
                    else
                        t = w;
                }
                if (behaviour == kBehaviourOffsetRepeat) {
                    for (uint32_t i = 0; i < keyed; ++i)
                        m_offsets[i] = (last->m_values[i] - first->m_values[i]) * static_cast<float>(cycle);
                }
                break;
            }
            case kBehaviourLinear:
                if (before) {
                    const KeyframeKey* next = first->GetNext();
                    const float span = next->GetFTime() - tF;
                    for (uint32_t i = 0; i < keyed; ++i) {
                        const float slope = span != 0.0f ? OutTangent(first, next, i) / span : 0.0f;
                        m_values[i] = slope * (t - tF) + first->m_values[i];
                    }
                } else {
                    const KeyframeKey* prev = last->GetPrev();
                    const float span = tL - prev->GetFTime();
                    for (uint32_t i = 0; i < keyed; ++i) {
                        const float slope = span != 0.0f ? InTangent(prev, last, i) / span : 0.0f;
                        m_values[i] = slope * (t - tL) + last->m_values[i];
                    }
                }
                return;
            default:
                break;
            }
        }

        const KeyframeKey* a = FindKey(t);
        const KeyframeKey* b = a ? a->GetNext() : nullptr;
        if (!b)
            return;
        if (t == a->GetFTime()) {
            SetFromKey(a, keyed, true);
            return;
        }
        if (t == b->GetFTime()) {
            SetFromKey(b, keyed, true);
            return;
        }
        float s = (t - a->GetFTime()) / (b->GetFTime() - a->GetFTime());
        s = Ease(s, a->m_easeOut, b->m_easeIn);
        switch (b->m_interp) {
        case kInterpTCB:
        case kInterpHermite:
        case kInterpHermite2: {
            const float s2 = s * s;
            const float s3 = s2 * s;
            const float h01 = 3.0f * s2 - 2.0f * s3;
            const float h00 = 1.0f - h01;
            const float h10 = s3 - 2.0f * s2 + s;
            const float h11 = s3 - s2;
            for (uint32_t i = 0; i < keyed; ++i)
                m_values[i] = h00 * a->m_values[i] + h01 * b->m_values[i] + h10 * OutTangent(a, b, i) +
                              h11 * InTangent(a, b, i) + m_offsets[i];
            break;
        }
        case kInterpLinear:
            for (uint32_t i = 0; i < keyed; ++i)
                m_values[i] = a->m_values[i] + (b->m_values[i] - a->m_values[i]) * s + m_offsets[i];
            break;
        case kInterpStepped:
            for (uint32_t i = 0; i < keyed; ++i)
                m_values[i] = a->m_values[i] + m_offsets[i];
            break;
        case kInterpBezier2D:
            for (uint32_t i = 0; i < keyed; ++i)
                m_values[i] = Bezier2DValue(a, b, t, i) + m_offsets[i];
            break;
        case kInterpLateEase: {
            float u = 0.0f;
            if (s > 0.8f && s < 0.90000004f) {
                const float m = (s - 0.8f) / 0.1f;
                u = 0.5f * m * m * m * m;
            } else if (s >= 0.90000004f) {
                const float m = 1.0f - (s - 0.90000004f) / 0.1f;
                u = 0.5f + 0.5f * (1.0f - m * m * m * m);
            }
            for (uint32_t i = 0; i < keyed; ++i)
                m_values[i] = a->m_values[i] + (b->m_values[i] - a->m_values[i]) * u + m_offsets[i];
            break;
        }
        case kInterpAutoSmooth:
            for (uint32_t i = 0; i < keyed; ++i)
                m_values[i] = AutoSmoothValue(a, b, s, i);
            break;
        default:
            for (uint32_t i = 0; i < keyed; ++i)
                m_values[i] = m_offsets[i];
            break;
        }
    }

    void SetOutput(const Quaternion& q)
    {
        m_values[0] = q.x;
        m_values[1] = q.y;
        m_values[2] = q.z;
        m_values[3] = q.w;
    }

    void EvaluateRotation(float time)
    {
        const Keyframe& track = *m_track;
        const uint32_t count = m_count;
        if (count == 0)
            return;
        if (count == 1) {
            SetOutput(Key(0)->m_orientation);
            return;
        }
        const float tF = Key(0)->GetFTime();
        const float tL = Key(count - 1)->GetFTime();
        float c = time;
        if (time < tF && track.GetPreBehaviour() == kBehaviourRepeat)
            c = tL == tF ? tF : std::fmod(time - tF, tL - tF) + tL;
        else if (time >= tL && track.GetPostBehaviour() == kBehaviourRepeat)
            c = tL == tF ? tF : time - std::floor((time - tF) / (tL - tF)) * (tL - tF);
        if (c <= tF) {
            SetOutput(Key(0)->m_orientation);
            return;
        }
        if (c >= tL) {
            SetOutput(Key(count - 1)->m_orientation);
            return;
        }
        uint32_t i = 1;
        while (i < count - 1 && !(Key(i)->GetFTime() > c))
            ++i;
        const KeyframeKey* e = Key(i - 1);
        const KeyframeKey* k = Key(i);
        const float s = Ease((c - e->GetFTime()) / (k->GetFTime() - e->GetFTime()), e->m_easeOut, k->m_easeIn);
        if (Key(0)->m_interp == kInterpLinear) {
            SetOutput(Slerp(e->m_orientation, k->m_orientation, s));
            return;
        }
        const int32_t rev = k->m_revolutions;
        const float u = static_cast<float>(rev) * kTwoPi + k->m_values[3];
        auto rotate = [e, k](float x) { return e->m_orientation * AxisAngle(k->m_values, x); };
        const Quaternion outE(e->m_outControl[0], e->m_outControl[1], e->m_outControl[2], e->m_outControl[3]);
        const Quaternion inK(k->m_inControl[0], k->m_inControl[1], k->m_inControl[2], k->m_inControl[3]);
        if (rev == 0 || u <= 0.0f) {
            const Quaternion base = rotate(u * s);
            const Quaternion ctrl = Slerp(outE, inK, s);
            SetOutput(Slerp(base, ctrl, 2.0f * s * (1.0f - s)));
            return;
        }
        const float a = kPi / u;
        const float cb = 1.0f - a;
        if (s < a) {
            const Quaternion half = rotate(kPi);
            const float s1 = s / a;
            const Quaternion base = Slerp(e->m_orientation, half, s1);
            const Quaternion ctrl = Slerp(outE, half, s1);
            SetOutput(Slerp(base, ctrl, 2.0f * s1 * (1.0f - s1)));
        } else if (s <= cb) {
            const float x = cb > a ? kPi + (s - a) / (cb - a) * (u - 2.0f * kPi) : kPi;
            SetOutput(rotate(x));
        } else {
            Quaternion end = rotate(cb * u);
            if (rev % 2 != 0)
                end = Quaternion(-end.x, -end.y, -end.z, -end.w);
            const float s1 = (s - cb) / a;
            const Quaternion base = Slerp(end, k->m_orientation, s1);
            const Quaternion ctrl = Slerp(end, inK, s1);
            SetOutput(Slerp(base, ctrl, 2.0f * s1 * (1.0f - s1)));
        }
    }

    const Keyframe* m_track = nullptr;
    uint32_t m_count = 0;
    float m_values[kMaxNumKeyframeChannels];
    float m_offsets[kMaxNumKeyframeChannels];
};

} // namespace Orvane::Core::Reference

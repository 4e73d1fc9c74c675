#include "Core/Math/SplineOptimiser.h"

#include "Core/System/Log.h"

namespace Orvane::Core {

namespace {

constexpr const char* kModule = "Math\\SplineOptimiser";

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Splits the working keys: the first is kept, then keys alternate removed, kept, ...,
// and the last is always kept.
void SplitAlternate(const SplineOptimiser::KeyList& keys, SplineOptimiser::KeyList& kept,
                    SplineOptimiser::KeyList& removed)
{
    const uint32_t n = keys.GetCount();
    for (uint32_t i = 0; i < n; ++i) {
        if (i % 2 == 1 && i != n - 1)
            removed.PushBack(*keys.At(i));
        else
            kept.PushBack(*keys.At(i));
    }
}

// Puts back every removed key whose absence moves the kept spline more than the
// tolerance away from the reference spline; the walk restarts after each insertion.
void Repair(const SplineOptimiser::KeyList& reference, SplineOptimiser::KeyList& kept,
            SplineOptimiser::KeyList& removed, float tolerance)
{
    const float limit = tolerance * tolerance;
    bool inserted = true;
    while (inserted && removed.GetCount() != 0) {
        inserted = false;
        for (uint32_t r = 0; r < removed.GetCount(); ++r) {
            const SplineOptimiser::Key key = *removed.At(r);
            const Vector3 wanted = SplineOptimiser::Evaluate(reference, key.m_time);
            const Vector3 actual = SplineOptimiser::Evaluate(kept, key.m_time);
            if (DistanceSquared(wanted, actual) > limit) {
                SplineOptimiser::InsertKey(kept, key, SplineOptimiser::FindKey(kept, key.m_time) + 1);
                SplineOptimiser::RemoveKey(removed, r);
                inserted = true;
                break;
            }
        }
    }
}

} // namespace

void SplineOptimiser::Optimise(int32_t iterations, float tolerance)
{
    // The reference is this call's copy of the working keys (a second call measures
    // against the keys it starts from, not against an earlier call's copy as well).
    m_referenceKeys.Clear();
    for (uint32_t i = 0; i < m_keys.GetCount(); ++i)
        m_referenceKeys.PushBack(*m_keys.At(i));

    for (int32_t iteration = 0; iteration < iterations; ++iteration) {
        if (m_keys.GetCount() < 5)
            break;
        KeyList kept;
        KeyList removed;
        SplitAlternate(m_keys, kept, removed);
        Repair(m_referenceKeys, kept, removed, tolerance);
        if (kept.GetCount() == m_keys.GetCount())
            break;

        m_keys.Clear();
        const Key* newKeys = kept.GetBuffer();
        for (uint32_t k = 0; k < kept.GetCount(); ++k) {
            if (k > 0) {
                ORV_ASSERT(kModule, newKeys[k].m_time > newKeys[k-1].m_time);
            }
            m_keys.PushBack(newKeys[k]);
        }
    }
}

Vector3 SplineOptimiser::Evaluate(const KeyList& keys, float time)
{
    const uint32_t n = keys.GetCount();
    if (n == 0)
        return Vector3();
    if (time <= keys.At(0)->m_time)
        return keys.At(0)->m_position;
    if (time >= keys.At(n - 1)->m_time)
        return keys.At(n - 1)->m_position;
    const uint32_t k = FindKey(keys, time);
    if (k >= n - 1)
        return keys.At(n - 1)->m_position;
    if (k > 0 && k + 1 < n - 1)
        return CatmullRom(*keys.At(k - 1), *keys.At(k), *keys.At(k + 1), *keys.At(k + 2), time);
    return Lerp(*keys.At(k), *keys.At(k + 1), time);
}

uint32_t SplineOptimiser::FindKey(const KeyList& keys, float time)
{
    const uint32_t n = keys.GetCount();
    // A time that is not a number compares neither below, equal to nor above any key.
    if (n == 0 || time != time)
        return 0;
    if (time > keys.At(n - 1)->m_time)
        return n - 1;
    if (time < keys.At(0)->m_time)
        return 0;

    uint32_t lo = 0;
    uint32_t hi = n - 1;
    while (hi - lo > 3) {
        const uint32_t mid = (lo + hi) / 2;
        const float t = keys.At(mid)->m_time;
        if (time == t)
            return mid;
        if (time > t)
            lo = mid;
        else
            hi = mid;
    }
    if (lo != hi) {
        // The time must lie inside the bracket [lo, hi] (k0 = lo, k1 = hi).
        if (time < keys.At(lo)->m_time)
            ORV_LOG_AT(2, kModule, __LINE__, "time >= keys[k0].m_time");
        if (time > keys.At(hi)->m_time)
            ORV_LOG_AT(2, kModule, __LINE__, "time <= keys[k1].m_time");
        for (uint32_t i = lo; i < hi; ++i) {
            if (keys.At(i)->m_time <= time && time < keys.At(i + 1)->m_time)
                return i;
        }
    }
    return hi;
}

Vector3 SplineOptimiser::CatmullRom(const Key& k0, const Key& k1, const Key& k2, const Key& k3, float time)
{
    const float m = (time - k1.m_time) / (k2.m_time - k1.m_time);
    const float m2 = m * m;
    const float m3 = m2 * m;
    const float w0 = m2 - 0.5f * m3 - 0.5f * m;
    const float w1 = 1.5f * m3 - 2.5f * m2 + 1.0f;
    const float w2 = 2.0f * m2 - 1.5f * m3 + 0.5f * m;
    const float w3 = 0.5f * m3 - 0.5f * m2;
    const Vector3& p0 = k0.m_position;
    const Vector3& p1 = k1.m_position;
    const Vector3& p2 = k2.m_position;
    const Vector3& p3 = k3.m_position;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y,
            w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z};
}

Vector3 SplineOptimiser::Lerp(const Key& a, const Key& b, float time)
{
    const float m = (time - a.m_time) / (b.m_time - a.m_time);
    const float k = 1.0f - m;
    const Vector3& p = a.m_position;
    const Vector3& q = b.m_position;
    return {k * p.x + m * q.x, k * p.y + m * q.y, k * p.z + m * q.z};
}

void SplineOptimiser::InsertKey(KeyList& keys, const Key& key, uint32_t index)
{
    const uint32_t n = keys.GetCount();
    if (index > n)
        index = n;
    // The key may live in the list itself: copy it before the list grows.
    const Key inserted = key;
    keys.PushBack(inserted);
    for (uint32_t i = n; i > index; --i)
        *keys.At(i) = *keys.At(i - 1);
    *keys.At(index) = inserted;
}

void SplineOptimiser::RemoveKey(KeyList& keys, uint32_t index)
{
    const uint32_t n = keys.GetCount();
    if (index >= n)
        return;
    for (uint32_t i = index; i + 1 < n; ++i)
        *keys.At(i) = *keys.At(i + 1);
    // The array only grows at its end: shorten it by re-adding the first n - 1 keys in
    // place (no allocation, since the count stays below the capacity).
    keys.Clear();
    for (uint32_t i = 0; i + 1 < n; ++i)
        keys.PushBack(*keys.At(i));
}

} // namespace Orvane::Core

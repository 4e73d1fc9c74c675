#pragma once
// Reduces a densely sampled position track (one key per frame) to the smallest set of
// keys whose interpolating spline stays within a distance tolerance of the sampled
// track. The spline is a uniform Catmull-Rom spline through the key positions,
// parameterised per segment by the key times, with straight first and last segments.
//
// Key lists keep their times strictly increasing.

#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::Core {

class SplineOptimiser {
public:
    struct Key {
        Vector3 m_position;
        float m_time;    // seconds
        uint32_t m_flag; // carried along unchanged
    };
    using KeyList = DynamicArray<Key>;

    // The working keys: filled by the caller before Optimise, read afterwards.
    KeyList& GetKeys() { return m_keys; }
    const KeyList& GetKeys() const { return m_keys; }

    // At most `iterations` rounds, each removing every other key (the first and last
    // always stay) and putting back each removed key where the spline would move more
    // than `tolerance` from the original track. Stops early below 5 keys or when a
    // round removes nothing. Errors are always measured against the keys as they were
    // when Optimise started.
    void Optimise(int32_t iterations, float tolerance);

    // Position on the list's spline at time t, clamped to the first and last keys
    // outside their times. An empty list gives the origin.
    static Vector3 Evaluate(const KeyList& keys, float time);

    // Index k of the segment holding the time (time(k) <= time < time(k + 1)); 0
    // before the first key and for a time that is not a number, n - 1 after the last.
    static uint32_t FindKey(const KeyList& keys, float time);

    // Position between k1 and k2 on the uniform Catmull-Rom basis (the times of k0
    // and k3 are not used).
    static Vector3 CatmullRom(const Key& k0, const Key& k1, const Key& k2, const Key& k3, float time);

    // Straight-line position between two keys by time.
    static Vector3 Lerp(const Key& a, const Key& b, float time);

    // Inserts at the index (at most the count), moving later keys up by one.
    static void InsertKey(KeyList& keys, const Key& key, uint32_t index);

    // Removes the key at the index, moving later keys down; an index at or beyond the
    // count removes nothing.
    static void RemoveKey(KeyList& keys, uint32_t index);

private:
    KeyList m_keys;
    KeyList m_referenceKeys;
};

} // namespace Orvane::Core

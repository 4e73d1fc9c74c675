#include "Core/Math/Keyframe.h"

#include "Core/System/Log.h"
#include "Core/System/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvane::Core {

namespace {

constexpr const char* kKeyModule = "Math\\KeyframeKey";
constexpr const char* kModule = "Math\\Keyframe";

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr double kPiD = 3.14159265358979323846;
constexpr double kTwoPiD = 6.28318530717958647692;

// Interpolation kind of new keys; the system never changes it.
constexpr int32_t kDefaultInterp = kInterpTCB;

// Spacing tolerance of evenly spaced keys (seconds).
constexpr float kEvenSpacingTolerance = 0.001f;

// The late-ease segment switches phase at the float just above 0.9.
constexpr float kLateEaseStart = 0.8f;
constexpr float kLateEaseMiddle = 0.90000004f;

uint32_t LimitKeyChannels(uint32_t numChannels)
{
    // A key holds four values: a wider count would let evaluation read past them.
    ORV_ASSERT(kKeyModule, numChannels <= 4) << "Error - only up to 4 values allowed";
    return numChannels <= kMaxNumKeyValues ? numChannels : kMaxNumKeyValues;
}

Quaternion FromControl(const float* c) { return Quaternion(c[0], c[1], c[2], c[3]); }

void ToControl(float* c, const Quaternion& q)
{
    c[0] = q.x;
    c[1] = q.y;
    c[2] = q.z;
    c[3] = q.w;
}

// Rotation by `angle` about the key's axis (values 0..2, any length). A zero axis has no
// direction to turn about: the rotation is the identity.
Quaternion AxisAngle(const float* axis, float angle)
{
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length == 0.0f)
        return Quaternion();
    const float s = std::sin(angle * 0.5f) / length;
    return Quaternion(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle * 0.5f));
}

// Exponential of a pure quaternion (x, y, z, 0).
Quaternion Exp(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    Quaternion q(x, y, z, std::cos(length));
    if (length > 1.1920929e-5f) {
        const float k = std::sin(length) / length;
        q.x *= k;
        q.y *= k;
        q.z *= k;
    }
    return q;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion out;
    Quaternion::Slerp(out, a, b, t);
    return out;
}

// Cubic Bezier in power form.
float BezierPower(float p0, float p1, float p2, float p3, float u)
{
    const float c1 = 3.0f * (p1 - p0);
    const float c2 = 3.0f * (p2 - p1) - c1;
    const float c3 = p3 - p0 - c1 - c2;
    return p0 + c1 * u + c2 * u * u + c3 * u * u * u;
}

// Parameter u of the time Bezier at which it reaches `time`, by halving [lo, hi] from
// [0, 1] until the curve is within 2e-4 of the time or the interval is 5e-4 wide or less.
//
// The bounds stay multiples of a power of two in [0, 1], so every step is exact: hi - lo
// is 2^-n and the next midpoint is u - 2^-(n+2) or u + 2^-(n+2). The width reaches 2^-11,
// the first at or below 5e-4, after eleven halvings at most, and the search stops there
// without looking at the curve.
//
// Where the vector unit is there, the halvings are taken four at a time. Every point the next four steps could look at
// (1 + 2 + 4 + 8 of them) is evaluated at once, four to a vector, and the comparisons of
// all of them are read as two bit masks; the path through the four steps is then followed
// in the masks. Each point is a sum of powers of two no finer than 2^-12, so it is the
// same float whichever way the steps add up to it, and each lane computes the curve with
// the same operations in the same order as one point alone would: the answer is the one
// the halvings one by one give. Where the track has many curves (one after another, each
// taking its own path) this replaces eleven hard-to-predict branches, each waiting on the
// curve value before it, by three short chains.
#if defined(__SSE2__)
namespace BezierSolve {

constexpr uint32_t kSteps = 11;
constexpr uint32_t kStepsPerGroup = 4;
constexpr uint32_t kGroups = (kSteps + kStepsPerGroup - 1) / kStepsPerGroup;
// The points a group evaluates and the points its last moves reach.
constexpr uint32_t kTargets = (1u << (kStepsPerGroup + 1)) - 1;

// Offsets from the group's first point u of the points of its steps, as a heap: point i
// moves down to 2i + 1 and up to 2i + 2 by the quarter of its step; the quarter of the
// group's first step is 1 here and scaled per group.
struct Offsets {
    float m_unit[kTargets];
    constexpr Offsets()
        : m_unit()
    {
        m_unit[0] = 0.0f;
        for (uint32_t i = 0; 2 * i + 2 < kTargets; ++i) {
            uint32_t level = 0;
            for (uint32_t j = i + 1; j > 1; j >>= 1)
                ++level;
            float quarter = 1.0f;
            for (uint32_t l = 0; l < level; ++l)
                quarter *= 0.5f;
            m_unit[2 * i + 1] = m_unit[i] - quarter;
            m_unit[2 * i + 2] = m_unit[i] + quarter;
        }
    }
};
constexpr Offsets kOffsets;

// The offsets of every group, scaled by the quarter of its first step (0.25 x 2^-4g).
struct GroupOffsets {
    alignas(16) float m_offset[kGroups][kTargets + 1];
    constexpr GroupOffsets()
        : m_offset()
    {
        float quarter = 0.25f;
        for (uint32_t g = 0; g < kGroups; ++g) {
            for (uint32_t i = 0; i < kTargets; ++i)
                m_offset[g][i] = kOffsets.m_unit[i] * quarter;
            m_offset[g][kTargets] = 0.0f;
            for (uint32_t s = 0; s < kStepsPerGroup; ++s)
                quarter *= 0.5f;
        }
    }
};
alignas(16) constexpr GroupOffsets kGroupOffsets;

} // namespace BezierSolve

// The curve's start and coefficients and the time sought, in every lane.
struct BezierLanes {
    __m128 m_p0;
    __m128 m_c1;
    __m128 m_c2;
    __m128 m_c3;
    __m128 m_time;
};

// One group of `Steps` halvings from u, with the offsets of its group. Answers true when
// the search ended inside the group; u is then the answer, else the group's last move.
template <uint32_t Steps>
inline bool SolveGroup(const BezierLanes& lanes, const float* offsets, float& u)
{
    constexpr uint32_t kVectors = ((1u << Steps) - 1 + 3) / 4;
    const __m128 tolerance = _mm_set1_ps(2e-4f);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 uv = _mm_set1_ps(u);
    uint32_t move = 0;
    uint32_t down = 0;
    for (uint32_t v = 0; v < kVectors; ++v) {
        const __m128 p = _mm_add_ps(uv, _mm_load_ps(offsets + v * 4));
        // p0 + c1 u + c2 u u + c3 u u u, left to right as BezierPower computes it.
        const __m128 a = _mm_add_ps(lanes.m_p0, _mm_mul_ps(lanes.m_c1, p));
        const __m128 b = _mm_mul_ps(_mm_mul_ps(lanes.m_c2, p), p);
        const __m128 c = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(lanes.m_c3, p), p), p);
        const __m128 x = _mm_add_ps(_mm_add_ps(a, b), c);
        const __m128 far = _mm_cmpgt_ps(_mm_and_ps(_mm_sub_ps(lanes.m_time, x), magnitude), tolerance);
        move |= static_cast<uint32_t>(_mm_movemask_ps(far)) << (v * 4);
        down |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpgt_ps(x, lanes.m_time))) << (v * 4);
    }
    uint32_t i = 0;
    for (uint32_t s = 0; s < Steps; ++s) {
        // Close enough (or no number): the search ends at this point.
        if (!((move >> i) & 1u)) {
            u = u + offsets[i];
            return true;
        }
        i = 2 * i + 2 - ((down >> i) & 1u);
    }
    u = u + offsets[i];
    return false;
}

float SolveBezierTime(float t0, float t1, float t2, float t3, float time)
{
    using namespace BezierSolve;
    static_assert(kGroups == 3 && kSteps - 2 * kStepsPerGroup == 3, "groups of 4, 4 and 3 halvings");
    // The coefficients of BezierPower.
    const float c1 = 3.0f * (t1 - t0);
    const float c2 = 3.0f * (t2 - t1) - c1;
    const float c3 = t3 - t0 - c1 - c2;
    const BezierLanes lanes{_mm_set1_ps(t0), _mm_set1_ps(c1), _mm_set1_ps(c2), _mm_set1_ps(c3), _mm_set1_ps(time)};
    float u = 0.5f;
    if (SolveGroup<kStepsPerGroup>(lanes, kGroupOffsets.m_offset[0], u))
        return u;
    if (SolveGroup<kStepsPerGroup>(lanes, kGroupOffsets.m_offset[1], u))
        return u;
    SolveGroup<kSteps - 2 * kStepsPerGroup>(lanes, kGroupOffsets.m_offset[2], u);
    return u;
}

#else

float SolveBezierTime(float t0, float t1, float t2, float t3, float time)
{
    float u = 0.5f;
    float quarter = 0.25f; // distance from u to the next midpoint
    for (uint32_t step = 0; step < 11; ++step) {
        const float x = BezierPower(t0, t1, t2, t3, u);
        if (!(std::fabs(time - x) > 2e-4f))
            break;
        u = x > time ? u - quarter : u + quarter;
        quarter *= 0.5f;
    }
    return u;
}

#endif

// Half angle of a key's relative rotation for the control quaternions, in double
// precision: a quarter turn for multi-turn keys, else angle / 2 folded below pi / 2.
double HalfAngle(const KeyframeKey* key)
{
    if (key->m_revolutions != 0)
        return kPiD / 2.0;
    double half = static_cast<double>(key->m_values[3]) / 2.0;
    if (half >= kPiD / 2.0)
        half -= kPiD;
    return half;
}

} // namespace

// ---------------------------------------------------------------------------------------
// KeyframeKey
// ---------------------------------------------------------------------------------------

KeyframeKey::KeyframeKey(uint32_t numChannels)
{
    for (float& v : m_values)
        v = 0.0f;
    SetDefaults(numChannels);
}

void KeyframeKey::SetDefaults(uint32_t numChannels)
{
    m_numChannels = LimitKeyChannels(numChannels);
    m_tension = 0.0f;
    m_continuity = 0.0f;
    m_bias = 0.0f;
    m_interp = kDefaultInterp;
    for (int i = 0; i < 4; ++i) {
        m_inControl[i] = 0.0f;
        m_outControl[i] = 0.0f;
    }
    m_inHandleValue = 0.0f;
    m_outHandleValue = 0.0f;
    m_inHandleTime = -1.0f;
    m_outHandleTime = 1.0f;
    m_revolutions = 0;
    m_orientation = Quaternion();
    m_easeIn = 0.0f;
    m_easeOut = 0.0f;
    m_reserved = 0.2f;
    m_next = nullptr;
    m_prev = nullptr;
    m_frame = 0;
    m_time = 0.0f;
    m_reservedWord = 0;
}

bool KeyframeKey::Init(uint32_t numChannels)
{
    SetDefaults(numChannels);
    return true;
}

void KeyframeKey::Clear()
{
    for (float& v : m_values)
        v = 0.0f;
    m_numChannels = 0;
    m_next = nullptr;
    m_prev = nullptr;
    m_frame = 0;
    m_time = 0.0f;
    m_reservedWord = 0;
}

KeyframeKey* KeyframeKey::Clone() const
{
    KeyframeKey* key = new KeyframeKey(m_numChannels);
    std::memcpy(key->m_values, m_values, sizeof(m_values));
    key->m_tension = m_tension;
    key->m_continuity = m_continuity;
    key->m_bias = m_bias;
    key->m_interp = m_interp;
    std::memcpy(key->m_inControl, m_inControl, sizeof(m_inControl));
    std::memcpy(key->m_outControl, m_outControl, sizeof(m_outControl));
    key->m_inHandleValue = m_inHandleValue;
    key->m_outHandleValue = m_outHandleValue;
    key->m_inHandleTime = m_inHandleTime;
    key->m_outHandleTime = m_outHandleTime;
    key->m_revolutions = m_revolutions;
    key->m_orientation = m_orientation;
    key->m_easeIn = m_easeIn;
    key->m_easeOut = m_easeOut;
    key->m_reserved = m_reserved;
    key->m_frame = m_frame;
    key->m_time = m_time;
    key->m_reservedWord = m_reservedWord;
    return key;
}

void KeyframeKey::SetNext(KeyframeKey* key)
{
    if (m_next)
        m_next->m_prev = nullptr;
    m_next = key;
    if (key)
        key->m_prev = this;
}

void KeyframeKey::SetPrev(KeyframeKey* key)
{
    if (m_prev)
        m_prev->m_next = nullptr;
    m_prev = key;
    if (key)
        key->m_next = this;
}

void KeyframeKey::SetFrame(int32_t frame, double rate)
{
    m_frame = frame;
    m_time = static_cast<float>(static_cast<double>(frame) / rate);
}

void KeyframeKey::SetFrameAndTime(int32_t frame, float seconds)
{
    m_frame = frame;
    m_time = seconds;
}

void KeyframeKey::SetTime(float seconds)
{
    m_time = seconds;
    m_frame = static_cast<int32_t>(seconds);
}

// ---------------------------------------------------------------------------------------
// Keyframe: construction and channels
// ---------------------------------------------------------------------------------------

Keyframe::Keyframe()
    : m_numKeys(0)
    , m_numChannels(0)
    , m_rotation(false)
    , m_static(false)
    , m_indexCoversList(true)
    , m_searchMode(kSearchBinary)
    , m_preBehaviour(kBehaviourConstant)
    , m_postBehaviour(kBehaviourConstant)
    , m_values(m_inlineValues)
    , m_offsets(m_inlineOffsets)
    , m_inlineTimes()
    , m_inlineIndex()
    , m_firstKey(nullptr)
    , m_staticValues(m_inlineStatic)
    , m_capacity(kInlineChannels)
{
    for (uint32_t i = 0; i < kInlineChannels; ++i) {
        m_inlineValues[i] = 0.0f;
        m_inlineOffsets[i] = 0.0f;
        m_inlineStatic[i] = 0.0f;
    }
}

Keyframe::~Keyframe()
{
    KeyframeKey* key = m_firstKey;
    while (key) {
        KeyframeKey* next = key->m_next;
        delete key;
        key = next;
    }
    m_firstKey = nullptr;
    if (m_values != m_inlineValues) {
        delete[] m_values;
        delete[] m_offsets;
        delete[] m_staticValues;
    }
}

void Keyframe::ResizeChannels(uint32_t count)
{
    const uint32_t capacity = count > kInlineChannels ? count : kInlineChannels;
    if (capacity == m_capacity)
        return;
    float* values = capacity > kInlineChannels ? new float[capacity]() : m_inlineValues;
    float* offsets = capacity > kInlineChannels ? new float[capacity]() : m_inlineOffsets;
    float* staticValues = capacity > kInlineChannels ? new float[capacity]() : m_inlineStatic;
    // Static values survive a change of width as far as both widths reach.
    const uint32_t keep = capacity < m_capacity ? capacity : m_capacity;
    if (staticValues != m_staticValues) {
        for (uint32_t i = 0; i < keep; ++i)
            staticValues[i] = m_staticValues[i];
        for (uint32_t i = keep; i < capacity; ++i)
            staticValues[i] = 0.0f;
    }
    if (m_values != m_inlineValues) {
        delete[] m_values;
        delete[] m_offsets;
        delete[] m_staticValues;
    }
    m_values = values;
    m_offsets = offsets;
    m_staticValues = staticValues;
    m_capacity = capacity;
}

bool Keyframe::Create(uint32_t numChannels, bool rotation)
{
    ORV_ASSERT(kModule, numChannels > 0) << "can't create keyframe with 0 channels";
    ORV_ASSERT(kModule, numChannels <= kMaxNumKeyframeChannels) << "cant create keyframe with more than max channels";
    if (numChannels > kMaxNumKeyframeChannels)
        numChannels = kMaxNumKeyframeChannels;

    ResizeChannels(numChannels);
    m_rotation = rotation;
    m_numChannels = numChannels;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        m_values[i] = 0.0f;
        m_offsets[i] = 0.0f;
    }
    return true;
}

void Keyframe::SetStaticValue(uint32_t channel, float value)
{
    if (channel < m_numChannels)
        m_staticValues[channel] = value;
}

float Keyframe::GetStaticValue(uint32_t channel) const
{
    return channel < m_numChannels ? m_staticValues[channel] : 0.0f;
}

const float* Keyframe::GetStaticValues()
{
    for (uint32_t i = 0; i < m_numChannels; ++i)
        m_values[i] = m_staticValues[i];
    return m_values;
}

// ---------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------

KeyframeKey* Keyframe::NewKey() const
{
    // Wide tracks get keys of four values without a report: their further channels read
    // the static values.
    return new KeyframeKey(m_numChannels < kMaxNumKeyValues ? m_numChannels : kMaxNumKeyValues);
}

KeyframeKey* Keyframe::LastKey() const
{
    KeyframeKey* key = m_firstKey;
    if (!key)
        return nullptr;
    while (key->m_next)
        key = key->m_next;
    return key;
}

void Keyframe::AddKey(KeyframeKey* key, bool rebuild)
{
    if (!key)
        return;
    if (m_numKeys != 0 && !m_firstKey) {
        ORV_FAIL(kModule) << "invalid keyframe";
        return;
    }
    if (!m_firstKey) {
        key->m_prev = nullptr;
        key->m_next = nullptr;
        m_firstKey = key;
    } else {
        KeyframeKey* last = LastKey();
        key->m_next = nullptr;
        last->SetNext(key);
    }
    ++m_numKeys;
    if (rebuild)
        RebuildIndex();
    else
        m_indexCoversList = false;
}

void Keyframe::RemoveKey(KeyframeKey* key)
{
    if (!key)
        return;
    KeyframeKey* k = m_firstKey;
    while (k && k != key)
        k = k->m_next;
    if (!k)
        return;

    KeyframeKey* prev = key->m_prev;
    KeyframeKey* next = key->m_next;
    if (prev)
        prev->m_next = next;
    else
        m_firstKey = next;
    if (next)
        next->m_prev = prev;
    delete key;
    --m_numKeys;
    RebuildIndex();
}

void Keyframe::RemoveKeyAt(uint32_t position)
{
    KeyframeKey* key = m_firstKey;
    for (uint32_t i = 0; key && i < position; ++i)
        key = key->m_next;
    if (key)
        RemoveKey(key);
}

void Keyframe::Clear()
{
    KeyframeKey* key = m_firstKey;
    while (key) {
        KeyframeKey* next = key->m_next;
        delete key;
        key = next;
    }
    m_firstKey = nullptr;
    m_numKeys = 0;
    RebuildIndex();
}

void Keyframe::SortKeys()
{
    // Nothing to order, but a key added without rebuilding must still reach the index.
    if (!m_firstKey || m_numKeys < 2) {
        RebuildIndex();
        return;
    }
    std::vector<KeyframeKey*> keys;
    keys.reserve(m_numKeys);
    for (KeyframeKey* key = m_firstKey; key; key = key->m_next)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end(),
              [](const KeyframeKey* a, const KeyframeKey* b) { return a->m_frame < b->m_frame; });
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i]->m_prev = i > 0 ? keys[i - 1] : nullptr;
        keys[i]->m_next = i + 1 < keys.size() ? keys[i + 1] : nullptr;
    }
    m_firstKey = keys.front();
    RebuildIndex();
}

void Keyframe::RebuildIndex()
{
    if (m_numKeys <= kInlineKeys) {
        m_keyIndex.Wrap(m_inlineIndex, 0, kInlineKeys);
        m_keyTimes.Wrap(m_inlineTimes, 0, kInlineKeys);
    } else {
        m_keyIndex.Free();
        m_keyTimes.Free();
        m_keyIndex.Reserve(m_numKeys);
        m_keyTimes.Reserve(m_numKeys);
    }
    for (KeyframeKey* key = m_firstKey; key; key = key->m_next) {
        m_keyIndex.PushBack(key);
        m_keyTimes.PushBack(key->m_time);
    }
    m_indexCoversList = true;
    ChooseSearchMode();
}

void Keyframe::ChooseSearchMode()
{
    const uint32_t count = m_keyIndex.GetCount();
    if (count < 8) {
        m_searchMode = kSearchLinear;
        return;
    }
    KeyframeKey* const* keys = m_keyIndex.GetBuffer();
    const float d = keys[1]->m_time - keys[0]->m_time;
    for (uint32_t i = 1; i + 1 < count; ++i) {
        if (std::fabs((keys[i + 1]->m_time - keys[i]->m_time) - d) > kEvenSpacingTolerance) {
            m_searchMode = kSearchBinary;
            return;
        }
    }
    // Keys all at one time have no spacing to compute an index from.
    const float step = (keys[count - 1]->m_time - keys[0]->m_time) / static_cast<float>(count - 1);
    m_searchMode = step != 0.0f ? kSearchDirect : kSearchBinary;
}

KeyframeKey* Keyframe::GetKey(uint32_t index) const
{
    return index < m_keyIndex.GetCount() ? *m_keyIndex.At(index) : nullptr;
}

KeyframeKey* Keyframe::FindKeyAtFrame(int32_t frame) const
{
    for (KeyframeKey* key = m_firstKey; key; key = key->m_next)
        if (key->m_frame == frame)
            return key;
    return nullptr;
}

KeyframeKey* Keyframe::FindKey(float time)
{
    if (!m_indexCoversList)
        return FindKeyInList(time);
    const uint32_t count = m_keyIndex.GetCount();
    if (!m_firstKey || count == 0)
        return nullptr;
    const uint32_t k = FindSegment(time);
    return k < count ? m_keyIndex.GetBuffer()[k] : nullptr;
}

uint32_t Keyframe::FindSegment(float time)
{
    const uint32_t count = m_keyIndex.GetCount();
    const float* times = m_keyTimes.GetBuffer();
    if (count <= 3)
        m_searchMode = kSearchLinear;

    int32_t mode = m_searchMode;
    float step = 0.0f;
    if (mode == kSearchDirect) {
        step = (times[count - 1] - times[0]) / static_cast<float>(count - 1);
        // No index can be computed from a zero step (a forced mode on keys at one time).
        if (step == 0.0f)
            mode = kSearchBinary;
    }

    uint32_t k = 0;
    switch (mode) {
    case kSearchLinear:
        break;
    case kSearchBinary: {
        // The start is the lower bound before the last halving.
        uint32_t lo = 0;
        uint32_t hi = count - 1;
        do {
            k = lo;
            const uint32_t mid = (lo + hi) / 2;
            if (times[mid] > time)
                hi = mid;
            else
                lo = mid;
        } while (hi - lo >= 3);
        break;
    }
    case kSearchDirect: {
        // k = trunc((time - first) / step) - 1, limited to 0..count - 1; the limits are
        // applied before the conversion so that any float converts safely.
        const float x = (time - times[0]) / step;
        if (x >= static_cast<float>(count))
            k = count - 1;
        else if (x >= 1.0f)
            k = static_cast<uint32_t>(x) - 1;
        ORV_ASSERT(kModule, times[k] <= time);
        break;
    }
    default:
        ORV_ASSERT(kModule, 0);
        return count;
    }

    // Forward while the time lies past the next key, never onto the last key.
    while (k + 2 < count && time > times[k + 1])
        ++k;
    return k;
}

KeyframeKey* Keyframe::FindKeyInList(float time)
{
    const uint32_t count = m_keyIndex.GetCount();
    if (!m_firstKey || count == 0)
        return nullptr;
    KeyframeKey* const* keys = m_keyIndex.GetBuffer();
    if (count <= 3)
        m_searchMode = kSearchLinear;

    int32_t mode = m_searchMode;
    float step = 0.0f;
    if (mode == kSearchDirect) {
        step = (keys[count - 1]->m_time - keys[0]->m_time) / static_cast<float>(count - 1);
        // No index can be computed from a zero step (a forced mode on keys at one time).
        if (step == 0.0f)
            mode = kSearchBinary;
    }

    KeyframeKey* keyA = nullptr;
    switch (mode) {
    case kSearchLinear:
        keyA = keys[0];
        break;
    case kSearchBinary: {
        uint32_t lo = 0;
        uint32_t hi = count - 1;
        do {
            keyA = keys[lo];
            const uint32_t mid = (lo + hi) / 2;
            if (keys[mid]->m_time > time)
                hi = mid;
            else
                lo = mid;
        } while (hi - lo >= 3);
        break;
    }
    case kSearchDirect: {
        // k = trunc((time - first) / step) - 1, limited to 0..count - 1; the limits are
        // applied before the conversion so that any float converts safely.
        const float x = (time - keys[0]->m_time) / step;
        uint32_t k = 0;
        if (x >= static_cast<float>(count))
            k = count - 1;
        else if (x >= 1.0f)
            k = static_cast<uint32_t>(x) - 1;
        keyA = keys[k];
        ORV_ASSERT(kModule, keyA->GetFTime() <= time);
        break;
    }
    default:
        ORV_ASSERT(kModule, 0);
        return nullptr;
    }

    while (keyA->m_next && keyA->m_next->m_next && time > keyA->m_next->m_time)
        keyA = keyA->m_next;
    return keyA;
}

// ---------------------------------------------------------------------------------------
// Scalar evaluation
// ---------------------------------------------------------------------------------------

float Keyframe::Ease(float s, float a, float b)
{
    if (s == 0.0f || s == 1.0f)
        return s;
    if (a + b == 0.0f)
        return s;
    if (a + b > 1.0f) {
        const float sum = a + b;
        a /= sum;
        b /= sum;
    }
    const float k = 1.0f / (2.0f - a - b);
    if (s < a)
        return k / a * s * s;
    if (s < 1.0f - b)
        return k * (2.0f * s - a);
    return 1.0f - k / b * (1.0f - s) * (1.0f - s);
}

float Keyframe::OutTangent(const KeyframeKey* a, const KeyframeKey* b, uint32_t i) const
{
    const KeyframeKey* p = a->m_prev;
    const float dv = b->m_values[i] - a->m_values[i];
    switch (a->m_interp) {
    case kInterpTCB: {
        const float base = dv * (1.0f - a->m_continuity) * (1.0f - a->m_tension) * (1.0f - a->m_bias);
        if (!p)
            return base;
        const float r = (b->m_time - a->m_time) / (b->m_time - p->m_time);
        return (base + (a->m_values[i] - p->m_values[i]) * (1.0f + a->m_continuity) * (1.0f - a->m_tension) *
                           (1.0f + a->m_bias)) *
               r;
    }
    case kInterpHermite:
    case kInterpHermite2:
        if (!p)
            return a->m_outControl[0];
        return a->m_outControl[0] * ((b->m_time - a->m_time) / (b->m_time - p->m_time));
    case kInterpLinear:
    case kInterpAutoSmooth:
        if (!p)
            return dv;
        return (a->m_values[i] - p->m_values[i] + dv) * ((b->m_time - a->m_time) / (b->m_time - p->m_time));
    case kInterpBezier2D:
        if (std::fabs(a->m_outHandleTime) > 1e-5f)
            return (b->m_time - a->m_time) * a->m_outHandleValue / a->m_outHandleTime;
        return (b->m_time - a->m_time) * a->m_outHandleValue * 100000.0f;
    default:
        return 0.0f;
    }
}

float Keyframe::InTangent(const KeyframeKey* a, const KeyframeKey* b, uint32_t i) const
{
    const KeyframeKey* n = b->m_next;
    const float dv = b->m_values[i] - a->m_values[i];
    switch (b->m_interp) {
    case kInterpTCB: {
        const float base = dv * (1.0f - b->m_continuity) * (1.0f - b->m_tension) * (1.0f + b->m_bias);
        if (!n)
            return base;
        const float r = (b->m_time - a->m_time) / (n->m_time - a->m_time);
        return (base + (n->m_values[i] - b->m_values[i]) * (1.0f + b->m_continuity) * (1.0f - b->m_tension) *
                           (1.0f - b->m_bias)) *
               r;
    }
    case kInterpHermite:
    case kInterpHermite2:
        if (!n)
            return b->m_inControl[0];
        return b->m_inControl[0] * ((b->m_time - a->m_time) / (n->m_time - a->m_time));
    case kInterpLinear:
    case kInterpAutoSmooth:
        if (!n)
            return dv;
        return (n->m_values[i] - b->m_values[i] + dv) * ((b->m_time - a->m_time) / (n->m_time - a->m_time));
    case kInterpBezier2D:
        if (std::fabs(b->m_inHandleTime) > 1e-5f)
            return (b->m_time - a->m_time) * b->m_inHandleValue / b->m_inHandleTime;
        return (b->m_time - a->m_time) * b->m_inHandleValue * 100000.0f;
    default:
        return 0.0f;
    }
}

float Keyframe::Bezier2DParameter(const KeyframeKey* a, const KeyframeKey* b, float tA, float tB, float time)
{
    const bool bezierStart = a->m_interp == kInterpBezier2D;
    const float t1 = bezierStart ? tA + a->m_outHandleTime : tA + (tB - tA) / 3.0f;
    const float t2 = tB + b->m_inHandleTime;
    return SolveBezierTime(tA, t1, t2, tB, time);
}

float Keyframe::Bezier2DValue(const KeyframeKey* a, const KeyframeKey* b, float u, uint32_t i)
{
    const bool bezierStart = a->m_interp == kInterpBezier2D;
    const float v0 = a->m_values[i];
    const float v1 = bezierStart ? v0 + a->m_outHandleValue : v0 + a->m_inHandleValue / 3.0f;
    const float v3 = b->m_values[i];
    const float v2 = v3 + b->m_inHandleValue;
    return BezierPower(v0, v1, v2, v3, u);
}

float Keyframe::AutoSmoothValue(const KeyframeKey* a, const KeyframeKey* b, float s, uint32_t i) const
{
    const float dv = b->m_values[i] - a->m_values[i];
    float dx = (b->m_time - a->m_time) * 0.03f;
    float dy = dv;
    float length = std::sqrt(dx * dx + dy * dy);
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }

    float e = 0.33f;
    if (const KeyframeKey* p = a->m_prev) {
        float px = (a->m_time - p->m_time) * 0.03f;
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
    if (const KeyframeKey* n = b->m_next) {
        float nx = (n->m_time - b->m_time) * 0.03f;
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

void Keyframe::SetFromKey(const KeyframeKey* key, uint32_t count, bool addOffsets)
{
    for (uint32_t i = 0; i < count; ++i)
        m_values[i] = key->m_values[i] + (addOffsets ? m_offsets[i] : 0.0f);
}

void Keyframe::PrefetchFields() const
{
    // The fields up to the index entry of the twelfth key, in 64-byte steps from this
    // object's start (the index of longer tracks is read, not fetched, by PrefetchKeys).
    const char* self = reinterpret_cast<const char*>(this);
    const char* end = reinterpret_cast<const char*>(m_inlineIndex + kPrefetchedIndex);
    for (const char* line = self; line < end; line += 64)
        PrefetchLine(line);
    PrefetchLine(end - 1);
}

void Keyframe::Prefetch() const
{
    PrefetchFields();
    PrefetchKeys();
}

void Keyframe::PrefetchKeys() const
{
    const uint32_t count = m_keyIndex.GetCount();
    if (m_lastSegment + 1 < count) {
        KeyframeKey* const* keys = m_keyIndex.GetBuffer();
        // A key's first 64 bytes, wherever the allocator placed it.
        PrefetchLine(keys[m_lastSegment]);
        PrefetchLine(reinterpret_cast<const char*>(keys[m_lastSegment]) + 63);
        PrefetchLine(keys[m_lastSegment + 1]);
        PrefetchLine(reinterpret_cast<const char*>(keys[m_lastSegment + 1]) + 63);
    }
}

const float* Keyframe::Evaluate(float time)
{
    if (m_rotation)
        EvaluateRotation(time);
    else
        EvaluateScalar(time);
    return m_values;
}

void Keyframe::EvaluateScalar(float time)
{
    const uint32_t n = m_numChannels;
    const uint32_t keyed = n < kMaxNumKeyValues ? n : kMaxNumKeyValues;
    // Offsets past the width stay 0 from Create on, so the inline array is cleared whole:
    // two stores instead of a call.
    const uint32_t cleared = m_offsets == m_inlineOffsets ? kInlineChannels : n;
    for (uint32_t i = 0; i < cleared; ++i)
        m_offsets[i] = 0.0f;

    const uint32_t count = m_keyIndex.GetCount();
    if (count == 0) {
        for (uint32_t i = 0; i < n; ++i)
            m_values[i] = 0.0f;
        return;
    }
    // Channels beyond what a key holds keep their static values.
    for (uint32_t i = keyed; i < n; ++i)
        m_values[i] = m_staticValues[i];

    KeyframeKey* const* keys = m_keyIndex.GetBuffer();
    const float* times = m_keyTimes.GetBuffer();
    const KeyframeKey* first = keys[0];
    if (count == 1) {
        SetFromKey(first, keyed, false);
        return;
    }

    const KeyframeKey* last = keys[count - 1];
    const float tF = times[0];
    const float tL = times[count - 1];
    const float len = tL - tF;
    float t = time;

    const bool before = t < tF;
    const bool after = t > tL;
    if (before || after) {
        const int32_t behaviour = before ? m_preBehaviour : m_postBehaviour;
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
            // The cycle number stays a double: a whole number, odd when its remainder is.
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
                const KeyframeKey* next = first->m_next;
                const float span = next->m_time - tF;
                for (uint32_t i = 0; i < keyed; ++i) {
                    // Coincident end keys have no slope: the line is flat.
                    const float slope = span != 0.0f ? OutTangent(first, next, i) / span : 0.0f;
                    m_values[i] = slope * (t - tF) + first->m_values[i];
                }
            } else {
                const KeyframeKey* prev = last->m_prev;
                const float span = tL - prev->m_time;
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

    const KeyframeKey* a = nullptr;
    const KeyframeKey* b = nullptr;
    float tA = 0.0f;
    float tB = 0.0f;
    if (m_indexCoversList) {
        const uint32_t k = FindSegment(t);
        if (k + 1 >= count)
            return;
        if (m_lastSegment != k) // the line stays clean while frames stay in a segment
            m_lastSegment = k;
        a = keys[k];
        b = keys[k + 1];
        tA = times[k];
        tB = times[k + 1];
    } else {
        a = FindKeyInList(t);
        b = a ? a->m_next : nullptr;
        if (!b)
            return;
        tA = a->m_time;
        tB = b->m_time;
    }
    if (t == tA) {
        SetFromKey(a, keyed, true);
        return;
    }
    if (t == tB) {
        SetFromKey(b, keyed, true);
        return;
    }

    float s = (t - tA) / (tB - tA);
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
    case kInterpBezier2D: {
        const float u = Bezier2DParameter(a, b, tA, tB, t);
        for (uint32_t i = 0; i < keyed; ++i)
            m_values[i] = Bezier2DValue(a, b, u, i) + m_offsets[i];
        break;
    }
    case kInterpLateEase: {
        float u = 0.0f;
        if (s > kLateEaseStart && s < kLateEaseMiddle) {
            const float m = (s - kLateEaseStart) / 0.1f;
            u = 0.5f * m * m * m * m;
        } else if (s >= kLateEaseMiddle) {
            const float m = 1.0f - (s - kLateEaseMiddle) / 0.1f;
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

// ---------------------------------------------------------------------------------------
// Rotation mode
// ---------------------------------------------------------------------------------------

void Keyframe::PrepareRotation()
{
    SortKeys();
    if (!m_rotation)
        return;

    const uint32_t count = m_keyIndex.GetCount();
    if (count == 0)
        return;
    KeyframeKey* const* keys = m_keyIndex.GetBuffer();

    for (uint32_t i = 0; i < count; ++i) {
        KeyframeKey* key = keys[i];
        if (key->m_values[3] < 0.0f)
            for (float& v : key->m_values)
                v = -v;
    }

    keys[0]->m_orientation = AxisAngle(keys[0]->m_values, keys[0]->m_values[3]);
    for (uint32_t i = 1; i < count; ++i) {
        KeyframeKey* key = keys[i];
        // The whole turns in double precision; the angle keeps what is left over.
        const double turns = std::floor(static_cast<double>(key->m_values[3]) / kTwoPiD);
        key->m_revolutions = turns < 2147483647.0 ? static_cast<int32_t>(turns) : 2147483647;
        key->m_values[3] = key->m_values[3] - static_cast<float>(key->m_revolutions) * kTwoPi;
        key->m_orientation = keys[i - 1]->m_orientation * AxisAngle(key->m_values, key->m_values[3]);
    }

    if (count < 2)
        return;

    const bool wrapStart = m_preBehaviour == kBehaviourRepeat && count > 2;
    const bool wrapEnd = m_postBehaviour == kBehaviourRepeat && count > 2;
    ComputeRotationControls(wrapStart ? keys[count - 1] : nullptr, keys[0], keys[1]);
    for (uint32_t i = 1; i + 1 < count; ++i)
        ComputeRotationControls(keys[i - 1], keys[i], keys[i + 1]);
    ComputeRotationControls(keys[count - 2], keys[count - 1], wrapEnd ? keys[0] : nullptr);
}

void Keyframe::ComputeRotationControls(const KeyframeKey* p, KeyframeKey* k, const KeyframeKey* n)
{
    float inLog[3] = {0.0f, 0.0f, 0.0f};
    float outLog[3] = {0.0f, 0.0f, 0.0f};
    if (p) {
        const double half = HalfAngle(k);
        for (int c = 0; c < 3; ++c)
            inLog[c] = static_cast<float>(static_cast<double>(k->m_values[c]) * half);
    }
    if (n) {
        const double half = HalfAngle(n);
        for (int c = 0; c < 3; ++c)
            outLog[c] = static_cast<float>(static_cast<double>(n->m_values[c]) * half);
    }
    if (!p)
        std::memcpy(inLog, outLog, sizeof(inLog));
    if (!n)
        std::memcpy(outLog, inLog, sizeof(outLog));

    const float tension = k->m_tension;
    const float continuity = k->m_continuity;
    const float bias = k->m_bias;
    float adjIn = 1.0f;
    float adjOut = 1.0f;
    if (p && n) {
        const float v = 2.0f / (n->m_time - p->m_time);
        const float a = (k->m_time - p->m_time) * v;
        const float b = (n->m_time - k->m_time) * v;
        const float c = std::fabs(continuity);
        adjIn = c + a - c * a;
        adjOut = c + b - c * b;
    }

    const float h = (1.0f - tension) / 2.0f;
    const float outA = h * (1.0f + continuity) * (1.0f + bias) * adjOut;
    const float outB = h * (1.0f - continuity) * (1.0f - bias) * adjOut - 1.0f;
    const Quaternion outQ = k->m_orientation * Exp((inLog[0] * outA + outLog[0] * outB) / 2.0f,
                                                   (inLog[1] * outA + outLog[1] * outB) / 2.0f,
                                                   (inLog[2] * outA + outLog[2] * outB) / 2.0f);
    ToControl(k->m_outControl, outQ);

    const float inA = 1.0f - h * (1.0f - continuity) * (1.0f + bias) * adjIn;
    const float inB = -(h * (1.0f + continuity) * (1.0f - bias) * adjIn);
    const Quaternion inQ = k->m_orientation * Exp((inLog[0] * inA + outLog[0] * inB) / 2.0f,
                                                  (inLog[1] * inA + outLog[1] * inB) / 2.0f,
                                                  (inLog[2] * inA + outLog[2] * inB) / 2.0f);
    ToControl(k->m_inControl, inQ);
}

void Keyframe::EvaluateRotation(float time)
{
    const uint32_t count = m_keyIndex.GetCount();
    if (count == 0)
        return;
    KeyframeKey* const* keys = m_keyIndex.GetBuffer();
    auto setOutput = [this](const Quaternion& q) {
        m_values[0] = q.x;
        m_values[1] = q.y;
        m_values[2] = q.z;
        m_values[3] = q.w;
    };
    if (count == 1) {
        setOutput(keys[0]->m_orientation);
        return;
    }

    const float* times = m_keyTimes.GetBuffer();
    const float tF = times[0];
    const float tL = times[count - 1];
    float c = time;
    // Keys all at one time leave nothing to wrap into: the working time is the first key's.
    if (time < tF && m_preBehaviour == kBehaviourRepeat)
        c = tL == tF ? tF : std::fmod(time - tF, tL - tF) + tL;
    else if (time >= tL && m_postBehaviour == kBehaviourRepeat)
        c = tL == tF ? tF : time - std::floor((time - tF) / (tL - tF)) * (tL - tF);

    if (c <= tF) {
        setOutput(keys[0]->m_orientation);
        return;
    }
    if (c >= tL) {
        setOutput(keys[count - 1]->m_orientation);
        return;
    }

    uint32_t i = 1;
    while (i < count - 1 && !(times[i] > c))
        ++i;
    const KeyframeKey* e = keys[i - 1];
    const KeyframeKey* k = keys[i];
    const float s = Ease((c - times[i - 1]) / (times[i] - times[i - 1]), e->m_easeOut, k->m_easeIn);

    if (keys[0]->m_interp == kInterpLinear) {
        setOutput(Slerp(e->m_orientation, k->m_orientation, s));
        return;
    }

    const int32_t rev = k->m_revolutions;
    const float u = static_cast<float>(rev) * kTwoPi + k->m_values[3];
    auto rotate = [e, k](float x) { return e->m_orientation * AxisAngle(k->m_values, x); };
    const Quaternion outE = FromControl(e->m_outControl);
    const Quaternion inK = FromControl(k->m_inControl);

    if (rev == 0 || u <= 0.0f) {
        const Quaternion base = rotate(u * s);
        const Quaternion ctrl = Slerp(outE, inK, s);
        setOutput(Slerp(base, ctrl, 2.0f * s * (1.0f - s)));
        return;
    }

    // Several turns: ease out of E up to half a turn, turn at constant speed, then ease
    // into K over the last half turn.
    const float a = kPi / u;
    const float cb = 1.0f - a;
    if (s < a) {
        const Quaternion half = rotate(kPi);
        const float s1 = s / a;
        const Quaternion base = Slerp(e->m_orientation, half, s1);
        const Quaternion ctrl = Slerp(outE, half, s1);
        setOutput(Slerp(base, ctrl, 2.0f * s1 * (1.0f - s1)));
    } else if (s <= cb) {
        // Linear from pi at s = a to U - pi at s = Cb.
        const float x = cb > a ? kPi + (s - a) / (cb - a) * (u - 2.0f * kPi) : kPi;
        setOutput(rotate(x));
    } else {
        Quaternion end = rotate(cb * u);
        if (rev % 2 != 0)
            end = Quaternion(-end.x, -end.y, -end.z, -end.w);
        const float s1 = (s - cb) / a;
        const Quaternion base = Slerp(end, k->m_orientation, s1);
        const Quaternion ctrl = Slerp(end, inK, s1);
        setOutput(Slerp(base, ctrl, 2.0f * s1 * (1.0f - s1)));
    }
}

// ---------------------------------------------------------------------------------------
// Copies and ranges
// ---------------------------------------------------------------------------------------

Keyframe* Keyframe::Clone() const
{
    Keyframe* clone = new Keyframe();
    clone->Create(m_numChannels, m_rotation);
    clone->m_preBehaviour = m_preBehaviour;
    clone->m_postBehaviour = m_postBehaviour;
    for (const KeyframeKey* key = m_firstKey; key; key = key->m_next) {
        KeyframeKey* copy = clone->NewKey();
        for (uint32_t i = 0; i < key->m_numChannels && i < kMaxNumKeyValues; ++i)
            copy->m_values[i] = key->m_values[i];
        copy->m_frame = key->m_frame;
        copy->m_time = key->m_time;
        copy->m_tension = key->m_tension;
        copy->m_continuity = key->m_continuity;
        copy->m_bias = key->m_bias;
        copy->m_interp = key->m_interp;
        std::memcpy(copy->m_inControl, key->m_inControl, sizeof(copy->m_inControl));
        std::memcpy(copy->m_outControl, key->m_outControl, sizeof(copy->m_outControl));
        copy->m_inHandleValue = key->m_inHandleValue;
        copy->m_outHandleValue = key->m_outHandleValue;
        copy->m_inHandleTime = key->m_inHandleTime;
        copy->m_outHandleTime = key->m_outHandleTime;
        copy->m_revolutions = key->m_revolutions;
        copy->m_orientation = key->m_orientation;
        copy->m_easeIn = key->m_easeIn;
        copy->m_easeOut = key->m_easeOut;
        copy->m_reserved = key->m_reserved;
        clone->AddKey(copy, false);
    }
    clone->RebuildIndex();
    return clone;
}

int32_t Keyframe::GetStartFrame() const { return m_firstKey ? m_firstKey->m_frame : 0; }

int32_t Keyframe::GetEndFrame() const
{
    const KeyframeKey* last = LastKey();
    return last ? last->m_frame : 0;
}

float Keyframe::GetStartTime() const { return m_firstKey ? m_firstKey->m_time : 0.0f; }

float Keyframe::GetEndTime() const
{
    const KeyframeKey* last = LastKey();
    return last ? last->m_time : 0.0f;
}

} // namespace Orvane::Core

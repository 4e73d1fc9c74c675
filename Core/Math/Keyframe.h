#pragma once
// Keyframe tracks: the animation of one animatable value.
//
// A track (Keyframe) has 1 to 64 channels of floats and a doubly linked list of keys
// (KeyframeKey) placed at frame numbers of the document time base, each holding up to
// four values at a time in seconds. Evaluating the track at a time yields one value per
// channel, in one of two modes fixed at Create:
//   scalar mode:   each channel is interpolated on its own, segment by segment, with one
//                  of eight interpolation kinds; times before the first and after the last
//                  key follow the pre- and post-behaviour;
//   rotation mode: each key holds an axis and an angle and evaluation yields one
//                  orientation quaternion (x, y, z, w) in the first four output values.
// A track can also be static: its owner then reads the stored static values instead.
//
// Keys hold four values, so keyed evaluation computes the first min(channels, 4)
// channels; the further channels of wide tracks read their static values.
//
// Tracks are shared by reference count: every holder (a property, an envelope that owns
// it or borrows it) holds a reference and gives it back with Release; the last Release
// deletes the track and its keys. Tracks therefore live on the heap only.
//
// Evaluation allocates nothing and writes into the track (output values, offsets and,
// for tracks of three keys or fewer, the search mode): one evaluation at a time, main
// thread only.

#include "Core/Math/Quaternion.h"
#include "Core/System/DynamicArray.h"
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {

// Most channels a track can have (the widest number property).
constexpr uint32_t kMaxNumKeyframeChannels = 64;
// Values a key holds.
constexpr uint32_t kMaxNumKeyValues = 4;

// Pre- and post-behaviour codes.
enum KeyframeBehaviour : int32_t {
    kBehaviourReset = 0,        // every channel 0
    kBehaviourConstant = 1,     // the first (before) or last (after) key's values
    kBehaviourRepeat = 2,       // time wraps into the key range
    kBehaviourOscillate = 3,    // wraps, every odd cycle runs backwards
    kBehaviourOffsetRepeat = 4, // repeat plus (last - first) x cycle number
    kBehaviourLinear = 5,       // straight continuation along the end key's tangent
};

// Interpolation kinds of the segment that ends at a key.
enum KeyframeInterp : int32_t {
    kInterpTCB = 0,
    kInterpHermite = 1,
    kInterpHermite2 = 2,
    kInterpLinear = 3,
    kInterpStepped = 4,
    kInterpBezier2D = 5,
    kInterpLateEase = 6,
    kInterpAutoSmooth = 7,
};

// Key search modes.
enum KeyframeSearchMode : int32_t {
    kSearchBinary = 0,
    kSearchLinear = 1,
    kSearchDirect = 2,
};

class KeyframeKey {
public:
    // Every field to its default. A count above 4 is reported and limited to 4.
    explicit KeyframeKey(uint32_t numChannels);

    KeyframeKey(const KeyframeKey&) = delete;
    KeyframeKey& operator=(const KeyframeKey&) = delete;

    // Every field except the values back to its default (links, frame and time included).
    // Same report and limit as the constructor. Answers true.
    bool Init(uint32_t numChannels);
    // Zeroes the values, the channel count, the links, frame, time and the trailing word;
    // the other fields are left as they are.
    void Clear();
    // A new key with every field copied and both links null.
    KeyframeKey* Clone() const;

    // Clears the previous link of the current next key, then links `key` after this one
    // (null only unlinks). SetPrev is the mirror image.
    void SetNext(KeyframeKey* key);
    void SetPrev(KeyframeKey* key);
    KeyframeKey* GetNext() const { return m_next; }
    KeyframeKey* GetPrev() const { return m_prev; }

    // time = frame / rate, computed in double precision and stored as float.
    void SetFrame(int32_t frame, double rate);
    void SetFrameAndTime(int32_t frame, float seconds);
    // frame = seconds truncated toward zero.
    void SetTime(float seconds);
    int32_t GetFrame() const { return m_frame; }
    float GetFTime() const { return m_time; }

    // --- data ----------------------------------------------------------------------
    // What scalar evaluation reads of a key comes first, in its first 64 bytes; the
    // rotation fields, links and stored frame follow.
    // Channel values; in rotation mode axis x, y, z and the angle in radians.
    float m_values[kMaxNumKeyValues];
    int32_t m_interp;
    float m_easeIn;
    float m_easeOut;
    // 2D Bezier handles: value offsets and time offsets in seconds.
    float m_inHandleValue;
    float m_outHandleValue;
    float m_inHandleTime;
    float m_outHandleTime;
    float m_tension;
    float m_continuity;
    float m_bias;

private:
    float m_time;

public:
    uint32_t m_numChannels;
    // Scalar mode: element 0 is the tangent; rotation mode: the control quaternion.
    float m_inControl[4];
    float m_outControl[4];
    // Rotation mode: whole turns contained in this key's rotation, and the accumulated
    // orientation.
    int32_t m_revolutions;
    Quaternion m_orientation;
    // Carried by copies; nothing here reads it.
    float m_reserved;

private:
    friend class Keyframe;

    // Fields that Init and the constructor reset, the values excepted.
    void SetDefaults(uint32_t numChannels);

    KeyframeKey* m_next;
    KeyframeKey* m_prev;
    int32_t m_frame;
    // Carried by Clone; nothing here reads it.
    uint32_t m_reservedWord;
};

class Keyframe : public RefCounter {
public:
    Keyframe();

    Keyframe(const Keyframe&) = delete;
    Keyframe& operator=(const Keyframe&) = delete;

    // Sets the mode and the channel count and zeroes the output values and offsets.
    // A count of 0 is reported (the track then has no channels); a count above 64 is
    // reported and limited to 64. Answers true.
    bool Create(uint32_t numChannels, bool rotation);

    // --- keys ----------------------------------------------------------------------
    // A new key with the track's channel count (at most 4); it is not added.
    KeyframeKey* NewKey() const;
    // Appends the key after the last key (null does nothing); the index is rebuilt when
    // `rebuild` is true. The key is not sorted in: call SortKeys after adding out of order.
    // The track owns every key of its list.
    void AddKey(KeyframeKey* key, bool rebuild);
    // Unlinks and deletes the key when it is in the list, then rebuilds the index.
    void RemoveKey(KeyframeKey* key);
    // Removes the key at that list position; a position past the end does nothing.
    void RemoveKeyAt(uint32_t position);
    // Deletes every key and rebuilds the (empty) index.
    void Clear();
    // Orders the keys by frame number (keys of equal frame in no defined order), relinks
    // them and rebuilds the index.
    void SortKeys();
    // Builds the index of the keys in list order, takes the keys' times into it and
    // chooses the search mode. Keys appended without a rebuild are not seen by the search
    // and evaluation until then, and a key's time changed in place (SetFrame, SetTime)
    // is seen once the index is rebuilt (SortKeys rebuilds it).
    void RebuildIndex();
    // The key at that index position; null past the last indexed key.
    KeyframeKey* GetKey(uint32_t index) const;
    // The start key of the segment that contains the time; null without keys.
    KeyframeKey* FindKey(float time);
    // The first key in list order at that frame, else null.
    KeyframeKey* FindKeyAtFrame(int32_t frame) const;
    KeyframeKey* GetFirstKey() const { return m_firstKey; }
    uint32_t GetNumKeys() const { return m_numKeys; }

    // --- evaluation ----------------------------------------------------------------
    // Evaluates and answers the output values (channel count of them, at least 8 readable).
    const float* Evaluate(float time);
    // Starts fetching into the cache what the next evaluation will read: the track's
    // fields, key times and index, and the two keys of the segment the last evaluation
    // used. A hint for callers about to evaluate several tracks in a row; it changes
    // nothing.
    void Prefetch() const;
    // Starts fetching the track's own fields only, reading nothing of it: the step before
    // Prefetch for a caller that fetches tracks it has not read yet.
    void PrefetchFields() const;
    // The rest of Prefetch, for a caller that has fetched the fields a while ago: the two
    // keys of the segment the last evaluation used.
    void PrefetchKeys() const;
    // Copies the static values into the output values and answers them.
    const float* GetStaticValues();
    // The output values as they stand.
    const float* GetValues() const { return m_values; }

    // --- rotation ------------------------------------------------------------------
    // Sorts the keys and, for a rotation track, computes every key's revolutions,
    // orientation and control quaternions. Call it after the keys of a rotation track
    // change; a scalar track is only sorted.
    void PrepareRotation();

    // --- state ---------------------------------------------------------------------
    // A new track of the same width, mode and behaviours holding copies of the keys.
    // The clone starts non-static with zero static values. The caller holds its one
    // reference.
    Keyframe* Clone() const;

    int32_t GetStartFrame() const;
    int32_t GetEndFrame() const;
    float GetStartTime() const;
    float GetEndTime() const;

    uint32_t GetNumChannels() const { return m_numChannels; }
    bool IsRotation() const { return m_rotation; }
    int32_t GetPreBehaviour() const { return m_preBehaviour; }
    int32_t GetPostBehaviour() const { return m_postBehaviour; }
    void SetPreBehaviour(int32_t behaviour) { m_preBehaviour = behaviour; }
    void SetPostBehaviour(int32_t behaviour) { m_postBehaviour = behaviour; }
    bool IsStatic() const { return m_static; }
    void SetStatic(bool isStatic) { m_static = isStatic; }
    // Static value of a channel; channels past the track's width are ignored (and read 0).
    void SetStaticValue(uint32_t channel, float value);
    float GetStaticValue(uint32_t channel) const;
    // The per-channel offsets of the last scalar evaluation (offset repeat).
    const float* GetOffsets() const { return m_offsets; }

    int32_t GetSearchMode() const { return m_searchMode; }
    // Forces a search mode until the next index rebuild (tests compare the modes).
    void SetSearchMode(int32_t mode) { m_searchMode = mode; }

    // --- helpers of the evaluation, exposed for their tests ------------------------
    // Easing of the segment parameter: a = ease out of the start key, b = ease in of the
    // end key.
    static float Ease(float s, float a, float b);

protected:
    // Deletes every key and the index. Tracks are deleted by their last Release.
    ~Keyframe() override;

private:
    void ChooseSearchMode();
    // Index position of the start key of the segment holding the time, when the index
    // covers the whole list (count of at least 2); the same key FindKey answers.
    uint32_t FindSegment(float time);
    // FindKey along the key list, for a list that runs past the index.
    KeyframeKey* FindKeyInList(float time);
    void EvaluateScalar(float time);
    void EvaluateRotation(float time);
    // Key values of the first `count` keyed channels of K plus the offsets.
    void SetFromKey(const KeyframeKey* key, uint32_t count, bool addOffsets);
    float OutTangent(const KeyframeKey* a, const KeyframeKey* b, uint32_t i) const;
    float InTangent(const KeyframeKey* a, const KeyframeKey* b, uint32_t i) const;
    // The Bezier time parameter of the segment a..b at the time: the time handles belong
    // to the keys, so one solve serves every channel.
    static float Bezier2DParameter(const KeyframeKey* a, const KeyframeKey* b, float tA, float tB, float time);
    static float Bezier2DValue(const KeyframeKey* a, const KeyframeKey* b, float u, uint32_t i);
    float AutoSmoothValue(const KeyframeKey* a, const KeyframeKey* b, float s, uint32_t i) const;
    void ComputeRotationControls(const KeyframeKey* p, KeyframeKey* k, const KeyframeKey* n);
    KeyframeKey* LastKey() const;
    // Points the three channel arrays at inline or heap storage for `count` channels.
    void ResizeChannels(uint32_t count);

    // Tracks of up to 8 channels (nearly all) keep their arrays inline; wider tracks
    // allocate them at Create. Rotation evaluation writes four values whatever the width,
    // so at least eight are always there.
    static constexpr uint32_t kInlineChannels = 8;
    // Tracks of up to this many keys keep their index and key times inline.
    static constexpr uint32_t kInlineKeys = 16;
    // Index entries PrefetchFields fetches with the fields.
    static constexpr uint32_t kPrefetchedIndex = 12;

    // What every evaluation reads comes first, then the inline arrays it works in, so
    // that a track is a few neighbouring cache lines.
    uint32_t m_numKeys;
    uint32_t m_numChannels;
    bool m_rotation;
    bool m_static;
    // False while keys appended without a rebuild extend the list past the index.
    bool m_indexCoversList;
    int32_t m_searchMode;
    int32_t m_preBehaviour;
    int32_t m_postBehaviour;
    // Index position of the segment the last evaluation interpolated in, for Prefetch
    // only (checked against the key count there).
    uint32_t m_lastSegment = 0;
    float* m_values;
    float* m_offsets;
    DynamicArray<KeyframeKey*> m_keyIndex;
    // The indexed keys' times, taken when the index is built: the search and the segment
    // ends read them from here rather than from each key.
    DynamicArray<float> m_keyTimes;
    float m_inlineValues[kInlineChannels];
    float m_inlineOffsets[kInlineChannels];
    float m_inlineTimes[kInlineKeys];
    KeyframeKey* m_inlineIndex[kInlineKeys];

    KeyframeKey* m_firstKey;
    float* m_staticValues;
    float m_inlineStatic[kInlineChannels];
    uint32_t m_capacity;
};

} // namespace Orvane::Core

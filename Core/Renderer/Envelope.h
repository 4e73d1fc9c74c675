#pragma once
// One animatable scalar parameter of an engine node ("Position X", "Blend Amount", ...).
//
// Its value comes, in this order of precedence, from a DMX channel (when one is assigned
// and the Art-Net manager exists and is enabled), from one channel of a keyframe track
// (optionally mapped from pixels to normalised screen units), or from its default value.
// An embedded input lets other nodes be connected to drive it further.
//
// Tracks are shared by reference count: the envelope holds a reference to the track it
// reads, whether it owns it (flag bit 1: made or adopted by the envelope) or borrows it
// from a property or another envelope. Replacing or dropping the track gives the reference
// back, so a track lives as long as any holder reads it. Setters take a reference of
// their own: a caller that made a track for the envelope releases its own reference.

#include "Core/Renderer/NodeInput.h"

#include <cstdint>

namespace Orvane::Core {

class BaseNode;
class Keyframe;

// Aligned to a cache line: what a frame reads of an envelope (its track, values, flags,
// DMX channel and the input's connection count) lies in its first 64 bytes, so each
// envelope of a node costs one line.
class alignas(64) Envelope {
public:
    // Flag bits.
    static constexpr uint32_t kFlagAngle = 1u << 0;        // radians inside, degrees for the user
    static constexpr uint32_t kFlagOwnsKeyframe = 1u << 1; // the track is the envelope's own
    static constexpr uint32_t kFlagExposed = 1u << 2;      // listed among the node's inputs
    static constexpr uint32_t kFlagPixelPosition = 1u << 3; // mapped to -1..1 of the render size
    static constexpr uint32_t kFlagPixelSize = 1u << 4;     // mapped to 0..2 of the render size
    static constexpr uint32_t kFlagUseHeight = 1u << 5;     // bits 3 and 4 use the render height
    static constexpr uint32_t kDefaultFlags = kFlagOwnsKeyframe | kFlagExposed;

    // Bit 31 of the DMX channel selects a 16-bit channel (high byte first).
    static constexpr uint32_t kDMX16Bit = 0x80000000u;

    Envelope();
    explicit Envelope(float defaultValue);
    // Gives back the track reference, then destroys the input.
    virtual ~Envelope();

    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    // --- virtual interface -----------------------------------------------------------
    // Connects the node to the input without connection data.
    virtual void Connect(BaseNode* node);
    virtual void Disconnect(BaseNode* node);
    virtual bool IsColour() const;

    // --- value -----------------------------------------------------------------------
    void SetDefaultValue(float value) { m_defaultValue = value; }
    float GetDefaultValue() const { return m_defaultValue; }
    float GetValue() const { return m_value; }
    NodeInput& GetInput() { return m_input; }
    const NodeInput& GetInput() const { return m_input; }

    // Computes, stores and answers the value at a local time in seconds.
    float Evaluate(float time);
    // The same, for a caller that has just evaluated `evaluated` at this time (through
    // another envelope reading another of its channels) and changed nothing since: when
    // it is this envelope's track, its output values are read as they stand instead of
    // evaluating it again. The value is the one Evaluate gives.
    float Evaluate(float time, const Keyframe* evaluated);
    // Cheaper evaluation of a track holding one key every 0.1 s from time 0: channel 0
    // blended between the two neighbouring keys.
    float EvaluateSampled(float time);

    // --- track -----------------------------------------------------------------------
    Keyframe* GetKeyframe() const { return m_keyframe; }
    int32_t GetChannel() const { return m_channel; }
    // Makes a one-channel scalar track when there is none; the flags stay as they are.
    void CreateKeyframe();
    // Reads the given track (taking a reference) as the envelope's own: sets flag bit 1.
    void SetOwnedKeyframe(Keyframe* keyframe, int32_t channel);
    // Reads the given track (taking a reference) without owning it: clears flag bit 1.
    void SetKeyframe(Keyframe* keyframe, float defaultValue, int32_t channel);
    // The destination reads channel 0 of the source's track with the source's default.
    static void ShareKeyframe(const Envelope* source, Envelope* destination);

    // Empties the input's connection list.
    void DisconnectAll() { m_input.DisconnectAll(); }

protected:
    // Holds a reference to the new track first, so handing the current track back in
    // never frees it.
    void ReplaceKeyframe(Keyframe* keyframe);

    // --- data ------------------------------------------------------------------------
    // Declared in the order of the frame's reads (see the alignment above).
    Keyframe* m_keyframe = nullptr;

public:
    float m_defaultValue = 0.0f;
    float m_value = 0.0f;
    uint32_t m_flags = kDefaultFlags;
    // -1: none; otherwise bits 0..30 index the DMX buffer and bit 31 selects 16-bit.
    int32_t m_dmxChannel = -1;

protected:
    int32_t m_channel = 0;
    NodeInput m_input;

public:
    // Display and link name; not owned (owners point it at a literal).
    const char* m_name = "";
    float m_dmxMinimum = 0.0f;
    float m_dmxMaximum = 1.0f;
};

} // namespace Orvane::Core

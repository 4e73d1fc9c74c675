#include "resource/MDDNode.h"

#include "Core/Math/Keyframe.h"
#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orvane::OrvaneResource {

MDDNode::MDDNode() { m_falloffNodeInput.AddAcceptedType(Scenegraph::Node::kTypeId); }

MDDNode::~MDDNode() = default;

uint32_t MDDNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_falloffNodeInput);
    return Node::GetInputs(out);
}

uint32_t MDDNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_playbackSpeed);
    out.Add(&m_playbackOffset);
    out.Add(&m_playbackTime);
    out.Add(&m_loopStart);
    out.Add(&m_falloff);
    return out.GetCount();
}

void MDDNode::CopyTo(Scenegraph::BaseNode* destination)
{
    if (!destination || destination == this || !destination->IsKindOf(kTypeId)) {
        Node::CopyTo(destination);
        return;
    }
    auto* d = static_cast<MDDNode*>(destination);
    // The node copy shares every envelope of a node of the same kind; "Falloff" belongs to
    // the destination, so its track, default and flags are put back afterwards.
    Core::Keyframe* falloff = d->m_falloff.GetKeyframe();
    if (falloff)
        falloff->AddRef();
    const float falloffDefault = d->m_falloff.GetDefaultValue();
    const int32_t falloffChannel = d->m_falloff.GetChannel();
    const uint32_t falloffFlags = d->m_falloff.m_flags;
    Node::CopyTo(destination);
    d->m_falloff.SetKeyframe(falloff, falloffDefault, falloffChannel);
    d->m_falloff.m_flags = falloffFlags;
    if (falloff)
        falloff->Release();

    d->m_filePath = m_filePath;
    if (m_chunkAnimation)
        d->SetChunkAnimation(m_chunkAnimation);
    else
        d->SetMDDFile(m_mddFile);
    Core::Envelope::ShareKeyframe(&m_playbackSpeed, &d->m_playbackSpeed);
    Core::Envelope::ShareKeyframe(&m_playbackOffset, &d->m_playbackOffset);
    Core::Envelope::ShareKeyframe(&m_playbackTime, &d->m_playbackTime);
    Core::Envelope::ShareKeyframe(&m_loopStart, &d->m_loopStart);
}

void MDDNode::SetMDDFile(MDDFileEntry* entry)
{
    m_mddFile = entry;
    m_chunkAnimation = nullptr;
}

void MDDNode::SetChunkAnimation(MDDChunkAnimationEntry* entry)
{
    m_chunkAnimation = entry;
    m_mddFile = nullptr;
}

// ---------------------------------------------------------------------------------------
// Frame choice
// ---------------------------------------------------------------------------------------

bool MDDNode::FindFrames(int32_t& frameA, int32_t& frameB, float& blend, float time)
{
    frameA = 0;
    frameB = 0;
    blend = 0.0f;
    if (!m_mddFile && !m_chunkAnimation)
        return false;
    MDDFramePair pair;
    bool found = false;
    if (m_mddFile) {
        const MDDFile* file = GetMDDFile();
        if (!file || file->m_frameCount <= 0)
            return false;
        const float playbackTime = m_playbackTime.Evaluate(time);
        const float t = (playbackTime * kFramesPerSecond + m_playbackOffset.GetValue()) / kFramesPerSecond;
        const float loopStart = m_loopStart.GetValue() / kFramesPerSecond;
        found = file->GetFramePair(t, m_loopMode != 0, loopStart, pair);
    } else {
        const MDDChunkAnimation* animation = GetChunkAnimation();
        if (!animation || animation->m_frameCount <= 0)
            return false;
        const float t = (m_playbackTime.GetValue() * kFramesPerSecond + m_playbackOffset.GetValue()) / kFramesPerSecond;
        found = animation->GetFramePair(t, pair);
    }
    frameA = pair.m_frame0;
    frameB = pair.m_frame1;
    blend = pair.m_fraction;
    return found;
}

// ---------------------------------------------------------------------------------------
// Playback time curve
// ---------------------------------------------------------------------------------------

void MDDNode::BuildPlaybackTimeSamples()
{
    constexpr float kMinimumStep = 0.04f;
    constexpr float kTail = 10.0f;
    constexpr float kEnd = 1000.0f;

    // The key times first, sorted here (a stable sort of times; the keyframe's own sort
    // goes by whole frame numbers, too coarse for samples 0.04 s apart).
    std::vector<float> times = {0.0f};
    if (Core::Keyframe* speed = m_playbackSpeed.GetKeyframe()) {
        const Core::KeyframeKey* last = nullptr;
        for (const Core::KeyframeKey* key = speed->GetFirstKey(); key; key = key->GetNext()) {
            const float keyTime = key->GetFTime();
            if (keyTime > 1e-6f)
                times.push_back(keyTime);
            const Core::KeyframeKey* next = key->GetNext();
            if (next && key->m_interp != Core::kInterpStepped) {
                const float nextTime = next->GetFTime();
                float step = (nextTime - keyTime) / 20.0f;
                if (step <= kMinimumStep)
                    step = kMinimumStep;
                // Each sample from the key's time, not from the previous sample, so that
                // rounding does not add a sample just before the next key.
                for (int32_t i = 1;; ++i) {
                    const float sample = keyTime + step * static_cast<float>(i);
                    if (!(sample < nextTime))
                        break;
                    times.push_back(sample);
                }
            }
            last = key;
        }
        if (last && last->m_interp != Core::kInterpStepped) {
            const float lastTime = last->GetFTime();
            for (int32_t i = 1;; ++i) {
                const float sample = lastTime + kMinimumStep * static_cast<float>(i);
                if (!(sample < lastTime + kTail))
                    break;
                times.push_back(sample);
            }
        }
    }
    std::stable_sort(times.begin(), times.end());
    times.push_back(kEnd);
    std::stable_sort(times.begin(), times.end());

    // The running left sum of the speed.
    auto* curve = new Core::Keyframe();
    curve->Create(1, false);
    float previousSpeed = m_playbackSpeed.Evaluate(0.0f);
    float previousTime = 0.0f;
    float sum = 0.0f;
    for (const float keyTime : times) {
        const float speed = m_playbackSpeed.Evaluate(keyTime);
        sum += (keyTime - previousTime) * previousSpeed;
        Core::KeyframeKey* key = curve->NewKey();
        key->SetFrameAndTime(static_cast<int32_t>(std::lround(keyTime * kFramesPerSecond)), keyTime);
        key->m_values[0] = sum;
        key->m_interp = Core::kInterpLinear;
        curve->AddKey(key, false);
        previousSpeed = speed;
        previousTime = keyTime;
    }
    curve->RebuildIndex();
    curve->SetPreBehaviour(Core::kBehaviourConstant);
    curve->SetPostBehaviour(Core::kBehaviourConstant);
    m_playbackTime.SetOwnedKeyframe(curve, 0);
    curve->Release();
}

// ---------------------------------------------------------------------------------------
// Falloff
// ---------------------------------------------------------------------------------------

Core::Matrix4 MDDNode::GetFalloffMatrix(Core::Matrix4& out) const
{
    out = Core::Matrix4::Scaling(0.0f, 0.0f, 0.0f);
    out.m[3][3] = 1.0f;
    if (m_blendMode == 0)
        return out;
    const Core::BaseNode* centre = this;
    if (m_falloffNodeInput.GetConnectionCount() > 0 && m_falloffNodeInput.GetNode(0))
        centre = m_falloffNodeInput.GetNode(0);
    const float scale = m_falloff.GetValue();
    out = Core::Matrix4::Inverse(Core::Matrix4::Scaling(scale, scale, scale) * centre->m_world);
    return out;
}

} // namespace Orvane::OrvaneResource

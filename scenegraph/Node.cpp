#include "scenegraph/Node.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "Core/System/Prefetch.h"
#include "scenegraph/RenderContext.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvane::Scenegraph {

namespace {

constexpr const char* kModule = "Scenegraph\\Node";

constexpr double kDegreesToRadians = 0.017453292519943295;
// Parent scales at or below this drop the node's own translation under partial
// inheritance instead of inverting a singular matrix.
constexpr float kMinimumScale = 1e-8f;
// Spacing of the keys of the alignment track.
constexpr double kAlignmentStep = 0.2;

const char* const kTransformNames[Node::kNumTransformChannels] = {
    "Position X",       "Position Y",     "Position Z",    "Rotation Heading", "Rotation Pitch",
    "Rotation Bank",    "Scale X",        "Scale Y",       "Scale Z",
};
const char* const kWorldPositionNames[3] = {"Get World Position X", "Get World Position Y", "Get World Position Z"};

Core::Matrix4 Translation(float x, float y, float z)
{
    Core::Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

// Whether the matrix is the identity, to the bit.
bool IsIdentity(const Core::Matrix4& x)
{
    static const Core::Matrix4 identity;
#if defined(__SSE2__)
    __m128i same = _mm_set1_epi32(-1);
    for (int r = 0; r < 4; ++r)
        same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x.m[r])),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(identity.m[r]))));
    return _mm_movemask_epi8(same) == 0xffff;
#else
    return std::memcmp(&x, &identity, sizeof(Core::Matrix4)) == 0;
#endif
}

// Whether a product with the identity on either side gives the matrix back to the bit.
// Each entry of such a product is the entry times 1 plus the other entries of its row
// (or column) times +0: those zeros leave a number that is not zero as it is and keep a
// +0, but turn a -0 into +0, an infinity into a NaN, and a denormal is flushed where the
// thread flushes them. So it holds when every entry is +0 or a finite normal number.
bool KeptByIdentityProduct(const Core::Matrix4& x)
{
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32(0x7f800000);
    const __m128i zero = _mm_setzero_si128();
    __m128i bad = zero;
    for (int r = 0; r < 4; ++r) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x.m[r]));
        const __m128i e = _mm_and_si128(bits, exponent);
        const __m128i notFinite = _mm_cmpeq_epi32(e, exponent);
        const __m128i tiny = _mm_andnot_si128(_mm_cmpeq_epi32(bits, zero), _mm_cmpeq_epi32(e, zero));
        bad = _mm_or_si128(bad, _mm_or_si128(notFinite, tiny));
    }
    return _mm_movemask_epi8(bad) == 0;
#else
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            uint32_t bits = 0;
            std::memcpy(&bits, &x.m[r][c], sizeof(bits));
            const uint32_t e = bits & 0x7f800000u;
            if (e == 0x7f800000u || (e == 0 && bits != 0))
                return false;
        }
    return true;
#endif
}

Core::Vector3 WorldPosition(const Core::Matrix4& world) { return Core::Vector3(world.m[3][0], world.m[3][1], world.m[3][2]); }

// Unit copy of v; a vector of length 0 stays as it is.
Core::Vector3 Normalised(const Core::Vector3& v)
{
    const float length = v.Length();
    return length != 0.0f ? v * (1.0f / length) : v;
}

} // namespace

// ---------------------------------------------------------------------------------------
// BakedTransformTrack
// ---------------------------------------------------------------------------------------

BakedTransformTrack::BakedTransformTrack() = default;

BakedTransformTrack::~BakedTransformTrack() { delete[] m_frames; }

void BakedTransformTrack::SetFrames(Core::Matrix4* frames, uint32_t count, float rate, int32_t id)
{
    if (frames != m_frames)
        delete[] m_frames;
    m_frames = frames;
    m_frameCount = frames ? count : 0;
    m_frameRate = rate;
    m_id = id;
    if (m_frames && m_frameCount > 0)
        m_rest = m_frames[0];
}

void BakedTransformTrack::CopyInto(BakedTransformTrack& destination) const
{
    if (&destination == this)
        return;
    destination.m_rest = m_rest;
    if (m_frames && m_frameCount > 0) {
        Core::Matrix4* frames = new Core::Matrix4[m_frameCount];
        for (uint32_t i = 0; i < m_frameCount; ++i)
            frames[i] = m_frames[i];
        delete[] destination.m_frames;
        destination.m_frames = frames;
        destination.m_frameCount = m_frameCount;
        destination.m_frameRate = m_frameRate;
        destination.m_id = m_id;
    }
}

void BakedTransformTrack::Evaluate(double time)
{
    if (!m_frames || m_frameCount < 2) {
        m_current = m_rest;
        return;
    }
    const double f = time * static_cast<double>(m_frameRate);
    if (!std::isfinite(f)) {
        m_current = m_frames[0];
        return;
    }
    // The track loops: the frame index is taken modulo the frame count, never negative,
    // so times before 0 or far beyond the end stay inside the frames.
    const double whole = std::floor(f);
    const double a = f - whole;
    double wrapped = std::fmod(whole, static_cast<double>(m_frameCount));
    if (wrapped < 0.0)
        wrapped += static_cast<double>(m_frameCount);
    const uint64_t i = static_cast<uint64_t>(wrapped) % m_frameCount;
    const uint64_t j = (i + 1) % m_frameCount;
    const float wa = static_cast<float>(1.0 - a);
    const float wb = static_cast<float>(a);
    const float* first = m_frames[i].Data();
    const float* second = m_frames[j].Data();
    float* out = m_current.Data();
    for (int k = 0; k < 16; ++k)
        out[k] = wa * first[k] + wb * second[k];
}

// ---------------------------------------------------------------------------------------
// Node: construction
// ---------------------------------------------------------------------------------------

Node::Node()
{
    m_localTransformOverrideInput.AddAcceptedType(kTypeId);
    for (uint32_t i = 0; i < kNumTransformChannels; ++i) {
        m_transform[i].m_name = kTransformNames[i];
        m_transform[i].SetDefaultValue(i >= kScaleX ? 1.0f : 0.0f);
        if (i >= kRotationHeading && i <= kRotationBank)
            m_transform[i].m_flags |= Core::Envelope::kFlagAngle;
        m_channelMap[i] = -1;
        m_channelScale[i] = 1.0f;
        m_channelOffset[i] = 0.0f;
    }
    for (uint32_t i = 0; i < 3; ++i)
        m_worldPosition[i].m_name = kWorldPositionNames[i];
}

Node::~Node()
{
    for (uint32_t i = 0; i < m_bakedTracks.GetCount(); ++i)
        delete m_bakedTracks.At(i);
}

uint64_t Node::GetTypeId() const { return kTypeId; }

Core::BaseNode* Node::CreateClone()
{
    if (GetTypeId() != kTypeId)
        ORV_LOG(1, kModule) << "Missing clone implementation - falling through to Node::CreateClone()";
    return new Node();
}

Envelope& Node::GetAlignmentEnvelope()
{
    if (!m_alignmentEnvelope)
        m_alignmentEnvelope = std::make_unique<Envelope>();
    return *m_alignmentEnvelope;
}

void Node::SetIdText(int32_t id)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", id);
    m_idText = text;
}

uint32_t Node::GetInputs(InputList& out)
{
    out.Add(&m_transformModifiersInput);
    out.Add(&m_targetNodeInput);
    out.Add(&m_localTransformOverrideInput);
    return BaseNode::GetInputs(out);
}

uint32_t Node::GetEnvelopes(EnvelopeList& out)
{
    if (!m_useBakedTrack)
        for (Envelope& envelope : m_transform)
            out.Add(&envelope);
    for (Envelope& envelope : m_worldPosition)
        out.Add(&envelope);
    return out.GetCount();
}

void Node::GetLocalBounds(Core::BoundingBox& out)
{
    out = Core::BoundingBox(Core::Vector3(-0.001f, -0.001f, -0.001f), Core::Vector3(0.001f, 0.001f, 0.001f));
}

// ---------------------------------------------------------------------------------------
// Baked tracks
// ---------------------------------------------------------------------------------------

BakedTransformTrack* Node::GetOrAddBakedTrack(int32_t id)
{
    if (BakedTransformTrack* track = FindBakedTrack(id))
        return track;
    BakedTransformTrack* track = new BakedTransformTrack();
    track->m_id = id;
    m_bakedTracks.PushBack(track);
    return track;
}

BakedTransformTrack* Node::FindBakedTrack(int32_t id) const
{
    for (uint32_t i = 0; i < m_bakedTracks.GetCount(); ++i)
        if (m_bakedTracks.At(i)->m_id == id)
            return m_bakedTracks.At(i);
    return nullptr;
}

void Node::SelectBakedTrack(int32_t id)
{
    m_selectedBakedTrack = 0;
    for (uint32_t i = 0; i < m_bakedTracks.GetCount(); ++i)
        if (m_bakedTracks.At(i)->m_id == id)
            m_selectedBakedTrack = i;
}

// ---------------------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------------------

void Node::EvaluateEnvelopes(RenderContext& context, double time, int32_t extra)
{
    BaseNode::EvaluateEnvelopes(context, time, extra);

    if (m_motionSourceNode) {
        const float sourceTime = static_cast<float>(time - static_cast<double>(m_channelTimeOffset));
        for (uint32_t i = 0; i < kNumTransformChannels; ++i) {
            const int32_t c = m_channelMap[i];
            if (c < 0 || c >= static_cast<int32_t>(kNumTransformChannels))
                continue;
            const float value = m_motionSourceNode->m_transform[c].Evaluate(sourceTime);
            double offset = m_channelOffset[i];
            if (i >= kRotationHeading && i <= kRotationBank)
                offset *= kDegreesToRadians;
            m_transform[i].m_value = value * m_channelScale[i] + static_cast<float>(offset);
        }
    }
    if (m_headingSourceNode)
        GetAlignmentEnvelope().Evaluate(static_cast<float>(time));
    if (m_useBakedTrack && m_selectedBakedTrack < m_bakedTracks.GetCount())
        m_bakedTracks.At(m_selectedBakedTrack)->Evaluate(time);
}

void Node::PrefetchFrameFields(uint32_t level)
{
    switch (level) {
    case 0: {
        // The switches and links, the evaluated vectors and baked track count, the inputs'
        // connection counts, the four matrices and each envelope's first line.
        Core::PrefetchLine(&m_useBakedTrack);
        Core::PrefetchLine(&m_evaluatedPosition);
        Core::PrefetchLine(&m_bakedTracks);
        Core::PrefetchLine(&m_transformModifiersInput);
        Core::PrefetchLine(&m_localTransformOverrideInput);
        Core::PrefetchLine(&m_targetNodeInput);
        Core::PrefetchLine(&m_localMatrix);
        Core::PrefetchLine(&m_inheritedMatrix);
        Core::PrefetchLine(&m_pivotInverse);
        Core::PrefetchLine(&m_pivotMatrix);
        for (const Envelope& envelope : m_transform)
            Core::PrefetchLine(&envelope);
        for (const Envelope& envelope : m_worldPosition)
            Core::PrefetchLine(&envelope);
        break;
    }
    case 1:
    case 2: {
        const Core::Keyframe* fetched = nullptr;
        for (const Envelope& envelope : m_transform) {
            const Core::Keyframe* track = envelope.GetKeyframe();
            if (!track || track == fetched)
                continue;
            if (level == 1)
                track->PrefetchFields();
            else
                track->PrefetchKeys();
            fetched = track;
        }
        break;
    }
    default:
        break;
    }
}

void Node::ComputeLocalTransform(BaseNode* parent)
{
    Node* parentNode = parent && parent->IsKindOf(kTypeId) ? static_cast<Node*>(parent) : nullptr;

    if (m_useBakedTrack && m_selectedBakedTrack < m_bakedTracks.GetCount()) {
        m_localMatrix = m_bakedTracks.At(m_selectedBakedTrack)->m_current;
        if (parentNode)
            m_inheritedMatrix = parentNode->m_localMatrix;
    } else {
        const float px = m_transform[kPositionX].GetValue();
        const float py = m_transform[kPositionY].GetValue();
        const float pz = m_transform[kPositionZ].GetValue();
        float heading = m_transform[kRotationHeading].GetValue();
        float pitch = m_transform[kRotationPitch].GetValue();
        float bank = m_transform[kRotationBank].GetValue();
        const float sx = m_transform[kScaleX].GetValue();
        const float sy = m_transform[kScaleY].GetValue();
        const float sz = m_transform[kScaleZ].GetValue();
        if (m_headingSourceNode) {
            heading = m_headingSourceNode->m_worldRotation.y;
            pitch = GetAlignmentEnvelope().GetValue();
        }
        if (m_bankSourceNode)
            bank = m_bankSourceNode->m_worldRotation.z;

        m_evaluatedRotation = Core::Vector3(pitch, heading, bank);
        m_evaluatedScale = Core::Vector3(sx, sy, sz);
        m_evaluatedPosition = Core::Vector3(px, py, pz);

        // Scale and rotation act about the pivot; the translation comes last. Without a
        // pivot (both pivot matrices the identity) the products with them are left out
        // where they give their other factor back to the bit.
        const Core::Matrix4 scaling = Core::Matrix4::Scaling(sx, sy, sz);
        const Core::Matrix4 rotation = Core::Matrix4::RotationHPB(pitch, heading, bank);
        Core::Matrix4 aboutPivot;
        if (IsIdentity(m_pivotInverse) && IsIdentity(m_pivotMatrix) && KeptByIdentityProduct(scaling)) {
            aboutPivot = scaling * rotation;
            if (!KeptByIdentityProduct(aboutPivot))
                aboutPivot = aboutPivot * m_pivotMatrix;
        } else {
            aboutPivot = m_pivotInverse * scaling * rotation * m_pivotMatrix;
        }
        const Core::Matrix4 translation = Translation(px, py, pz);
        m_localMatrix = aboutPivot * translation;

        m_inheritedMatrix = Core::Matrix4();
        if (parentNode) {
            m_inheritedMatrix = parentNode->m_localMatrix;
            if (m_inheritanceMask == kInheritAll) {
                // everything inherited: nothing to adjust
            } else if (m_inheritanceMask & kWorldPositionOnly) {
                const Core::Vector3 p = WorldPosition(parent->m_world);
                m_localMatrix = m_localMatrix * Translation(p.x, p.y, p.z) * Core::Matrix4::Inverse(parent->m_world);
            } else {
                const uint32_t mask = m_inheritanceMask;
                const Core::Vector3& pp = parentNode->m_evaluatedPosition;
                const Core::Vector3& pr = parentNode->m_evaluatedRotation;
                const Core::Vector3& ps = parentNode->m_evaluatedScale;
                const Core::Matrix4 tp = Translation((mask & kInheritPositionX) ? pp.x : 0.0f,
                                                     (mask & kInheritPositionY) ? pp.y : 0.0f,
                                                     (mask & kInheritPositionZ) ? pp.z : 0.0f);
                const Core::Matrix4 rp = Core::Matrix4::RotationHPB((mask & kInheritPitch) ? pr.x : 0.0f,
                                                                    (mask & kInheritHeading) ? pr.y : 0.0f,
                                                                    (mask & kInheritBank) ? pr.z : 0.0f);
                const Core::Matrix4 sp = Core::Matrix4::Scaling((mask & kInheritScaleX) ? ps.x : 1.0f,
                                                                (mask & kInheritScaleY) ? ps.y : 1.0f,
                                                                (mask & kInheritScaleZ) ? ps.z : 1.0f);
                m_inheritedMatrix = sp * rp * tp;

                if (ps.x <= kMinimumScale || ps.y <= kMinimumScale || ps.z <= kMinimumScale) {
                    m_localMatrix = aboutPivot;
                } else {
                    // The own translation moves the node within the parent's full local
                    // frame; rotation and scale sit in the inherited frame.
                    const Core::Matrix4 k = parentNode->m_localMatrix * Core::Matrix4::Inverse(m_inheritedMatrix);
                    m_localMatrix = aboutPivot * (Core::Matrix4::Inverse(k) * translation * k);
                }
            }
        }
    }

    if (m_localTransformOverrideInput.GetConnectionCount() > 0) {
        Core::BaseNode* source = m_localTransformOverrideInput.GetNode(0);
        if (source && source->IsKindOf(kTypeId))
            m_localMatrix = static_cast<Node*>(source)->m_localMatrix;
    }
}

void Node::ComputeTransform(RenderContext& context, BaseNode* parent)
{
    // Aim: the last active "Target Node" connection wins over the scene-file target.
    Core::BaseNode* target = m_targetNode;
    for (uint32_t i = 0; i < m_targetNodeInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_targetNodeInput.GetNode(i);
        if (node && node->IsActiveAt(context.m_globalTime - node->GetStartTime()))
            target = node;
    }
    if (target) {
        Core::Vector3 q(m_transform[kPositionX].GetValue(), m_transform[kPositionY].GetValue(),
                        m_transform[kPositionZ].GetValue());
        if (parent)
            q = Core::TransformPoint(q, parent->m_world);
        Core::Vector3 d = WorldPosition(target->m_world) - q;
        if (parent && parent->m_worldScale.x * parent->m_worldScale.y * parent->m_worldScale.z > 0.0f)
            d = Core::TransformNormal(Normalised(d), Core::Matrix4::Inverse(parent->m_world));
        d = Normalised(d);
        const float xz = std::sqrt(d.x * d.x + d.z * d.z);
        if (xz != 0.0f) {
            d.x /= xz;
            d.z /= xz;
        }
        const float dy = d.y > 1.0f ? 1.0f : (d.y < -1.0f ? -1.0f : d.y);
        m_transform[kRotationHeading].m_value = std::atan2(d.x, d.z);
        m_transform[kRotationPitch].m_value = -std::asin(dy);
    }

    ComputeLocalTransform(parent);

    m_parentFrame = parent ? parent->m_world : Core::Matrix4();
    if (parent && m_inheritanceMask != kInheritAll)
        m_parentFrame = m_inheritedMatrix * parent->m_parentFrame;
    m_world = m_localMatrix * m_parentFrame;

    bool modified = false;
    for (uint32_t i = 0; i < m_transformModifiersInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_transformModifiersInput.GetNode(i);
        if (!node || !node->IsKindOf(kTypeId) || node->IsKindOf(13))
            continue;
        const Core::Matrix4& m = node->m_world;
        switch (static_cast<Node*>(node)->m_transformModifierApplyMode) {
        case kApplyMultiplyAfter:
            m_world = m_world * m;
            break;
        case kApplyMultiplyBefore:
            m_world = m * m_world;
            break;
        default:
            m_world = m;
            break;
        }
        modified = true;
    }
    if (modified)
        m_localMatrix = m_world * Core::Matrix4::Inverse(m_parentFrame);

    if (parent) {
        m_worldRotation = m_evaluatedRotation + parent->m_worldRotation;
        m_worldScale = Core::Vector3(m_evaluatedScale.x * parent->m_worldScale.x, m_evaluatedScale.y * parent->m_worldScale.y,
                                     m_evaluatedScale.z * parent->m_worldScale.z);
    } else {
        m_worldRotation = m_evaluatedRotation;
        m_worldScale = m_evaluatedScale;
    }

    // Other nodes read the world position through these envelopes' inputs.
    const Core::Vector3 position = WorldPosition(m_world);
    m_worldPosition[0].SetDefaultValue(position.x);
    m_worldPosition[1].SetDefaultValue(position.y);
    m_worldPosition[2].SetDefaultValue(position.z);
}

Core::Matrix4 Node::GetInheritedTransform(BaseNode* parent)
{
    if (!parent || m_inheritanceMask == kInheritAll || !parent->IsKindOf(kTypeId))
        return Core::Matrix4();
    Node* p = static_cast<Node*>(parent);
    const uint32_t mask = m_inheritanceMask;
    Core::Matrix4 m;
    constexpr uint32_t rotationBits = kInheritHeading | kInheritPitch | kInheritBank;
    constexpr uint32_t scaleBits = kInheritScaleX | kInheritScaleY | kInheritScaleZ;
    constexpr uint32_t positionBits = kInheritPositionX | kInheritPositionY | kInheritPositionZ;
    if ((mask & rotationBits) != rotationBits) {
        const Core::Vector3& r = p->m_evaluatedRotation;
        m = Core::Matrix4::RotationHPB((mask & kInheritPitch) ? 0.0f : r.x, (mask & kInheritHeading) ? 0.0f : r.y,
                                       (mask & kInheritBank) ? 0.0f : r.z);
    }
    if ((mask & scaleBits) != scaleBits) {
        m = Core::Matrix4::Scaling((mask & kInheritScaleX) ? 1.0f : p->m_transform[kScaleX].GetValue(),
                                   (mask & kInheritScaleY) ? 1.0f : p->m_transform[kScaleY].GetValue(),
                                   (mask & kInheritScaleZ) ? 1.0f : p->m_transform[kScaleZ].GetValue()) *
            m;
    }
    if ((mask & positionBits) != positionBits) {
        if (!(mask & kInheritPositionX))
            m.m[3][0] = p->m_transform[kPositionX].GetValue();
        if (!(mask & kInheritPositionY))
            m.m[3][1] = p->m_transform[kPositionY].GetValue();
        if (!(mask & kInheritPositionZ))
            m.m[3][2] = p->m_transform[kPositionZ].GetValue();
    }
    return Core::Matrix4::Inverse(m);
}

void Node::UpdateOffsetMatrix()
{
    // Pivot rotation is kept as heading, pitch, bank.
    m_pivotMatrix = Core::Matrix4::RotationHPB(m_pivotRotation.y, m_pivotRotation.x, m_pivotRotation.z);
    m_pivotMatrix.SetTranslation(m_pivotPosition.x, m_pivotPosition.y, m_pivotPosition.z);
    m_pivotInverse = Core::Matrix4::Inverse(m_pivotMatrix);
}

// ---------------------------------------------------------------------------------------
// Reset and copying
// ---------------------------------------------------------------------------------------

void Node::ResetTransforms(BaseNode* parent)
{
    {
        EnvelopeFrame envelopes(*this);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
            if (envelopes[i])
                envelopes[i]->Evaluate(0.0f);
    }
    {
        RenderContext fresh;
        UpdateOffsetMatrix();
        ComputeTransform(fresh, parent);
    }
    if (m_headingSourceNode && parent && !GetAlignmentEnvelope().GetKeyframe())
        BuildAlignmentKeyframe(parent);
    BaseNode::ResetTransforms(parent);
}

void Node::BuildAlignmentKeyframe(BaseNode* parent)
{
    float endTime = 0.0f;
    for (const Envelope& envelope : m_transform) {
        const Core::Keyframe* keyframe = envelope.GetKeyframe();
        if (keyframe && keyframe->GetNumKeys() >= 2 && keyframe->GetEndTime() > endTime)
            endTime = keyframe->GetEndTime();
    }

    Core::Keyframe* keyframe = new Core::Keyframe();
    keyframe->Create(1, false);
    keyframe->SetPreBehaviour(Core::kBehaviourConstant);
    keyframe->SetPostBehaviour(Core::kBehaviourConstant);

    // Key i at i x 0.2 s holds half the distance travelled up to then.
    Core::Vector3 previous;
    float distance = 0.0f;
    for (int32_t step = 0; static_cast<double>(step) * kAlignmentStep < endTime; ++step) {
        const double t = static_cast<double>(step) * kAlignmentStep;
        RenderContext fresh;
        fresh.m_time = t;
        fresh.m_secondTime = t;
        fresh.m_globalTime = t;
        parent->EvaluateTransformHierarchy(nullptr, fresh);
        const Core::Vector3 position = WorldPosition(m_world);
        if (step > 0)
            distance += (position - previous).Length();
        previous = position;

        Core::KeyframeKey* key = keyframe->NewKey();
        key->SetFrame(step * 20, 100.0);
        key->m_values[0] = distance * 0.5f;
        key->m_interp = Core::kInterpLinear;
        keyframe->AddKey(key, false);
    }
    keyframe->RebuildIndex();
    GetAlignmentEnvelope().SetOwnedKeyframe(keyframe, 0);
    keyframe->Release();
}

void Node::CopyTo(BaseNode* destination)
{
    if (!destination || destination == this)
        return;
    destination->ShareAnimationFrom(this);
    destination->m_inheritanceMask = m_inheritanceMask;
    if (!destination->IsKindOf(kTypeId))
        return;
    Node* d = static_cast<Node*>(destination);
    d->m_name = m_name;
    d->m_idText = m_idText;
    d->m_pivotRotation = m_pivotRotation;
    d->m_pivotPosition = m_pivotPosition;
    for (uint32_t i = 0; i < kNumTransformChannels; ++i)
        Core::Envelope::ShareKeyframe(&m_transform[i], &d->m_transform[i]);
    for (uint32_t i = 0; i < m_bakedTracks.GetCount(); ++i)
        m_bakedTracks.At(i)->CopyInto(*d->GetOrAddBakedTrack(static_cast<int32_t>(i)));
    d->m_useBakedTrack = m_useBakedTrack;
    if (m_headingSourceNode && m_alignmentEnvelope && m_alignmentEnvelope->GetKeyframe() &&
        !d->GetAlignmentEnvelope().GetKeyframe())
        d->GetAlignmentEnvelope().SetKeyframe(m_alignmentEnvelope->GetKeyframe(), 0.0f, 0);
}

} // namespace Orvane::Scenegraph

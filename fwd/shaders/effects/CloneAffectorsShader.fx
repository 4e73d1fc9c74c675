// Cloner effectors: each technique changes the clones of a clone-instance buffer (one
// thread per clone slot, 64 per group), moving, turning, scaling, recolouring or killing
// them, weighted by a falloff shape. Matrices multiply row vectors from the left.
#include "ShaderSharedStructures.h"
#include "ShaderRandom.h"
#include "SimplexNoise.h"
#include "QuaternionFunctions.h"

// Per-clone spring state, kept per clone index. Scalars only, so the layout equals std430.
struct SpringExtentData
{
    float PosX, PosY, PosZ;
    float RotX, RotY, RotZ;
    float ScaleX, ScaleY, ScaleZ;
    float PosTime;
    float RotTime;
    float ScaleTime;
};

RWStructuredBuffer<CloneInstance> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;
StructuredBuffer<CloneInstance> CloneInstanceBuffer : CLONEINSTANCEBUFFER;
StructuredBuffer<uint> CloneCountBuffer : CLONECOUNTBUFFER;
StructuredBuffer<SpringExtentData> SpringExtentBuffer : SPRINGEXTENTBUFFER;
RWStructuredBuffer<SpringExtentData> RWSpringExtentBuffer : RWSPRINGEXTENTBUFFER;
Texture2D<float4> EffectorImage : EFFECTORIMAGE;
Texture2D<float> FFTLookupTexture : FFTLOOKUPTEXTURE;

float4x4 CloneFalloffTransform : CLONEFALLOFFTRANSFORM;
float4x4 EffectorWorldTransform : EFFECTORWORLDTRANSFORM;
float4x4 CloneTargetTransform : CLONETARGETTRANSFORM;
float4x4 MappingTransform : MAPPINGTRANSFORM;
float3 AffectorTranslation : AFFECTORTRANSLATION;
float3 AffectorRotation : AFFECTORROTATION;
float3 AffectorScale : AFFECTORSCALE;
uint AffectorChannelsActive : AFFECTORCHANNELSACTIVE;
uint ApplyModePosition : AFFECTORCHANNELAPPLYMODEPOSITION;
uint ApplyModeRotation : AFFECTORCHANNELAPPLYMODEROTATION;
uint ApplyModeScale : AFFECTORCHANNELAPPLYMODESCALE;
uint FalloffMode : CLONEFALLOFFMODE;
float3 LinearFalloffAxis : LINEARFALLOFFAXIS;
float3 InvLinearFalloffSize : INVLINEARFALLOFFSIZE;
float InnerFalloff : INNERFALLOFF;
float FalloffPower : FALLOFFPOWER;
int InvertFalloff : INVERTFALLOFF;
float ColourBlendAmount : COLOURBLENDAMOUNT;
float NoiseScale : NOISESCALE;
float BlendAmount : BLENDAMOUNT;
float AnimationTime : ANIMATIONTIME;
float AnimationRate : ANIMATIONRATE;
float TimeDelta : TIMEDELTA;
float3 SineWeights : SINEWEIGHTS;
float SineTime : SINETIME;
float FFTLookupScale : FFTLOOKUPSCALE;
int SineScaleBiasEnabled : SINESCALEBIASENABLED;
int UseAbsValueEnabled : USEABSVALUEENABLED;
float RippleSpeed : RIPPLESPEED;
float RipplePeakPower : RIPPLEPEAKPOWER;
float RippleScale : RIPPLESCALE;
float RippleRepeatRate : RIPPLEREPEATRATE;
int UseUniformScale : USEUNIFORMSCALE;
int InvertDirection : INVERTDIRECTION;
int AffectorDirection : AFFECTORDIRECTION;
int SpaceMode : SPACEMODE;
int FunctionMode : FUNCTIONMODE;
int NumOctaves : NUMOCTAVES;
float Lacunarity : LACUNARITY;
float Gain : GAIN;
uint MappingType : MAPPINGTYPE;
uint MappingSourceChannel : MAPPINGSOURCECHANNEL;
float2 UVScale : UVSCALE;
float2 UVOffset : UVOFFSET;
int Seed : SEED;
int SourceChannel : SOURCECHANNEL;
int ModulateFunction : MODULATEFUNCTION;
float SourceScale : SOURCESCALE;
float SourceOffset : SOURCEOFFSET;
float SpringSpeed : SPRINGSPEED;
float SpringDampening : SPRINGDAMPENING;

SamplerState EffectorClampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

SamplerState EffectorWrapSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

#define CHANNEL_POSITION 1
#define CHANNEL_ROTATION 2
#define CHANNEL_SCALE 4
#define APPLY_ADD 0
#define APPLY_MULTIPLY 1
#define APPLY_ABSOLUTE 2

// ---- Falloff -------------------------------------------------------------------------------

float3 FalloffPosition(float3 c)
{
    return mul(float4(c, 1.0), CloneFalloffTransform).xyz;
}

float FalloffWeight(float3 q)
{
    float f = 1.0;
    bool shaped = false;
    float v = 0.0;
    if (FalloffMode == 5) {
        v = max(max(dot(LinearFalloffAxis, q), 0.0) - InnerFalloff, 0.0) * dot(LinearFalloffAxis, InvLinearFalloffSize);
        shaped = true;
    } else if (FalloffMode == 6 || FalloffMode == 9) {
        v = max(length(q) - InnerFalloff, 0.0) * InvLinearFalloffSize.x;
        shaped = true;
    } else if (FalloffMode == 1) {
        float3 b = max(abs(q) - InnerFalloff, 0.0) * InvLinearFalloffSize;
        v = max(max(b.x, b.y), b.z);
        shaped = true;
    }
    if (shaped) {
        f = clamp(1.0 - v, 0.0, 1.0);
        if (InvertFalloff != 0)
            f = 1.0 - f;
        f = pow(f, FalloffPower);
    }
    return f;
}

// ---- Applying the amounts ------------------------------------------------------------------

// The rotation matrix Rz x Rx x Ry of Euler angles a.
float3x3 EulerRotation(float3 a)
{
    float cx = cos(a.x), sx = sin(a.x);
    float cy = cos(a.y), sy = sin(a.y);
    float cz = cos(a.z), sz = sin(a.z);
    float3x3 rx = float3x3(1.0, 0.0, 0.0, 0.0, cx, sx, 0.0, -sx, cx);
    float3x3 ry = float3x3(cy, 0.0, -sy, 0.0, 1.0, 0.0, sy, 0.0, cy);
    float3x3 rz = float3x3(cz, sz, 0.0, -sz, cz, 0.0, 0.0, 0.0, 1.0);
    return mul(mul(rz, rx), ry);
}

void ApplyAmounts(inout CloneInstance clone, float3 t, float3 r, float3 s, float w)
{
    if ((AffectorChannelsActive & CHANNEL_ROTATION) != 0) {
        float3 e = clone.m_rotation;
        float4 u = clone.m_rotQuat;
        if (ApplyModeRotation == APPLY_MULTIPLY) {
            e = e * lerp(float3(1.0, 1.0, 1.0), r, w);
            u = QuatNormalise(QuatMul(QuaternionFromEulers(lerp(float3(0.0, 0.0, 0.0), r, w)), u));
        } else if (ApplyModeRotation == APPLY_ABSOLUTE) {
            e = lerp(e, clone.m_origRotation + r, w);
            u = QuatNormalise(QuatSlerp(u, QuaternionFromEulers(clone.m_origRotation + r), w));
        } else {
            e = e + r * w;
            u = QuatNormalise(QuatMul(QuaternionFromEulers(r * w), u));
        }
        clone.m_rotation = lerp(clone.m_rotation, e, BlendAmount);
        clone.m_rotQuat = QuatNormalise(QuatSlerp(clone.m_rotQuat, u, BlendAmount));
    }
    if ((AffectorChannelsActive & CHANNEL_SCALE) != 0) {
        float3 scaled;
        if (ApplyModeScale == APPLY_MULTIPLY)
            scaled = clone.m_scale * lerp(float3(1.0, 1.0, 1.0), s, w);
        else if (ApplyModeScale == APPLY_ABSOLUTE)
            scaled = lerp(clone.m_scale, clone.m_origScale + s, w);
        else
            scaled = clone.m_scale + s * w;
        clone.m_scale = lerp(clone.m_scale, scaled, BlendAmount);
    }
    if ((AffectorChannelsActive & CHANNEL_POSITION) != 0) {
        if (SpaceMode == 2)
            t = mul(t, EulerRotation(clone.m_rotation));
        else if (SpaceMode == 0)
            t = mul(float4(t, 0.0), EffectorWorldTransform).xyz;
        float3 moved;
        if (ApplyModePosition == APPLY_MULTIPLY)
            moved = clone.m_position * lerp(float3(1.0, 1.0, 1.0), t, w);
        else if (ApplyModePosition == APPLY_ABSOLUTE)
            moved = lerp(clone.m_position, clone.m_origPosition + t, w);
        else
            moved = clone.m_position + t * w;
        clone.m_position = lerp(clone.m_position, moved, BlendAmount);
    }
}

// ---- Common start --------------------------------------------------------------------------

struct EffectorInput
{
    float3 c; // world position
    float3 q; // falloff-space position
    float w;  // falloff weight
};

EffectorInput BeginEffector(CloneInstance clone)
{
    EffectorInput input;
    // The record's matrices hold the program's row-major bytes, which a structured buffer
    // reads as column-major: the read matrix is the transpose, so (p, 1) x M is M' x (p, 1).
    input.c = SpaceMode == 1 ? clone.m_position : mul(clone.m_parentTransform, float4(clone.m_position, 1.0)).xyz;
    input.q = FalloffPosition(input.c);
    input.w = FalloffWeight(input.q);
    return input;
}

// ---- Directions ----------------------------------------------------------------------------

float3 DirectionPosition(float3 q)
{
    if (AffectorDirection == 1) {
        float r = length(q.xy);
        float2 d = r > 0.001 ? q.xy / r : float2(0.0, 1.0);
        return float3(atan2(d.y, d.x), r, q.z);
    }
    if (AffectorDirection == 2) {
        float r = length(q);
        float3 d = r > 0.0001 ? q / r : float3(0.0, 1.0, 0.0);
        return float3(atan2(d.y, d.x), r, acos(d.z));
    }
    return q;
}

float3 DirectionTranslation(float3 q)
{
    float3 T = AffectorTranslation;
    if (AffectorDirection == 1) {
        float r = length(q.xy);
        float2 d = r > 0.0001 ? q.xy / r : float2(0.0, 0.0);
        return float3(T.x * d.x + T.y * d.y, T.x * d.y + T.y * d.x, T.z);
    }
    if (AffectorDirection == 2) {
        float r = length(q);
        float3 d = r > 0.0001 ? q / r : float3(0.0, 0.0, 0.0);
        return d * T.x;
    }
    return T;
}

// ---- Sources and mappings ------------------------------------------------------------------

float SourceValue(float3 c, float3 e, float3 s, uint index)
{
    float3 y = FalloffPosition(c);
    float v;
    if (SourceChannel == 0)
        v = y.x;
    else if (SourceChannel == 1)
        v = y.y;
    else if (SourceChannel == 2)
        v = y.z;
    else if (SourceChannel == 3)
        v = length(y);
    else if (SourceChannel == 4)
        v = length(s) / length(float3(1.0, 1.0, 1.0));
    else if (SourceChannel == 5)
        v = abs(FbmSnoise4(float4(c * NoiseScale, AnimationTime), 4, Lacunarity, Gain)) * 2.0;
    else if (SourceChannel == 6)
        v = float(index) * 0.01;
    else
        v = NormalisedRand(3 * index + 17);
    return v * SourceScale + SourceOffset;
}

float Modulate(float v)
{
    if (ModulateFunction == 0)
        return clamp(v, 0.0, 1.0);
    if (ModulateFunction == 1)
        return frac(v);
    return sin(v) * 0.5 + 0.5;
}

float2 MappingUV(float3 q, float3 c)
{
    float4 m = mul(float4(MappingSourceChannel == 1 ? c : q, 1.0), MappingTransform);
    float2 uv = m.xy * 0.5 + 0.5;
    if (MappingType == 2) {
        float3 a = abs(m.xyz);
        if (a.x > a.y && a.x > a.z)
            uv = m.zy * 0.5 + 0.5;
        else if (a.y > a.x && a.y > a.z)
            uv = m.xz * 0.5 + 0.5;
    } else if (MappingType == 3) {
        float3 n = normalize(m.xyz);
        uv = float2(atan2(n.x, n.z) * 0.1591549430918953 + 0.5, 0.5 - asin(n.y) * 0.31830988618379);
    } else if (MappingType == 5) {
        uv = (m.xy / m.w) * 0.5 + 0.5;
    }
    return uv * UVScale + UVOffset;
}

// Nearest integers, ties to even.
float3 NearestEven(float3 x)
{
    float3 r = floor(x + 0.5);
    float3 excess = r - x;
    [unroll] for (int i = 0; i < 3; i++) {
        if (excess[i] == 0.5 && fmod(r[i], 2.0) != 0.0)
            r[i] -= 1.0;
    }
    return r;
}

// ---- Ripples -------------------------------------------------------------------------------

float Ripple(float dist, float t, float start, float scale, float power)
{
    float radius = max(t - start, 0.0) * RippleSpeed;
    float x = (dist + radius * RippleSpeed) * 6.23;
    float g = sin(((radius - dist) / (RippleRepeatRate * RippleSpeed)) * 3.141);
    return cos(x * scale * RippleScale) * pow(clamp(1.0 - abs(g), 0.0, 1.0), power);
}

float RippleDisplacement(float dist, float t)
{
    return Ripple(dist, t, 0.0, 4.0, 1.0 * RipplePeakPower) + Ripple(dist, t, 0.25, 2.0, 0.9 * RipplePeakPower) +
           Ripple(dist, t, 0.5, 1.0, 0.8 * RipplePeakPower) + Ripple(dist, t, 0.75, 0.5, 0.6 * RipplePeakPower);
}

// ---- Techniques ----------------------------------------------------------------------------

#define EFFECTOR_START                                                          \
    CloneInstance clone = RWCloneInstanceBuffer[id.x];                          \
    if (clone.m_index == CLONE_KILLED_INDEX)                                    \
        return;                                                                 \
    EffectorInput input = BeginEffector(clone);

bool SlotInBuffer(uint slot)
{
    uint count, stride;
    RWCloneInstanceBuffer.GetDimensions(count, stride);
    return slot < count;
}

[numthreads(64, 1, 1)]
void ApplyPlainEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    ApplyAmounts(clone, AffectorTranslation, AffectorRotation, AffectorScale, input.w);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyRandomEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    uint k = uint(Seed) + 9 * clone.m_index;
    float3 t = AffectorTranslation * RandRange3(k, -1.0, 1.0);
    float3 r = AffectorRotation * RandRange3(k + 3, 0.0, 1.0);
    float3 s = AffectorScale * (UseUniformScale != 0 ? RandRange(k + 6, 0.0, 1.0).xxx : RandRange3(k + 6, 0.0, 1.0));
    ApplyAmounts(clone, t, r, s, input.w);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyTurbulenceEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    CloneInstance clone = RWCloneInstanceBuffer[id.x];
    EffectorInput input = BeginEffector(clone);
    float4 x4 = float4(input.c * NoiseScale, AnimationTime);
    float3 n = float3(FbmSnoise4(x4, NumOctaves, Lacunarity, Gain),
                      FbmSnoise4(x4 + float4(0.3, 0.7, 0.5, 0.2), NumOctaves, Lacunarity, Gain),
                      FbmSnoise4(x4 + float4(0.7, 0.3, 0.8, 0.6), NumOctaves, Lacunarity, Gain));
    ApplyAmounts(clone, AffectorTranslation * n, AffectorRotation * n,
                 AffectorScale * (UseUniformScale != 0 ? n.xxx : n), input.w);
    RWCloneInstanceBuffer[id.x] = clone;
}

// The wave value's bias and absolute value, then the amounts.
void ApplyWave(inout CloneInstance clone, EffectorInput input, float v)
{
    if (SineScaleBiasEnabled != 0)
        v = v * 0.5 + 0.5;
    if (UseAbsValueEnabled != 0)
        v = abs(v);
    ApplyAmounts(clone, DirectionTranslation(input.q) * v, AffectorRotation * v, AffectorScale * abs(v), input.w);
}

[numthreads(64, 1, 1)]
void ApplySineEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    float3 p = DirectionPosition(input.q);
    float a = dot(p, SineWeights) + SineTime;
    ApplyWave(clone, input, FunctionMode == 0 ? sin(a) : cos(a));
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyFFTEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    float3 p = DirectionPosition(input.q);
    float v = FFTLookupTexture.SampleLevel(EffectorWrapSampler, p.xz * FFTLookupScale, 0);
    v *= 1.0 - Turbulence(p * FFTLookupScale, 4) * 0.3;
    ApplyWave(clone, input, v);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyRippleEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    float3 p = DirectionPosition(input.q);
    float v = RippleDisplacement(length(p), AnimationTime);
    ApplyAmounts(clone, DirectionTranslation(input.q) * v, AffectorRotation * v, AffectorScale * abs(v), input.w);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyTargetEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    float3 g = mul(float4(input.c, 1.0), CloneTargetTransform).xyz;
    float len = length(g);
    float3 d = len > 0.000001 ? g / len : float3(0.0, 0.0, 1.0);
    float ax = asin(d.y);
    float ay = atan2(-d.x, -d.z);
    if (InvertDirection != 0) {
        ax = -asin(d.y);
        ay = atan2(d.x, d.z);
    }
    float w = input.w;
    float3 e = clone.m_rotation;
    uint bits = AffectorChannelsActive;
    if (ApplyModeRotation == APPLY_MULTIPLY) {
        if ((bits & 1) != 0)
            e.x = lerp(e.x, ax, w);
        if ((bits & 2) != 0)
            e.y = lerp(e.y, ay, w);
        if ((bits & 4) != 0)
            e.z = lerp(e.z, 0.0, w);
    } else if (ApplyModeRotation == APPLY_ABSOLUTE) {
        if ((bits & 1) != 0)
            e.x = ax * w;
        if ((bits & 2) != 0)
            e.y = ay * w;
        if ((bits & 4) != 0)
            e.z = 0.0;
    } else {
        if ((bits & 1) != 0)
            e.x += ax * w;
        if ((bits & 2) != 0)
            e.y += ay * w;
    }
    clone.m_rotation = lerp(clone.m_rotation, e, BlendAmount);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyQuantiseEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    float3 P = NearestEven(clone.m_position * (1.0 / AffectorTranslation)) * AffectorTranslation;
    float3 E = NearestEven(clone.m_rotation * (1.0 / AffectorRotation)) * AffectorRotation;
    float3 Z = NearestEven(clone.m_scale * (1.0 / AffectorScale)) * AffectorScale;
    ApplyAmounts(clone, P, E, Z, input.w);
    if (input.w * BlendAmount > 0.0001) {
        if ((AffectorChannelsActive & CHANNEL_ROTATION) != 0)
            clone.m_rotation = E;
        if ((AffectorChannelsActive & CHANNEL_SCALE) != 0)
            clone.m_scale = Z;
        if ((AffectorChannelsActive & CHANNEL_POSITION) != 0)
            clone.m_position = P;
    }
    RWCloneInstanceBuffer[id.x] = clone;
}

// The amounts by the colour's brightness, and the colour blended in.
void ApplyColour(inout CloneInstance clone, float w, float4 x)
{
    float l = (x.r + x.g + x.b) * 0.333 * x.a;
    ApplyAmounts(clone, AffectorTranslation * l, AffectorRotation * l, AffectorScale * l, w);
    clone.m_colour = lerp(clone.m_colour, x, clamp(ColourBlendAmount * w, 0.0, 1.0));
}

[numthreads(64, 1, 1)]
void ApplyImageEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    float4 x = EffectorImage.SampleLevel(EffectorClampSampler, MappingUV(input.q, input.c), 0);
    ApplyColour(clone, input.w, x);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyColourRampEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    float v = Modulate(SourceValue(input.c, clone.m_rotation, clone.m_scale, clone.m_index));
    float4 x = EffectorImage.SampleLevel(EffectorClampSampler, float2(v, 0.0), 0);
    ApplyColour(clone, input.w, x);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplyKillBoxEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (!SlotInBuffer(id.x))
        return;
    EFFECTOR_START
    if (input.w > 0.0001)
        clone.m_index = CLONE_KILLED_INDEX;
    RWCloneInstanceBuffer[id.x] = clone;
}

// ---- Springs -------------------------------------------------------------------------------

void UpdateExtent(float3 offset, inout float x, inout float y, inout float z, inout float time)
{
    float3 extent = float3(x, y, z);
    if (length(offset) >= length(extent) * pow(SpringDampening, time)) {
        x = offset.x;
        y = offset.y;
        z = offset.z;
        time = 0.0;
    } else {
        time += TimeDelta * AnimationRate;
    }
}

void UpdateSpring(CloneInstance clone, float3 position, float3 rotation, float3 scale)
{
    SpringExtentData e = SpringExtentBuffer[clone.m_index];
    UpdateExtent(clone.m_position - position, e.PosX, e.PosY, e.PosZ, e.PosTime);
    UpdateExtent(clone.m_rotation - rotation, e.RotX, e.RotY, e.RotZ, e.RotTime);
    UpdateExtent(clone.m_scale - scale, e.ScaleX, e.ScaleY, e.ScaleZ, e.ScaleTime);
    RWSpringExtentBuffer[clone.m_index] = e;
}

[numthreads(64, 1, 1)]
void UpdateSpringExtentsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= CloneCountBuffer[0])
        return;
    CloneInstance clone = RWCloneInstanceBuffer[id.x];
    if (clone.m_index == CLONE_KILLED_INDEX)
        return;
    CloneInstance before = CloneInstanceBuffer[id.x];
    UpdateSpring(clone, before.m_position, before.m_rotation, before.m_scale);
}

[numthreads(64, 1, 1)]
void UpdateSpringExtents2CS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= CloneCountBuffer[0])
        return;
    CloneInstance clone = CloneInstanceBuffer[id.x];
    if (clone.m_index == CLONE_KILLED_INDEX)
        return;
    UpdateSpring(clone, clone.m_origPosition, clone.m_origRotation, clone.m_origScale);
}

float SpringValue(float time)
{
    return cos(time * SpringSpeed) * pow(SpringDampening, time);
}

void ApplySpring(inout CloneInstance clone)
{
    SpringExtentData e = SpringExtentBuffer[clone.m_index];
    ApplyAmounts(clone, float3(e.PosX, e.PosY, e.PosZ) * SpringValue(e.PosTime),
                 float3(e.RotX, e.RotY, e.RotZ) * SpringValue(e.RotTime),
                 float3(e.ScaleX, e.ScaleY, e.ScaleZ) * SpringValue(e.ScaleTime), 1.0);
}

[numthreads(64, 1, 1)]
void ApplySpringEffectorCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= CloneCountBuffer[0])
        return;
    CloneInstance clone = CloneInstanceBuffer[id.x];
    if (clone.m_index == CLONE_KILLED_INDEX)
        return;
    ApplySpring(clone);
    RWCloneInstanceBuffer[id.x] = clone;
}

[numthreads(64, 1, 1)]
void ApplySpringEffector2CS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= CloneCountBuffer[0])
        return;
    CloneInstance clone = RWCloneInstanceBuffer[id.x];
    if (clone.m_index == CLONE_KILLED_INDEX)
        return;
    clone.m_position = clone.m_origPosition;
    clone.m_rotation = clone.m_origRotation;
    clone.m_scale = clone.m_origScale;
    ApplySpring(clone);
    RWCloneInstanceBuffer[id.x] = clone;
}

#undef EFFECTOR_START

technique11 ApplyPlainEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyPlainEffectorCS())); } }
technique11 ApplyRandomEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyRandomEffectorCS())); } }
technique11 ApplyTargetEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyTargetEffectorCS())); } }
technique11 ApplySineEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplySineEffectorCS())); } }
technique11 ApplyQuantiseEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyQuantiseEffectorCS())); } }
technique11 ApplyImageEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyImageEffectorCS())); } }
technique11 ApplyFFTEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyFFTEffectorCS())); } }
technique11 ApplyTurbulenceEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyTurbulenceEffectorCS())); } }
technique11 ApplyColourRampEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyColourRampEffectorCS())); } }
technique11 ApplyKillBoxEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyKillBoxEffectorCS())); } }
technique11 ApplyRippleEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplyRippleEffectorCS())); } }
technique11 UpdateSpringExtents { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateSpringExtentsCS())); } }
technique11 UpdateSpringExtents2 { pass P0 { SetComputeShader(CompileShader(cs_5_0, UpdateSpringExtents2CS())); } }
technique11 ApplySpringEffector { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplySpringEffectorCS())); } }
technique11 ApplySpringEffector2 { pass P0 { SetComputeShader(CompileShader(cs_5_0, ApplySpringEffector2CS())); } }

#include "FwdGpuTest.h"

#include "Core/Math/HashRandom.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Quaternion.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CloneAffectorsShader.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace CloneAffectorsTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Gpu = Orvane::Gpu;

constexpr uint32_t kCloneCount = 100;
constexpr uint32_t kKilled = 0xFFFFFFFF;

// ---- A small float3 for the CPU reference ---------------------------------------------------

struct V3 {
    float x = 0, y = 0, z = 0;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
V3 Load(const float* v) { return {v[0], v[1], v[2]}; }
void Store(float* out, V3 v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
// (v, w) x M, the xyz part.
V3 Transform(V3 v, float w, const Core::Matrix4& m)
{
    V3 r;
    for (int j = 0; j < 3; ++j)
        r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
    return r;
}
float TransformW(V3 v, const Core::Matrix4& m) { return v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]; }

// ---- The effect's parameters ------------------------------------------------------------------

struct Params {
    Core::Matrix4 falloffTransform, effectorWorld, targetTransform, mappingTransform;
    V3 T{0.5f, -1.0f, 2.0f}, R{0.3f, 0.2f, -0.4f}, S{0.5f, 1.5f, 0.25f};
    uint32_t channels = 7;
    uint32_t modePosition = 0, modeRotation = 0, modeScale = 0;
    uint32_t falloffMode = 0;
    V3 axis{1, 0, 0}, invSize{0.25f, 0.5f, 0.125f};
    float inner = 0.5f, power = 1.0f;
    int invert = 0;
    float colourBlend = 0.7f, noiseScale = 0.3f, blend = 1.0f, animationTime = 0.4f, animationRate = 2.0f,
          timeDelta = 0.05f;
    V3 sineWeights{0.7f, 0.3f, 1.1f};
    float sineTime = 0.2f, fftLookupScale = 0.3f;
    int scaleBias = 0, absValue = 0;
    float rippleSpeed = 1.5f, ripplePeak = 1.0f, rippleScale = 0.5f, rippleRepeat = 2.0f;
    int uniformScale = 0, invertDirection = 0, direction = 0, spaceMode = 1, functionMode = 0, octaves = 3;
    float lacunarity = 2.0f, gain = 0.5f;
    uint32_t mappingType = 0, mappingSource = 0;
    float uvScale[2] = {1.0f, 1.0f}, uvOffset[2] = {0.0f, 0.0f};
    int seed = 11, sourceChannel = 0, modulate = 0;
    float sourceScale = 0.2f, sourceOffset = 0.5f, springSpeed = 3.0f, springDampening = 0.6f;
};

void SetFloats(Fwd::BaseShader& effect, const char* semantic, const float* values, uint32_t count)
{
    D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic);
    if (param)
        param->SetFloatArray(values, count);
}
void SetFloat(Fwd::BaseShader& effect, const char* semantic, float value) { SetFloats(effect, semantic, &value, 1); }
void SetV3(Fwd::BaseShader& effect, const char* semantic, V3 v)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat4(v.x, v.y, v.z, 0.0f);
}
void SetV2(Fwd::BaseShader& effect, const char* semantic, const float* v)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat4(v[0], v[1], 0.0f, 0.0f);
}

void Upload(Fwd::BaseShader& e, const Params& p)
{
    e.SetBySemantic("CLONEFALLOFFTRANSFORM", p.falloffTransform);
    e.SetBySemantic("EFFECTORWORLDTRANSFORM", p.effectorWorld);
    e.SetBySemantic("CLONETARGETTRANSFORM", p.targetTransform);
    e.SetBySemantic("MAPPINGTRANSFORM", p.mappingTransform);
    SetV3(e, "AFFECTORTRANSLATION", p.T);
    SetV3(e, "AFFECTORROTATION", p.R);
    SetV3(e, "AFFECTORSCALE", p.S);
    e.SetBySemantic("AFFECTORCHANNELSACTIVE", p.channels);
    e.SetBySemantic("AFFECTORCHANNELAPPLYMODEPOSITION", p.modePosition);
    e.SetBySemantic("AFFECTORCHANNELAPPLYMODEROTATION", p.modeRotation);
    e.SetBySemantic("AFFECTORCHANNELAPPLYMODESCALE", p.modeScale);
    e.SetBySemantic("CLONEFALLOFFMODE", p.falloffMode);
    SetV3(e, "LINEARFALLOFFAXIS", p.axis);
    SetV3(e, "INVLINEARFALLOFFSIZE", p.invSize);
    SetFloat(e, "INNERFALLOFF", p.inner);
    SetFloat(e, "FALLOFFPOWER", p.power);
    e.SetBySemantic("INVERTFALLOFF", p.invert);
    SetFloat(e, "COLOURBLENDAMOUNT", p.colourBlend);
    SetFloat(e, "NOISESCALE", p.noiseScale);
    SetFloat(e, "BLENDAMOUNT", p.blend);
    SetFloat(e, "ANIMATIONTIME", p.animationTime);
    SetFloat(e, "ANIMATIONRATE", p.animationRate);
    SetFloat(e, "TIMEDELTA", p.timeDelta);
    SetV3(e, "SINEWEIGHTS", p.sineWeights);
    SetFloat(e, "SINETIME", p.sineTime);
    SetFloat(e, "FFTLOOKUPSCALE", p.fftLookupScale);
    e.SetBySemantic("SINESCALEBIASENABLED", p.scaleBias);
    e.SetBySemantic("USEABSVALUEENABLED", p.absValue);
    SetFloat(e, "RIPPLESPEED", p.rippleSpeed);
    SetFloat(e, "RIPPLEPEAKPOWER", p.ripplePeak);
    SetFloat(e, "RIPPLESCALE", p.rippleScale);
    SetFloat(e, "RIPPLEREPEATRATE", p.rippleRepeat);
    e.SetBySemantic("USEUNIFORMSCALE", p.uniformScale);
    e.SetBySemantic("INVERTDIRECTION", p.invertDirection);
    e.SetBySemantic("AFFECTORDIRECTION", p.direction);
    e.SetBySemantic("SPACEMODE", p.spaceMode);
    e.SetBySemantic("FUNCTIONMODE", p.functionMode);
    e.SetBySemantic("NUMOCTAVES", p.octaves);
    SetFloat(e, "LACUNARITY", p.lacunarity);
    SetFloat(e, "GAIN", p.gain);
    e.SetBySemantic("MAPPINGTYPE", p.mappingType);
    e.SetBySemantic("MAPPINGSOURCECHANNEL", p.mappingSource);
    SetV2(e, "UVSCALE", p.uvScale);
    SetV2(e, "UVOFFSET", p.uvOffset);
    e.SetBySemantic("SEED", p.seed);
    e.SetBySemantic("SOURCECHANNEL", p.sourceChannel);
    e.SetBySemantic("MODULATEFUNCTION", p.modulate);
    SetFloat(e, "SOURCESCALE", p.sourceScale);
    SetFloat(e, "SOURCEOFFSET", p.sourceOffset);
    SetFloat(e, "SPRINGSPEED", p.springSpeed);
    SetFloat(e, "SPRINGDAMPENING", p.springDampening);
}

// ---- The CPU reference of the effect's arithmetic ----------------------------------------------

using Clone = Fwd::CloneInstance;

Core::Quaternion FromEulers(V3 e)
{
    const Core::Quaternion qx(std::sin(e.x * 0.5f), 0, 0, std::cos(e.x * 0.5f));
    const Core::Quaternion qy(0, std::sin(e.y * 0.5f), 0, std::cos(e.y * 0.5f));
    const Core::Quaternion qz(0, 0, std::sin(e.z * 0.5f), std::cos(e.z * 0.5f));
    return qy * (qx * qz);
}
Core::Quaternion LoadQ(const float* q) { return {q[0], q[1], q[2], q[3]}; }
Core::Quaternion Normalised(Core::Quaternion q)
{
    q.Normalise();
    return q;
}
Core::Quaternion Slerp(const Core::Quaternion& a, const Core::Quaternion& b, float t)
{
    Core::Quaternion out;
    return Core::Quaternion::Slerp(out, a, b, t);
}

// t x (Rz x Rx x Ry) of the angles a.
V3 RotateByEulers(V3 t, V3 a)
{
    const V3 rz[3] = {{std::cos(a.z), std::sin(a.z), 0}, {-std::sin(a.z), std::cos(a.z), 0}, {0, 0, 1}};
    const V3 rx[3] = {{1, 0, 0}, {0, std::cos(a.x), std::sin(a.x)}, {0, -std::sin(a.x), std::cos(a.x)}};
    const V3 ry[3] = {{std::cos(a.y), 0, -std::sin(a.y)}, {0, 1, 0}, {std::sin(a.y), 0, std::cos(a.y)}};
    const auto apply = [](V3 v, const V3* m) { return m[0] * v.x + m[1] * v.y + m[2] * v.z; };
    return apply(apply(apply(t, rz), rx), ry);
}

float Falloff(V3 q, const Params& p)
{
    float v = 0;
    if (p.falloffMode == 5)
        v = std::max(std::max(Dot(p.axis, q), 0.0f) - p.inner, 0.0f) * Dot(p.axis, p.invSize);
    else if (p.falloffMode == 6 || p.falloffMode == 9)
        v = std::max(Length(q) - p.inner, 0.0f) * p.invSize.x;
    else if (p.falloffMode == 1)
        v = std::max({std::max(std::fabs(q.x) - p.inner, 0.0f) * p.invSize.x,
                      std::max(std::fabs(q.y) - p.inner, 0.0f) * p.invSize.y,
                      std::max(std::fabs(q.z) - p.inner, 0.0f) * p.invSize.z});
    else
        return 1.0f;
    float f = std::clamp(1.0f - v, 0.0f, 1.0f);
    if (p.invert)
        f = 1.0f - f;
    return std::pow(f, p.power);
}

void Apply(Clone& c, V3 t, V3 r, V3 s, float w, const Params& p)
{
    const V3 one{1, 1, 1};
    if (p.channels & 2) {
        V3 e = Load(c.m_rotation);
        Core::Quaternion u = LoadQ(c.m_rotQuat);
        if (p.modeRotation == 1) {
            e = e * Lerp(one, r, w);
            u = Normalised(FromEulers(Lerp(V3{}, r, w)) * u);
        } else if (p.modeRotation == 2) {
            e = Lerp(e, Load(c.m_origRotation) + r, w);
            u = Normalised(Slerp(u, FromEulers(Load(c.m_origRotation) + r), w));
        } else {
            e = e + r * w;
            u = Normalised(FromEulers(r * w) * u);
        }
        Store(c.m_rotation, Lerp(Load(c.m_rotation), e, p.blend));
        const Core::Quaternion q = Normalised(Slerp(LoadQ(c.m_rotQuat), u, p.blend));
        c.m_rotQuat[0] = q.x;
        c.m_rotQuat[1] = q.y;
        c.m_rotQuat[2] = q.z;
        c.m_rotQuat[3] = q.w;
    }
    if (p.channels & 4) {
        const V3 scale = Load(c.m_scale);
        V3 n = p.modeScale == 1 ? scale * Lerp(one, s, w)
                                : (p.modeScale == 2 ? Lerp(scale, Load(c.m_origScale) + s, w) : scale + s * w);
        Store(c.m_scale, Lerp(scale, n, p.blend));
    }
    if (p.channels & 1) {
        if (p.spaceMode == 2)
            t = RotateByEulers(t, Load(c.m_rotation));
        else if (p.spaceMode == 0)
            t = Transform(t, 0.0f, p.effectorWorld);
        const V3 position = Load(c.m_position);
        V3 n = p.modePosition == 1 ? position * Lerp(one, t, w)
                                   : (p.modePosition == 2 ? Lerp(position, Load(c.m_origPosition) + t, w) : position + t * w);
        Store(c.m_position, Lerp(position, n, p.blend));
    }
}

struct Start {
    V3 c, q;
    float w;
};
Start Begin(const Clone& clone, const Params& p)
{
    Core::Matrix4 parent;
    std::memcpy(parent.m, clone.m_parentTransform, 64);
    Start s;
    s.c = p.spaceMode == 1 ? Load(clone.m_position) : Transform(Load(clone.m_position), 1.0f, parent);
    s.q = Transform(s.c, 1.0f, p.falloffTransform);
    s.w = Falloff(s.q, p);
    return s;
}

V3 DirectionPosition(V3 q, const Params& p)
{
    if (p.direction == 1) {
        const float r = std::sqrt(q.x * q.x + q.y * q.y);
        const float dx = r > 0.001f ? q.x / r : 0.0f, dy = r > 0.001f ? q.y / r : 1.0f;
        return {std::atan2(dy, dx), r, q.z};
    }
    if (p.direction == 2) {
        const float r = Length(q);
        const V3 d = r > 0.0001f ? q * (1.0f / r) : V3{0, 1, 0};
        return {std::atan2(d.y, d.x), r, std::acos(d.z)};
    }
    return q;
}
V3 DirectionTranslation(V3 q, const Params& p)
{
    const V3 T = p.T;
    if (p.direction == 1) {
        const float r = std::sqrt(q.x * q.x + q.y * q.y);
        const float dx = r > 0.0001f ? q.x / r : 0.0f, dy = r > 0.0001f ? q.y / r : 0.0f;
        return {T.x * dx + T.y * dy, T.x * dy + T.y * dx, T.z};
    }
    if (p.direction == 2) {
        const float r = Length(q);
        return r > 0.0001f ? q * (1.0f / r) * T.x : V3{};
    }
    return T;
}

float RandRange(uint32_t n, float a, float b) { return (b - a) * (static_cast<float>(Core::HashRandom::Hash(n)) / 4294967295.0f) + a; }
V3 RandRange3(uint32_t n, float a, float b) { return {RandRange(n, a, b), RandRange(n + 1, a, b), RandRange(n + 2, a, b)}; }

float Ripple(float dist, float t, float start, float scale, float power, const Params& p)
{
    const float radius = std::max(t - start, 0.0f) * p.rippleSpeed;
    const float x = (dist + radius * p.rippleSpeed) * 6.23f;
    const float g = std::sin(((radius - dist) / (p.rippleRepeat * p.rippleSpeed)) * 3.141f);
    return std::cos(x * scale * p.rippleScale) * std::pow(std::clamp(1.0f - std::fabs(g), 0.0f, 1.0f), power);
}

float NearestEven(float x) { return std::nearbyint(x); }
V3 Quantise(V3 v, V3 step)
{
    return V3{NearestEven(v.x * (1.0f / step.x)), NearestEven(v.y * (1.0f / step.y)), NearestEven(v.z * (1.0f / step.z))} *
           step;
}

// A W x H RGBA32F image, sampled bilinearly with clamped addressing.
struct Image {
    uint32_t width = 4, height = 4;
    std::vector<float> texels;
    std::vector<float> Sample(float u, float v) const
    {
        const float x = u * width - 0.5f, y = v * height - 0.5f;
        const float fx = std::floor(x), fy = std::floor(y);
        const float ax = x - fx, ay = y - fy;
        std::vector<float> out(4, 0.0f);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const int px = std::clamp(static_cast<int>(fx) + i, 0, static_cast<int>(width) - 1);
                const int py = std::clamp(static_cast<int>(fy) + j, 0, static_cast<int>(height) - 1);
                const float k = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
                for (int c = 0; c < 4; ++c)
                    out[c] += texels[(py * width + px) * 4 + c] * k;
            }
        return out;
    }
};

void ApplyColour(Clone& c, float w, const std::vector<float>& x, const Params& p)
{
    const float l = (x[0] + x[1] + x[2]) * 0.333f * x[3];
    Apply(c, p.T * l, p.R * l, p.S * l, w, p);
    const float k = std::clamp(p.colourBlend * w, 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        c.m_colour[i] = Lerp(c.m_colour[i], x[i], k);
}

std::vector<float> MappingUV(V3 q, V3 c, const Params& p)
{
    const V3 source = p.mappingSource == 1 ? c : q;
    const V3 m = Transform(source, 1.0f, p.mappingTransform);
    float u = m.x * 0.5f + 0.5f, v = m.y * 0.5f + 0.5f;
    if (p.mappingType == 2) {
        const float ax = std::fabs(m.x), ay = std::fabs(m.y), az = std::fabs(m.z);
        if (ax > ay && ax > az) {
            u = m.z * 0.5f + 0.5f;
            v = m.y * 0.5f + 0.5f;
        } else if (ay > ax && ay > az) {
            u = m.x * 0.5f + 0.5f;
            v = m.z * 0.5f + 0.5f;
        }
    } else if (p.mappingType == 3) {
        const V3 n = m * (1.0f / Length(m));
        u = std::atan2(n.x, n.z) * 0.1591549430918953f + 0.5f;
        v = 0.5f - std::asin(n.y) * 0.31830988618379f;
    } else if (p.mappingType == 5) {
        const float w = TransformW(source, p.mappingTransform);
        u = (m.x / w) * 0.5f + 0.5f;
        v = (m.y / w) * 0.5f + 0.5f;
    }
    return {u * p.uvScale[0] + p.uvOffset[0], v * p.uvScale[1] + p.uvOffset[1]};
}

float SourceValue(V3 c, V3 s, uint32_t index, const Params& p)
{
    const V3 y = Transform(c, 1.0f, p.falloffTransform);
    float v = 0;
    switch (p.sourceChannel) {
    case 0: v = y.x; break;
    case 1: v = y.y; break;
    case 2: v = y.z; break;
    case 3: v = Length(y); break;
    case 4: v = Length(s) / Length(V3{1, 1, 1}); break;
    case 6: v = static_cast<float>(index) * 0.01f; break;
    default: v = static_cast<float>(Core::HashRandom::Hash(3 * index + 17) >> 1) / 2147483647.0f; break;
    }
    v = v * p.sourceScale + p.sourceOffset;
    if (p.modulate == 0)
        return std::clamp(v, 0.0f, 1.0f);
    if (p.modulate == 1)
        return v - std::floor(v);
    return std::sin(v) * 0.5f + 0.5f;
}

// The value noise of "ShaderRandom.h" over the hashed lattice, and its turbulence.
float LatticeValue(int x, int y, int z)
{
    using Core::HashRandom::Hash;
    const uint32_t h = Hash(static_cast<uint32_t>(x) + Hash(static_cast<uint32_t>(y) + Hash(static_cast<uint32_t>(z))));
    return static_cast<float>(h) * static_cast<float>(2.0 / 4294967295.0) - 1.0f;
}
float HashNoise(V3 p)
{
    const V3 f{std::floor(p.x), std::floor(p.y), std::floor(p.z)};
    const int cx = static_cast<int>(f.x), cy = static_cast<int>(f.y), cz = static_cast<int>(f.z);
    V3 t = p - f;
    t = t * t * (V3{3, 3, 3} - t * 2.0f);
    const auto v = [&](int i, int j, int k) { return LatticeValue(cx + i, cy + j, cz + k); };
    const float a = Lerp(Lerp(v(0, 0, 0), v(1, 0, 0), t.x), Lerp(v(0, 1, 0), v(1, 1, 0), t.x), t.y);
    const float b = Lerp(Lerp(v(0, 0, 1), v(1, 0, 1), t.x), Lerp(v(0, 1, 1), v(1, 1, 1), t.x), t.y);
    return Lerp(a, b, t.z);
}
float Turbulence(V3 p, int octaves)
{
    float sum = 0.0f, amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += std::fabs(HashNoise(p)) * amplitude;
        p = p * 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

// The spectrum lookup of the FFT technique: a W x 1 row of floats, bilinear with wrapping.
std::vector<float> g_spectrum = {0.1f, 0.9f, 0.4f, 0.7f, 0.2f, 1.0f, 0.0f, 0.5f};
float SampleSpectrum(float u)
{
    const int n = static_cast<int>(g_spectrum.size());
    const float x = u * n - 0.5f;
    const float fx = std::floor(x);
    const float a = x - fx;
    const auto at = [&](int i) { return g_spectrum[((i % n) + n) % n]; };
    return at(static_cast<int>(fx)) * (1 - a) + at(static_cast<int>(fx) + 1) * a;
}

// The technique on one clone (killed clones stay as they are).
void Reference(const std::string& technique, Clone& c, const Params& p, const Image& image)
{
    if (c.m_index == kKilled)
        return;
    const Start s = Begin(c, p);
    if (technique == "ApplyPlainEffector") {
        Apply(c, p.T, p.R, p.S, s.w, p);
    } else if (technique == "ApplyRandomEffector") {
        const uint32_t k = static_cast<uint32_t>(p.seed) + 9 * c.m_index;
        const V3 sc = p.uniformScale ? V3{1, 1, 1} * RandRange(k + 6, 0, 1) : RandRange3(k + 6, 0, 1);
        Apply(c, p.T * RandRange3(k, -1, 1), p.R * RandRange3(k + 3, 0, 1), p.S * sc, s.w, p);
    } else if (technique == "ApplySineEffector" || technique == "ApplyRippleEffector" || technique == "ApplyFFTEffector") {
        const V3 pos = DirectionPosition(s.q, p);
        float v;
        if (technique != "ApplyRippleEffector") {
            if (technique == "ApplySineEffector") {
                const float a = Dot(pos, p.sineWeights) + p.sineTime;
                v = p.functionMode == 0 ? std::sin(a) : std::cos(a);
            } else {
                v = SampleSpectrum(pos.x * p.fftLookupScale);
                v *= 1.0f - Turbulence(pos * p.fftLookupScale, 4) * 0.3f;
            }
            if (p.scaleBias)
                v = v * 0.5f + 0.5f;
            if (p.absValue)
                v = std::fabs(v);
        } else {
            const float d = Length(pos), t = p.animationTime, k = p.ripplePeak;
            v = Ripple(d, t, 0.0f, 4.0f, 1.0f * k, p) + Ripple(d, t, 0.25f, 2.0f, 0.9f * k, p) +
                Ripple(d, t, 0.5f, 1.0f, 0.8f * k, p) + Ripple(d, t, 0.75f, 0.5f, 0.6f * k, p);
        }
        Apply(c, DirectionTranslation(s.q, p) * v, p.R * v, p.S * std::fabs(v), s.w, p);
    } else if (technique == "ApplyTargetEffector") {
        const V3 g = Transform(s.c, 1.0f, p.targetTransform);
        const float len = Length(g);
        const V3 d = len > 0.000001f ? g * (1.0f / len) : V3{0, 0, 1};
        float ax = std::asin(d.y), ay = std::atan2(-d.x, -d.z);
        if (p.invertDirection) {
            ax = -std::asin(d.y);
            ay = std::atan2(d.x, d.z);
        }
        V3 e = Load(c.m_rotation);
        const uint32_t b = p.channels;
        if (p.modeRotation == 1) {
            if (b & 1) e.x = Lerp(e.x, ax, s.w);
            if (b & 2) e.y = Lerp(e.y, ay, s.w);
            if (b & 4) e.z = Lerp(e.z, 0.0f, s.w);
        } else if (p.modeRotation == 2) {
            if (b & 1) e.x = ax * s.w;
            if (b & 2) e.y = ay * s.w;
            if (b & 4) e.z = 0.0f;
        } else {
            if (b & 1) e.x += ax * s.w;
            if (b & 2) e.y += ay * s.w;
        }
        Store(c.m_rotation, Lerp(Load(c.m_rotation), e, p.blend));
    } else if (technique == "ApplyQuantiseEffector") {
        const V3 P = Quantise(Load(c.m_position), p.T), E = Quantise(Load(c.m_rotation), p.R),
                 Z = Quantise(Load(c.m_scale), p.S);
        Apply(c, P, E, Z, s.w, p);
        if (s.w * p.blend > 0.0001f) {
            if (p.channels & 2) Store(c.m_rotation, E);
            if (p.channels & 4) Store(c.m_scale, Z);
            if (p.channels & 1) Store(c.m_position, P);
        }
    } else if (technique == "ApplyImageEffector") {
        const std::vector<float> uv = MappingUV(s.q, s.c, p);
        ApplyColour(c, s.w, image.Sample(uv[0], uv[1]), p);
    } else if (technique == "ApplyColourRampEffector") {
        ApplyColour(c, s.w, image.Sample(SourceValue(s.c, Load(c.m_scale), c.m_index, p), 0.0f), p);
    } else if (technique == "ApplyKillBoxEffector") {
        if (s.w > 0.0001f)
            c.m_index = kKilled;
    } else {
        ADD_FAILURE() << "no reference for " << technique;
    }
}

// A structured buffer of the test, released (not deleted) at the end.
class Buffer {
public:
    Buffer() : m_buffer(new D3D11::StructuredBuffer()) {}
    ~Buffer() { m_buffer->Release(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    D3D11::StructuredBuffer* operator->() const { return m_buffer; }
    D3D11::StructuredBuffer& operator*() const { return *m_buffer; }
    D3D11::StructuredBuffer* get() const { return m_buffer; }

private:
    D3D11::StructuredBuffer* m_buffer;
};

// ---- Fixture ----------------------------------------------------------------------------------

class CloneAffectorsShaderTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        Fwd::AcquireCloneAffectorsShader(m_effect);
        ASSERT_NE(m_effect, nullptr);
        m_image.texels.resize(m_image.width * m_image.height * 4);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (float& v : m_image.texels)
            v = unit(random);
        m_texture = new D3D11::Texture();
        ASSERT_TRUE(m_texture->Create(m_image.width, m_image.height, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false,
                                      m_image.texels.data(), m_image.width * 16, 0, false, 0));
        m_spectrum = new D3D11::Texture();
        const uint32_t bins = static_cast<uint32_t>(g_spectrum.size());
        ASSERT_TRUE(m_spectrum->Create(bins, 1, 1, Gpu::FORMAT_R32_FLOAT, false, g_spectrum.data(), bins * 4, 0, false, 0));
    }
    void TearDown() override
    {
        Fwd::ReleaseCloneAffectorsShader(m_effect);
        if (m_spectrum)
            m_spectrum->Release();
        if (m_texture)
            m_texture->Release();
        FwdGpuTest::TearDown();
    }

    // 100 clones spread over -4 .. 4 under a scaling and moving parent; every seventh killed.
    static std::vector<Clone> MakeClones(uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> spread(-4.0f, 4.0f), small(-1.0f, 1.0f), unit(0.1f, 1.0f);
        std::vector<Clone> clones(kCloneCount);
        for (uint32_t i = 0; i < kCloneCount; ++i) {
            Clone& c = clones[i];
            std::memset(&c, 0, sizeof(c));
            Core::Matrix4 parent;
            parent.m[0][0] = 0.5f;
            parent.m[1][1] = 0.75f;
            parent.m[2][2] = 1.0f;
            parent.m[3][0] = 0.25f;
            parent.m[3][1] = -0.5f;
            std::memcpy(c.m_parentTransform, parent.m, 64);
            for (int k = 0; k < 3; ++k) {
                c.m_position[k] = spread(random);
                c.m_rotation[k] = small(random);
                c.m_scale[k] = unit(random) * 2.0f;
                c.m_origPosition[k] = spread(random);
                c.m_origRotation[k] = small(random);
                c.m_origScale[k] = unit(random);
            }
            for (int k = 0; k < 4; ++k)
                c.m_colour[k] = unit(random);
            Core::Quaternion q = FromEulers(Load(c.m_rotation));
            c.m_rotQuat[0] = q.x;
            c.m_rotQuat[1] = q.y;
            c.m_rotQuat[2] = q.z;
            c.m_rotQuat[3] = q.w;
            c.m_index = i % 7 == 3 ? kKilled : i;
        }
        return clones;
    }

    // Runs the technique over the clones on the GPU.
    std::vector<Clone> Run(const std::string& technique, const std::vector<Clone>& clones, const Params& params)
    {
        Buffer buffer;
        EXPECT_TRUE(buffer->Create(kCloneCount, sizeof(Clone), false, true, clones.data()));
        Fwd::BaseShader& e = *m_effect;
        Upload(e, params);
        e.SetBySemantic("RWCLONEINSTANCEBUFFER", buffer->GetUAV());
        if (D3D11::ShaderParam* image = e.GetParameterBySemantic("EFFECTORIMAGE"))
            image->SetTexture(m_texture);
        if (D3D11::ShaderParam* spectrum = e.GetParameterBySemantic("FFTLOOKUPTEXTURE"))
            spectrum->SetTexture(m_spectrum);
        D3D11::ShaderTechnique* t = e.GetTechniqueByName(technique.c_str());
        EXPECT_NE(t, nullptr) << technique;
        if (!t || !e.SelectTechnique(t))
            return {};
        // The mapping type, source channel and transform and the UV scale and offset are
        // standard semantics: the dispatch fills them from the context's material.
        Fwd::RenderContext context;
        context.m_material.m_mappingMatrix = params.mappingTransform;
        context.m_material.m_mappingType = static_cast<int32_t>(params.mappingType);
        context.m_material.m_mappingSourceChannel = static_cast<int32_t>(params.mappingSource);
        for (int i = 0; i < 2; ++i) {
            context.m_material.m_uvScale[i] = params.uvScale[i];
            context.m_material.m_uvOffset[i] = params.uvOffset[i];
        }
        e.DispatchCompute(context, (kCloneCount + 63) / 64, 1, 1);
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<Clone> out(kCloneCount);
        EXPECT_GE(bytes.size(), sizeof(Clone) * kCloneCount);
        std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), sizeof(Clone) * kCloneCount));
        return out;
    }

    static void ExpectNear(const std::vector<Clone>& gpu, const std::vector<Clone>& cpu, const std::string& label,
                           float tolerance = 2e-3f)
    {
        ASSERT_EQ(gpu.size(), cpu.size()) << label;
        for (uint32_t i = 0; i < gpu.size(); ++i) {
            ASSERT_EQ(gpu[i].m_index, cpu[i].m_index) << label << " clone " << i;
            const float* a = reinterpret_cast<const float*>(&gpu[i]);
            const float* b = reinterpret_cast<const float*>(&cpu[i]);
            for (uint32_t k = 0; k < sizeof(Clone) / 4; ++k) {
                if (k == offsetof(Clone, m_index) / 4)
                    continue;
                const float scale = std::max(1.0f, std::fabs(b[k]));
                ASSERT_NEAR(a[k], b[k], tolerance * scale) << label << " clone " << i << " float " << k;
            }
        }
    }

    void Check(const std::string& technique, const Params& params, const std::string& label)
    {
        const std::vector<Clone> clones = MakeClones(3);
        std::vector<Clone> expected = clones;
        for (Clone& c : expected)
            Reference(technique, c, params, m_image);
        const std::vector<Clone> result = Run(technique, clones, params);
        ExpectNear(result, expected, technique + " / " + label);
        // Killed clones are untouched to the bit.
        for (uint32_t i = 0; i < kCloneCount; ++i) {
            if (clones[i].m_index == kKilled) {
                ASSERT_EQ(std::memcmp(&result[i], &clones[i], sizeof(Clone)), 0) << technique << " / " << label;
            }
        }
    }

    Fwd::BaseShader* m_effect = nullptr;
    D3D11::Texture* m_texture = nullptr;
    D3D11::Texture* m_spectrum = nullptr;
    Image m_image;
};

struct Case {
    const char* technique;
    const char* label;
    std::function<void(Params&)> setup;
};

Core::Matrix4 Scaled(float s, float tx)
{
    Core::Matrix4 m;
    m.m[0][0] = s;
    m.m[1][1] = s;
    m.m[2][2] = s;
    m.m[3][0] = tx;
    return m;
}

TEST_F(CloneAffectorsShaderTest, FalloffsAndApplyModesMatchTheReference)
{
    const std::vector<Case> cases = {
        {"ApplyPlainEffector", "infinite, add", [](Params&) {}},
        {"ApplyPlainEffector", "linear", [](Params& p) { p.falloffMode = 5; p.axis = {0.6f, 0.8f, 0}; }},
        {"ApplyPlainEffector", "linear inverted, power 2", [](Params& p) { p.falloffMode = 5; p.invert = 1; p.power = 2.0f; }},
        {"ApplyPlainEffector", "sphere", [](Params& p) { p.falloffMode = 6; p.falloffTransform = Scaled(0.5f, 0.3f); }},
        {"ApplyPlainEffector", "procedural as sphere", [](Params& p) { p.falloffMode = 9; p.power = 0.5f; }},
        {"ApplyPlainEffector", "box", [](Params& p) { p.falloffMode = 1; p.inner = 1.0f; }},
        {"ApplyPlainEffector", "capsule", [](Params& p) { p.falloffMode = 2; }},
        {"ApplyPlainEffector", "cone", [](Params& p) { p.falloffMode = 3; }},
        {"ApplyPlainEffector", "cylinder", [](Params& p) { p.falloffMode = 4; }},
        {"ApplyPlainEffector", "spline", [](Params& p) { p.falloffMode = 7; }},
        {"ApplyPlainEffector", "torus", [](Params& p) { p.falloffMode = 8; }},
        {"ApplyPlainEffector", "multiply", [](Params& p) { p.falloffMode = 6; p.modePosition = p.modeRotation = p.modeScale = 1; }},
        {"ApplyPlainEffector", "absolute", [](Params& p) { p.falloffMode = 6; p.modePosition = p.modeRotation = p.modeScale = 2; }},
        {"ApplyPlainEffector", "mixed modes, half blend", [](Params& p) { p.falloffMode = 5; p.modePosition = 2; p.modeScale = 1; p.blend = 0.5f; }},
        {"ApplyPlainEffector", "only scale", [](Params& p) { p.channels = 4; }},
        {"ApplyPlainEffector", "effector space", [](Params& p) { p.spaceMode = 0; p.effectorWorld = Scaled(2.0f, 5.0f); p.effectorWorld.m[0][1] = 0.5f; }},
        {"ApplyPlainEffector", "object space", [](Params& p) { p.spaceMode = 2; p.falloffMode = 6; }},
        {"ApplyPlainEffector", "blend 0", [](Params& p) { p.blend = 0.0f; }},
    };
    for (const Case& c : cases) {
        Params params;
        c.setup(params);
        Check(c.technique, params, c.label);
    }
}

TEST_F(CloneAffectorsShaderTest, RandomWaveTargetQuantiseAndKillBoxMatchTheReference)
{
    const std::vector<Case> cases = {
        {"ApplyRandomEffector", "per channel", [](Params& p) { p.falloffMode = 6; }},
        {"ApplyRandomEffector", "uniform scale, seed", [](Params& p) { p.uniformScale = 1; p.seed = 1234; }},
        {"ApplySineEffector", "linear sine", [](Params& p) { p.falloffMode = 5; }},
        {"ApplySineEffector", "radial cosine, bias", [](Params& p) { p.direction = 1; p.functionMode = 1; p.scaleBias = 1; }},
        {"ApplySineEffector", "spherical, absolute", [](Params& p) { p.direction = 2; p.absValue = 1; }},
        {"ApplyRippleEffector", "linear", [](Params& p) { p.animationTime = 1.3f; }},
        {"ApplyRippleEffector", "radial", [](Params& p) { p.direction = 1; p.animationTime = 0.9f; p.ripplePeak = 2.0f; }},
        {"ApplyFFTEffector", "linear", [](Params& p) { p.falloffMode = 6; }},
        {"ApplyFFTEffector", "radial, bias", [](Params& p) { p.direction = 1; p.scaleBias = 1; p.fftLookupScale = 0.7f; }},
        {"ApplyTargetEffector", "add", [](Params& p) { p.targetTransform = Scaled(1.0f, -2.0f); }},
        {"ApplyTargetEffector", "multiply, inverted", [](Params& p) { p.modeRotation = 1; p.invertDirection = 1; p.falloffMode = 6; }},
        {"ApplyTargetEffector", "absolute", [](Params& p) { p.modeRotation = 2; p.channels = 5; }},
        {"ApplyQuantiseEffector", "all channels", [](Params& p) { p.falloffMode = 6; }},
        {"ApplyQuantiseEffector", "blend 0", [](Params& p) { p.blend = 0.0f; }},
        {"ApplyKillBoxEffector", "box", [](Params& p) { p.falloffMode = 1; p.inner = 1.0f; p.invSize = {1, 1, 1}; }},
    };
    for (const Case& c : cases) {
        Params params;
        params.T = {0.5f, 0.25f, 2.0f};
        params.R = {0.3f, 0.2f, 0.4f};
        params.S = {0.5f, 0.75f, 0.25f};
        c.setup(params);
        Check(c.technique, params, c.label);
    }
}

TEST_F(CloneAffectorsShaderTest, ImageAndColourRampSamplingMatchTheReference)
{
    const std::vector<Case> cases = {
        {"ApplyImageEffector", "direct", [](Params& p) { p.mappingTransform = Scaled(0.2f, 0.0f); }},
        {"ApplyImageEffector", "cubic, world", [](Params& p) { p.mappingType = 2; p.mappingSource = 1; p.mappingTransform = Scaled(0.25f, 0.1f); }},
        {"ApplyImageEffector", "spherical, uv scale", [](Params& p) { p.mappingType = 3; p.uvScale[0] = 0.5f; p.uvOffset[1] = 0.25f; }},
        {"ApplyImageEffector", "perspective", [](Params& p) { p.mappingType = 5; p.mappingTransform.m[2][3] = 0.1f; p.mappingTransform.m[3][3] = 2.0f; }},
        {"ApplyColourRampEffector", "x, clamp", [](Params& p) { p.sourceChannel = 0; }},
        {"ApplyColourRampEffector", "distance, repeat", [](Params& p) { p.sourceChannel = 3; p.modulate = 1; }},
        {"ApplyColourRampEffector", "scale, sine", [](Params& p) { p.sourceChannel = 4; p.modulate = 2; }},
        {"ApplyColourRampEffector", "index", [](Params& p) { p.sourceChannel = 6; p.sourceScale = 1.0f; p.sourceOffset = 0.0f; }},
        {"ApplyColourRampEffector", "random", [](Params& p) { p.sourceChannel = 7; p.sourceScale = 1.0f; p.sourceOffset = 0.0f; }},
    };
    for (const Case& c : cases) {
        Params params;
        params.T = {0.5f, 0.25f, 2.0f};
        c.setup(params);
        Check(c.technique, params, c.label);
    }
}

TEST_F(CloneAffectorsShaderTest, TurbulenceAlsoMovesKilledClonesAndStaysInRange)
{
    Params params;
    params.channels = 1;
    params.T = {1.0f, 1.0f, 1.0f};
    const std::vector<Clone> clones = MakeClones(9);
    const std::vector<Clone> result = Run("ApplyTurbulenceEffector", clones, params);
    ASSERT_EQ(result.size(), clones.size());
    uint32_t killedMoved = 0;
    for (uint32_t i = 0; i < kCloneCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Fractal simplex noise of three octaves with gain 0.5 stays within 1.75.
            EXPECT_LE(std::fabs(result[i].m_position[k] - clones[i].m_position[k]), 1.75f);
            EXPECT_EQ(result[i].m_scale[k], clones[i].m_scale[k]);
        }
        if (clones[i].m_index == kKilled && result[i].m_position[0] != clones[i].m_position[0])
            ++killedMoved;
    }
    EXPECT_GT(killedMoved, 0u);
    // The same input gives the same noise.
    const std::vector<Clone> again = Run("ApplyTurbulenceEffector", clones, params);
    EXPECT_EQ(std::memcmp(again.data(), result.data(), sizeof(Clone) * kCloneCount), 0);
}

TEST_F(CloneAffectorsShaderTest, SpringsFollowTheirExtentsForTheCountedClones)
{
    const std::vector<Clone> before = MakeClones(4);
    std::vector<Clone> after = MakeClones(5);
    for (uint32_t i = 0; i < kCloneCount; ++i)
        after[i].m_index = before[i].m_index;
    std::vector<Fwd::SpringExtentData> extents(kCloneCount);
    for (uint32_t i = 0; i < kCloneCount; ++i) {
        Fwd::SpringExtentData& e = extents[i];
        for (int k = 0; k < 3; ++k) {
            e.m_pos[k] = (i % 2) ? 100.0f : 0.01f; // odd clones keep their large extents
            e.m_rot[k] = 0.02f;
            e.m_scale[k] = (i % 3) ? 0.0f : 50.0f;
        }
        e.m_posTime = 1.0f;
        e.m_rotTime = 0.5f;
        e.m_scaleTime = 2.0f;
    }
    const uint32_t liveCount = 90;
    Params params;
    params.spaceMode = 1;

    Buffer current, previous, count, extentIn, extentOut;
    ASSERT_TRUE(current->Create(kCloneCount, sizeof(Clone), false, true, after.data()));
    ASSERT_TRUE(previous->Create(kCloneCount, sizeof(Clone), false, false, before.data()));
    ASSERT_TRUE(count->Create(1, 4, false, false, &liveCount));
    ASSERT_TRUE(extentIn->Create(kCloneCount, sizeof(Fwd::SpringExtentData), false, false, extents.data()));
    ASSERT_TRUE(extentOut->Create(kCloneCount, sizeof(Fwd::SpringExtentData), false, true, extents.data()));
    Fwd::BaseShader& e = *m_effect;
    Upload(e, params);
    e.SetBySemantic("RWCLONEINSTANCEBUFFER", current->GetUAV());
    e.SetBySemantic("CLONEINSTANCEBUFFER", previous.get());
    e.SetBySemantic("CLONECOUNTBUFFER", count.get());
    e.SetBySemantic("SPRINGEXTENTBUFFER", extentIn.get());
    e.SetBySemantic("RWSPRINGEXTENTBUFFER", extentOut->GetUAV());
    Fwd::RenderContext context;
    ASSERT_TRUE(e.SelectTechnique(e.GetTechniqueByName("UpdateSpringExtents")));
    e.DispatchCompute(context, 2, 1, 1);

    // The reference of the extent update.
    const auto update = [&](V3 offset, float* x, float& time) {
        if (Length(offset) >= Length(Load(x)) * std::pow(params.springDampening, time)) {
            Store(x, offset);
            time = 0.0f;
        } else {
            time += params.timeDelta * params.animationRate;
        }
    };
    std::vector<Fwd::SpringExtentData> expected = extents;
    for (uint32_t i = 0; i < liveCount; ++i) {
        if (after[i].m_index == kKilled)
            continue;
        Fwd::SpringExtentData& x = expected[after[i].m_index];
        update(Load(after[i].m_position) - Load(before[i].m_position), x.m_pos, x.m_posTime);
        update(Load(after[i].m_rotation) - Load(before[i].m_rotation), x.m_rot, x.m_rotTime);
        update(Load(after[i].m_scale) - Load(before[i].m_scale), x.m_scale, x.m_scaleTime);
    }
    std::vector<Fwd::SpringExtentData> got(kCloneCount);
    std::memcpy(got.data(), ReadBuffer(*extentOut).data(), sizeof(Fwd::SpringExtentData) * kCloneCount);
    for (uint32_t i = 0; i < kCloneCount; ++i) {
        const float* a = reinterpret_cast<const float*>(&got[i]);
        const float* b = reinterpret_cast<const float*>(&expected[i]);
        for (int k = 0; k < 12; ++k)
            ASSERT_NEAR(a[k], b[k], 1e-4f * std::max(1.0f, std::fabs(b[k]))) << "extent " << i << " float " << k;
    }

    // Springs applied from the updated extents onto the clones before the effectors.
    e.SetBySemantic("SPRINGEXTENTBUFFER", extentOut.get());
    ASSERT_TRUE(e.SelectTechnique(e.GetTechniqueByName("ApplySpringEffector")));
    e.DispatchCompute(context, 2, 1, 1);
    std::vector<Clone> springed(kCloneCount);
    std::memcpy(springed.data(), ReadBuffer(*current).data(), sizeof(Clone) * kCloneCount);
    std::vector<Clone> reference = after;
    const auto spring = [&](float time) { return std::cos(time * params.springSpeed) * std::pow(params.springDampening, time); };
    for (uint32_t i = 0; i < liveCount; ++i) {
        if (before[i].m_index == kKilled)
            continue;
        Clone o = before[i];
        const Fwd::SpringExtentData& x = expected[o.m_index];
        Apply(o, Load(x.m_pos) * spring(x.m_posTime), Load(x.m_rot) * spring(x.m_rotTime),
              Load(x.m_scale) * spring(x.m_scaleTime), 1.0f, params);
        reference[i] = o;
    }
    ExpectNear(springed, reference, "ApplySpringEffector");

    // The second form: offsets against the original values, applied onto the originals.
    e.SetBySemantic("SPRINGEXTENTBUFFER", extentIn.get());
    ASSERT_TRUE(e.SelectTechnique(e.GetTechniqueByName("UpdateSpringExtents2")));
    e.DispatchCompute(context, 2, 1, 1);
    std::vector<Fwd::SpringExtentData> expected2 = extents;
    for (uint32_t i = 0; i < liveCount; ++i) {
        const Clone& c = before[i];
        if (c.m_index == kKilled)
            continue;
        Fwd::SpringExtentData& x = expected2[c.m_index];
        update(Load(c.m_position) - Load(c.m_origPosition), x.m_pos, x.m_posTime);
        update(Load(c.m_rotation) - Load(c.m_origRotation), x.m_rot, x.m_rotTime);
        update(Load(c.m_scale) - Load(c.m_origScale), x.m_scale, x.m_scaleTime);
    }
    std::memcpy(got.data(), ReadBuffer(*extentOut).data(), sizeof(Fwd::SpringExtentData) * kCloneCount);
    for (uint32_t i = 0; i < kCloneCount; ++i) {
        const float* a = reinterpret_cast<const float*>(&got[i]);
        const float* b = reinterpret_cast<const float*>(&expected2[i]);
        for (int k = 0; k < 12; ++k)
            ASSERT_NEAR(a[k], b[k], 1e-4f * std::max(1.0f, std::fabs(b[k]))) << "extent2 " << i << " float " << k;
    }

    e.SetBySemantic("SPRINGEXTENTBUFFER", extentOut.get());
    ASSERT_TRUE(e.SelectTechnique(e.GetTechniqueByName("ApplySpringEffector2")));
    e.DispatchCompute(context, 2, 1, 1);
    std::vector<Clone> springed2(kCloneCount);
    std::memcpy(springed2.data(), ReadBuffer(*current).data(), sizeof(Clone) * kCloneCount);
    std::vector<Clone> reference2 = reference;
    for (uint32_t i = 0; i < liveCount; ++i) {
        Clone c = reference[i];
        if (c.m_index == kKilled)
            continue;
        Store(c.m_position, Load(c.m_origPosition));
        Store(c.m_rotation, Load(c.m_origRotation));
        Store(c.m_scale, Load(c.m_origScale));
        const Fwd::SpringExtentData& x = expected2[c.m_index];
        Apply(c, Load(x.m_pos) * spring(x.m_posTime), Load(x.m_rot) * spring(x.m_rotTime),
              Load(x.m_scale) * spring(x.m_scaleTime), 1.0f, params);
        reference2[i] = c;
    }
    ExpectNear(springed2, reference2, "ApplySpringEffector2");
}

TEST_F(CloneAffectorsShaderTest, TheEffectIsSharedAndCompiledAgainAfterTheLastRelease)
{
    Fwd::BaseShader* second = nullptr;
    Fwd::AcquireCloneAffectorsShader(second);
    EXPECT_EQ(second, m_effect);
    EXPECT_EQ(m_effect->GetRefCount(), 2u);
    const char* techniques[] = {"ApplyPlainEffector", "ApplyRandomEffector", "ApplyTargetEffector",
                                "ApplySineEffector", "ApplyQuantiseEffector", "ApplyImageEffector",
                                "ApplyFFTEffector", "ApplyTurbulenceEffector", "ApplyColourRampEffector",
                                "ApplyKillBoxEffector", "ApplyRippleEffector", "UpdateSpringExtents",
                                "UpdateSpringExtents2", "ApplySpringEffector", "ApplySpringEffector2"};
    for (const char* name : techniques)
        EXPECT_NE(m_effect->GetTechniqueByName(name), nullptr) << name;
    Fwd::ReleaseCloneAffectorsShader(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Fwd::GetCloneAffectorsShader(), m_effect);
    Fwd::ReleaseCloneAffectorsShader(m_effect);
    EXPECT_EQ(Fwd::GetCloneAffectorsShader(), nullptr);
    Fwd::AcquireCloneAffectorsShader(m_effect);
    ASSERT_NE(m_effect, nullptr);
    EXPECT_EQ(m_effect->GetRefCount(), 1u);
    EXPECT_NE(m_effect->GetTechniqueByName("ApplyPlainEffector"), nullptr);
}

} // namespace CloneAffectorsTests

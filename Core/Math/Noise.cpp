#include "Core/Math/Noise.h"

#include "Core/Math/HashRandom.h"
#include "Core/Math/Random.h"

#include <cmath>
#include <cstring>

namespace Orvane::Core {

static_assert(sizeof(Noise) == 5657 * 4);

namespace {

// ---------------------------------------------------------------------------
// Conversions that never leave the int range

// Truncation toward zero, saturated; NaN gives 0.
int TruncateToInt(float x)
{
    if (!(x == x))
        return 0;
    if (x >= 2147483648.0f)
        return 2147483647;
    if (x <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(x);
}

// ---------------------------------------------------------------------------
// Gradient noise

// Lattice cell of one coordinate: the two lattice indices (0..255) and the offsets
// from the two lattice points. The coordinate is moved by 4096 so that truncation
// acts as floor for coordinates above -4096.
struct Lattice {
    int b0, b1;
    float r0, r1;
};

Lattice Setup(float c)
{
    const float t = c + 4096.0f;
    const int i = TruncateToInt(t);
    Lattice l;
    l.b0 = i & 0xFF;
    l.b1 = (l.b0 + 1) & 0xFF;
    l.r0 = t - static_cast<float>(i);
    l.r1 = l.r0 - 1.0f;
    return l;
}

// The cubic s-curve r^2 (3 - 2r), its second factor in double precision as in the
// classic formulation.
float SCurve(float r)
{
    return static_cast<float>(static_cast<double>(r * r) * (3.0 - 2.0 * static_cast<double>(r)));
}

float Mix(float t, float a, float b)
{
    return a + t * (b - a);
}

// The private copy of the shared generator's arithmetic used for the tables.
struct TableDraws {
    uint32_t state;

    void Step() { state = state * 214013u + 2531011u; }

    // A multiple of 1/256 in [-1, 255/256].
    float Draw()
    {
        Step();
        return static_cast<float>(static_cast<int>((state >> 16) & 0x1FFu) - 256) / 256.0f;
    }
};

// Divides by the length. A zero vector (all draws 0, possible for about one seed in
// a thousand in 2D) is left at zero instead of becoming not-a-number.
template <int N>
void DivideByLength(float* v)
{
    float sum = 0.0f;
    for (int k = 0; k < N; ++k)
        sum += v[k] * v[k];
    const float length = std::sqrt(sum);
    if (length == 0.0f)
        return;
    for (int k = 0; k < N; ++k)
        v[k] = v[k] / length;
}

} // namespace

Noise::Noise()
    : m_amplitudeDivisor(2.0f), m_frequencyMultiplier(2.0f), m_octaves(8)
{
    // The tables mean nothing until Seed runs; they start zeroed rather than undefined.
    std::memset(m_permutation, 0, sizeof(m_permutation));
    std::memset(m_gradients4, 0, sizeof(m_gradients4));
    std::memset(m_gradients3, 0, sizeof(m_gradients3));
    std::memset(m_gradients2, 0, sizeof(m_gradients2));
    std::memset(m_gradients1, 0, sizeof(m_gradients1));
}

Noise::~Noise() = default;

void Noise::Seed(int32_t seed)
{
    TableDraws g{static_cast<uint32_t>(seed)};
    for (int i = 0; i < 256; ++i) {
        m_permutation[i] = i;
        m_gradients1[i] = g.Draw();
        for (float& c : m_gradients2[i])
            c = g.Draw();
        DivideByLength<2>(m_gradients2[i]);
        for (float& c : m_gradients3[i])
            c = g.Draw();
        DivideByLength<3>(m_gradients3[i]);
        float* g4 = m_gradients4[i];
        for (int k = 0; k < 4; ++k)
            g4[k] = g.Draw();
        const float length = std::sqrt(g4[0] * g4[0] + g4[1] * g4[1] + g4[2] * g4[2] + g4[3] * g4[3]);
        if (length != 0.0f) {
            const float k = 1.0f / length;
            for (int c = 0; c < 4; ++c)
                g4[c] *= k;
        }
    }
    for (int j = 255; j >= 1; --j) {
        g.Step();
        const int k = static_cast<int>((g.state >> 16) & 0xFFu);
        const int32_t swap = m_permutation[j];
        m_permutation[j] = m_permutation[k];
        m_permutation[k] = swap;
    }
    // Copies of the first 258 entries behind the 256, so that table[a + b] with
    // a, b <= 256 needs no wrap.
    for (int i = 0; i < 258; ++i) {
        m_permutation[256 + i] = m_permutation[i];
        for (int c = 0; c < 4; ++c)
            m_gradients4[256 + i][c] = m_gradients4[i][c];
        for (int c = 0; c < 3; ++c)
            m_gradients3[256 + i][c] = m_gradients3[i][c];
        for (int c = 0; c < 2; ++c)
            m_gradients2[256 + i][c] = m_gradients2[i][c];
        m_gradients1[256 + i] = m_gradients1[i];
    }
    RandomSeed(static_cast<int32_t>(g.state));
}

void Noise::SetOctaves(uint32_t n)
{
    if (n >= 1 && n <= 32)
        m_octaves = n;
}

float Noise::Noise1(float x) const
{
    const Lattice lx = Setup(x);
    const float sx = SCurve(lx.r0);
    const float u = lx.r0 * m_gradients1[m_permutation[lx.b0]];
    const float v = lx.r1 * m_gradients1[m_permutation[lx.b1]];
    return Mix(sx, u, v);
}

float Noise::Noise2(float x, float y) const
{
    const Lattice lx = Setup(x);
    const Lattice ly = Setup(y);
    const int i = m_permutation[lx.b0];
    const int j = m_permutation[lx.b1];
    const int b00 = m_permutation[i + ly.b0];
    const int b10 = m_permutation[j + ly.b0];
    const int b01 = m_permutation[i + ly.b1];
    const int b11 = m_permutation[j + ly.b1];
    const float sx = SCurve(lx.r0);
    const float sy = SCurve(ly.r0);
    const auto at = [this](int index, float rx, float ry) {
        const float* q = m_gradients2[index];
        return rx * q[0] + ry * q[1];
    };
    float u = at(b00, lx.r0, ly.r0);
    float v = at(b10, lx.r1, ly.r0);
    const float a = Mix(sx, u, v);
    u = at(b01, lx.r0, ly.r1);
    v = at(b11, lx.r1, ly.r1);
    const float b = Mix(sx, u, v);
    return Mix(sy, a, b);
}

float Noise::Noise3(float x, float y, float z) const
{
    const Lattice lx = Setup(x);
    const Lattice ly = Setup(y);
    const Lattice lz = Setup(z);
    const int i = m_permutation[lx.b0];
    const int j = m_permutation[lx.b1];
    const int b00 = m_permutation[i + ly.b0];
    const int b10 = m_permutation[j + ly.b0];
    const int b01 = m_permutation[i + ly.b1];
    const int b11 = m_permutation[j + ly.b1];
    const float t = SCurve(lx.r0);
    const float sy = SCurve(ly.r0);
    const float sz = SCurve(lz.r0);
    const auto at = [this](int index, float rx, float ry, float rz) {
        const float* q = m_gradients3[index];
        return rx * q[0] + ry * q[1] + rz * q[2];
    };
    float u = at(b00 + lz.b0, lx.r0, ly.r0, lz.r0);
    float v = at(b10 + lz.b0, lx.r1, ly.r0, lz.r0);
    float a = Mix(t, u, v);
    u = at(b01 + lz.b0, lx.r0, ly.r1, lz.r0);
    v = at(b11 + lz.b0, lx.r1, ly.r1, lz.r0);
    float b = Mix(t, u, v);
    const float c = Mix(sy, a, b);
    u = at(b00 + lz.b1, lx.r0, ly.r0, lz.r1);
    v = at(b10 + lz.b1, lx.r1, ly.r0, lz.r1);
    a = Mix(t, u, v);
    u = at(b01 + lz.b1, lx.r0, ly.r1, lz.r1);
    v = at(b11 + lz.b1, lx.r1, ly.r1, lz.r1);
    b = Mix(t, u, v);
    const float d = Mix(sy, a, b);
    return Mix(sz, c, d);
}

float Noise::Noise4(float x, float y, float z, float w) const
{
    const Lattice lx = Setup(x);
    const Lattice ly = Setup(y);
    const Lattice lz = Setup(z);
    const Lattice lw = Setup(w); // only its offsets are used: w is not hashed
    const int i = m_permutation[lx.b0];
    const int j = m_permutation[lx.b1];
    const int b00 = m_permutation[i + ly.b0];
    const int b10 = m_permutation[j + ly.b0];
    const int b01 = m_permutation[i + ly.b1];
    const int b11 = m_permutation[j + ly.b1];
    const float t = SCurve(lx.r0);
    const float sy = SCurve(ly.r0);
    const float sz = SCurve(lz.r0);
    const float sw = SCurve(lw.r0);

    // The trilinear blend of the eight corners, each gradient dotted with the offset
    // (rx, ry, rz, rw) for the given w offset.
    const auto blend = [&](float rw) {
        const auto at = [this, rw](int index, float rx, float ry, float rz) {
            const float* q = m_gradients4[index];
            return rx * q[0] + ry * q[1] + rz * q[2] + rw * q[3];
        };
        float u = at(b00 + lz.b0, lx.r0, ly.r0, lz.r0);
        float v = at(b10 + lz.b0, lx.r1, ly.r0, lz.r0);
        float a = Mix(t, u, v);
        u = at(b01 + lz.b0, lx.r0, ly.r1, lz.r0);
        v = at(b11 + lz.b0, lx.r1, ly.r1, lz.r0);
        float b = Mix(t, u, v);
        const float c = Mix(sy, a, b);
        u = at(b00 + lz.b1, lx.r0, ly.r0, lz.r1);
        v = at(b10 + lz.b1, lx.r1, ly.r0, lz.r1);
        a = Mix(t, u, v);
        u = at(b01 + lz.b1, lx.r0, ly.r1, lz.r1);
        v = at(b11 + lz.b1, lx.r1, ly.r1, lz.r1);
        b = Mix(t, u, v);
        const float d = Mix(sy, a, b);
        return Mix(sz, c, d);
    };
    const float lower = blend(lw.r0);
    const float upper = blend(lw.r1);
    return Mix(sw, lower, upper);
}

float Noise::Fractal1(float x) const
{
    float sum = 0.0f;
    float d = 1.0f;
    for (uint32_t octave = 0; octave < m_octaves; ++octave) {
        sum += Noise1(x) / d;
        x *= m_frequencyMultiplier;
        d *= m_amplitudeDivisor;
    }
    return sum;
}

float Noise::Fractal2(float x, float y) const
{
    float sum = 0.0f;
    float d = 1.0f;
    for (uint32_t octave = 0; octave < m_octaves; ++octave) {
        sum += Noise2(x, y) / d;
        x *= m_frequencyMultiplier;
        y *= m_frequencyMultiplier;
        d *= m_amplitudeDivisor;
    }
    return sum;
}

float Noise::Fractal3(float x, float y, float z) const
{
    float sum = 0.0f;
    float d = 1.0f;
    for (uint32_t octave = 0; octave < m_octaves; ++octave) {
        sum += Noise3(x, y, z) / d;
        x *= m_frequencyMultiplier;
        y *= m_frequencyMultiplier;
        z *= m_frequencyMultiplier;
        d *= m_amplitudeDivisor;
    }
    return sum;
}

float Noise::Fractal4(float x, float y, float z, float w) const
{
    float sum = 0.0f;
    float d = 1.0f;
    for (uint32_t octave = 0; octave < m_octaves; ++octave) {
        sum += Noise4(x, y, z, w) / d;
        x *= m_frequencyMultiplier;
        y *= m_frequencyMultiplier;
        z *= m_frequencyMultiplier;
        w *= m_frequencyMultiplier;
        d *= m_amplitudeDivisor;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Hash-seeded gradient noise

namespace HashNoise {

namespace {

// The quintic fade r^3 (10 - r (15 - 6 r)).
float Fade(float r)
{
    return r * r * r * (10.0f - r * (15.0f - 6.0f * r));
}

// Lattice index (floor) and offset of one coordinate. Index arithmetic is unsigned
// and taken modulo 256 with a mask, so negative and saturated lattice points stay in
// range.
struct Cell {
    uint32_t i;
    float r;
};

Cell Floor(float x)
{
    const int i = FloorToInt(x);
    return {static_cast<uint32_t>(i), x - static_cast<float>(i)};
}

} // namespace

void Table1(float* table, uint32_t seed)
{
    for (int k = 0; k < 256; ++k)
        table[k] = std::cos(static_cast<float>(k) * 6.2831855f / 256.0f);
    HashRandom::Shuffle(table, seed);
}

void Table2(Vector2* table, uint32_t seed)
{
    for (int k = 0; k < 256; ++k) {
        const float angle = static_cast<float>(k) * 6.2831855f / 256.0f;
        table[k] = Vector2(std::cos(angle), std::sin(angle));
    }
    HashRandom::Shuffle(table, seed);
}

void Table3(Gradients3& table, uint32_t seed)
{
    uint32_t counter = seed;
    for (int i = 0; i < 256; ++i) {
        table.m_vectors[i] = HashRandom::UnitVector3(counter);
        table.m_permutation[i] = i;
    }
    HashRandom::Shuffle(table.m_vectors, counter);
}

void Table4(Gradients4& table, uint32_t seed)
{
    uint32_t counter = seed;
    for (int i = 0; i < 256; ++i) {
        table.m_vectors[i] = HashRandom::UnitVector4(counter);
        table.m_permutation[i] = i;
    }
    HashRandom::Shuffle(table.m_permutation, counter);
}

float Noise1(const float* table, float x)
{
    const Cell c = Floor(x);
    const float f = Fade(c.r);
    return (c.r - 1.0f) * table[(c.i + 1) & 0xFF] * f + c.r * table[c.i & 0xFF] * (1.0f - f);
}

float Noise2(const Vector2* table, float x, float y)
{
    const Cell cx = Floor(x);
    const Cell cy = Floor(y);
    // The two lattice coordinates are summed, not hashed.
    const uint32_t k = cx.i + cy.i;
    const auto corner = [&](uint32_t index, float ox, float oy) {
        const Vector2& g = table[index & 0xFF];
        return ox * g.x + oy * g.y;
    };
    const float n00 = corner(k, cx.r, cy.r);
    const float n10 = corner(k + 1, cx.r - 1.0f, cy.r);
    const float n01 = corner(k + 1, cx.r, cy.r - 1.0f);
    const float n11 = corner(k + 2, cx.r - 1.0f, cy.r - 1.0f);
    const float fx = Fade(cx.r);
    const float fy = Fade(cy.r);
    return Lerp(fy, Lerp(fx, n00, n10), Lerp(fx, n01, n11));
}

float Noise3(const Vector3* vectors, const int32_t* permutation, float x, float y, float z)
{
    const Cell cx = Floor(x);
    const Cell cy = Floor(y);
    const Cell cz = Floor(z);
    const auto P = [permutation](uint32_t i) { return static_cast<uint32_t>(permutation[i & 0xFF]); };
    const uint32_t A = cy.i + P(cx.i);
    const uint32_t B = cy.i + P(cx.i + 1);
    const auto corner = [&](uint32_t index, float ox, float oy, float oz) {
        const Vector3& g = vectors[index & 0xFF];
        return ox * g.x + oy * g.y + oz * g.z;
    };
    const float x0 = cx.r, x1 = cx.r - 1.0f;
    const float y0 = cy.r, y1 = cy.r - 1.0f;
    const float z0 = cz.r, z1 = cz.r - 1.0f;
    const uint32_t Z = cz.i;
    const float n000 = corner(P(Z + P(A)), x0, y0, z0);
    const float n100 = corner(P(Z + P(B)), x1, y0, z0);
    const float n010 = corner(P(Z + P(A + 1)), x0, y1, z0);
    const float n110 = corner(P(Z + P(B + 1)), x1, y1, z0);
    const float n001 = corner(P(Z + 1 + P(A)), x0, y0, z1);
    const float n101 = corner(P(Z + 1 + P(B)), x1, y0, z1);
    const float n011 = corner(P(Z + 1 + P(A + 1)), x0, y1, z1);
    const float n111 = corner(P(Z + 1 + P(B + 1)), x1, y1, z1);
    const float fx = Fade(cx.r);
    const float fy = Fade(cy.r);
    const float fz = Fade(cz.r);
    const float near = Lerp(fy, Lerp(fx, n000, n100), Lerp(fx, n010, n110));
    const float far = Lerp(fy, Lerp(fx, n001, n101), Lerp(fx, n011, n111));
    return Lerp(fz, near, far);
}

float Noise4(const Gradients4& table, float x, float y, float z, float w)
{
    const Cell c[4] = {Floor(x), Floor(y), Floor(z), Floor(w)};
    const auto P = [&table](uint32_t i) { return static_cast<uint32_t>(table.m_permutation[i & 0xFF]); };
    float fade[4];
    for (int a = 0; a < 4; ++a)
        fade[a] = Fade(c[a].r);

    // Corner (bit 0: x + 1, bit 1: y + 1, bit 2: z + 1, bit 3: w + 1), with the
    // permutation nested over x, then y, z and w as in the 3D noise.
    float corners[16];
    for (uint32_t bits = 0; bits < 16; ++bits) {
        uint32_t index = P(c[0].i + (bits & 1u));
        index = P(c[1].i + ((bits >> 1) & 1u) + index);
        index = P(c[2].i + ((bits >> 2) & 1u) + index);
        index = P(c[3].i + ((bits >> 3) & 1u) + index);
        const Vector4& g = table.m_vectors[index & 0xFF];
        const float ox = c[0].r - static_cast<float>(bits & 1u);
        const float oy = c[1].r - static_cast<float>((bits >> 1) & 1u);
        const float oz = c[2].r - static_cast<float>((bits >> 2) & 1u);
        const float ow = c[3].r - static_cast<float>((bits >> 3) & 1u);
        corners[bits] = ox * g.x + oy * g.y + oz * g.z + ow * g.w;
    }
    // Blend over x, then y, z and w: each pass halves the corners.
    for (int a = 0, count = 16; a < 4; ++a, count /= 2) {
        for (int k = 0; k < count / 2; ++k)
            corners[k] = Lerp(fade[a], corners[2 * k], corners[2 * k + 1]);
    }
    return corners[0];
}

} // namespace HashNoise

// ---------------------------------------------------------------------------
// Value noise

float IntNoise(int32_t n)
{
    const uint32_t u = static_cast<uint32_t>(n);
    const uint32_t m = u ^ (u << 13);
    const uint32_t v = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return static_cast<float>(v);
}

float ValueNoise3(float x, float y, float z, int32_t seed)
{
    const int fx = FloorToInt(x);
    const int fy = FloorToInt(y);
    const int fz = FloorToInt(z);
    const float sx = SmoothStep(x - static_cast<float>(fx));
    const float sy = SmoothStep(y - static_cast<float>(fy));
    const float sz = SmoothStep(z - static_cast<float>(fz));
    // Unsigned so that the lattice hash input wraps instead of overflowing.
    const uint32_t n = static_cast<uint32_t>(fx) + 57u * static_cast<uint32_t>(fy) +
                       113u * static_cast<uint32_t>(fz) + static_cast<uint32_t>(seed);
    const auto v = [n](uint32_t offset) { return IntNoise(static_cast<int32_t>(n + offset)); };
    const float a00 = Lerp(sx, v(0), v(1));
    const float a10 = Lerp(sx, v(57), v(58));
    const float a01 = Lerp(sx, v(113), v(114));
    const float a11 = Lerp(sx, v(170), v(171));
    const float b0 = Lerp(sy, a00, a10);
    const float b1 = Lerp(sy, a01, a11);
    const float value = Lerp(sz, b0, b1);
    return 1.0f - value * 0x1p-30f;
}

float ValueNoise3Fractal(float x, float y, float z)
{
    return 0.5f * ValueNoise3(x, y, z, 0) + 0.25f * ValueNoise3(2.0f * x, 2.0f * y, 2.0f * z, 0) +
           0.125f * ValueNoise3(4.0f * x, 4.0f * y, 4.0f * z, 0) +
           0.0625f * ValueNoise3(8.0f * x, 8.0f * y, 8.0f * z, 0);
}

int FloorToInt(float x)
{
    return TruncateToInt(std::floor(x));
}

} // namespace Orvane::Core

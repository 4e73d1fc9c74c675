#include "LTCFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Orvane::LTCFit {

// The fit's helpers have names of this namespace (no anonymous namespace), so that the code
// can join another program's unity batches.

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinAlpha = 0.0001;
constexpr double kMaxTheta = 1.57;
// Samples per axis of the error integral (each of the two sampling strategies) and of the
// lobe's integral and average direction. The grazing-angle entries of rough lobes, which the
// lobe's shape hardly constrains, move with the latter; 64 x 64 gives the reference tables.
constexpr int kErrorSamples = 32;
constexpr int kIntegralSamples = 64;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalise(Vec3 a) { return a * (1.0 / Length(a)); }

// Row-major 3 x 3, acting on column vectors.
struct Mat3 {
    double m[3][3] = {};
    Vec3 operator*(Vec3 v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat3 operator*(const Mat3& b) const
    {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    r.m[i][j] += m[i][k] * b.m[k][j];
        return r;
    }
    double Determinant() const
    {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
    Mat3 Inverse() const
    {
        const double d = 1.0 / Determinant();
        Mat3 r;
        r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * d;
        r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * d;
        r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * d;
        r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * d;
        r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * d;
        r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * d;
        r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * d;
        r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * d;
        r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * d;
        return r;
    }
};

// GGX with height-correlated Smith masking-shadowing, no Fresnel.
struct GGX {
    double alpha;

    double Lambda(double cosTheta) const
    {
        if (cosTheta <= 0.0)
            return 0.0;
        const double tan2 = (1.0 - cosTheta * cosTheta) / (cosTheta * cosTheta);
        return (-1.0 + std::sqrt(1.0 + alpha * alpha * tan2)) * 0.5;
    }

    // BRDF x cos(L) and the density of Sample() for L.
    double Eval(Vec3 v, Vec3 l, double& pdf) const
    {
        pdf = 0.0;
        if (l.z <= 0.0)
            return 0.0;
        const Vec3 h = Normalise(v + l);
        const double a2 = alpha * alpha;
        const double c2 = h.z * h.z;
        const double t = c2 * (a2 - 1.0) + 1.0;
        const double d = a2 / (kPi * t * t);
        const double g2 = 1.0 / (1.0 + Lambda(v.z) + Lambda(l.z));
        const double vh = std::max(Dot(v, h), 1e-12);
        pdf = d * h.z / (4.0 * vh);
        return d * g2 / (4.0 * v.z);
    }

    // A direction reflected about a normal drawn from D(h) cos(h).
    Vec3 Sample(Vec3 v, double u1, double u2) const
    {
        const double phi = 2.0 * kPi * u1;
        const double tan2 = alpha * alpha * u2 / (1.0 - u2);
        const double cosTheta = 1.0 / std::sqrt(1.0 + tan2);
        const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
        const Vec3 h{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        return h * (2.0 * Dot(v, h)) - v;
    }
};

// A clamped cosine transformed by M, scaled by the lobe's integral.
struct LTC {
    Mat3 m;
    Mat3 inverse;
    double detInverse = 1.0;
    double amplitude = 1.0;

    void Set(const Mat3& transform)
    {
        m = transform;
        inverse = m.Inverse();
        detInverse = std::fabs(inverse.Determinant());
    }

    double Eval(Vec3 l) const
    {
        const Vec3 o = inverse * l;
        const double length = Length(o);
        const double cosine = std::max(0.0, o.z / length) / kPi;
        const double jacobian = detInverse / (length * length * length);
        return amplitude * cosine * jacobian;
    }

    Vec3 Sample(double u1, double u2) const
    {
        const double theta = std::acos(std::sqrt(u1));
        const double phi = 2.0 * kPi * u2;
        const Vec3 o{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        return Normalise(m * o);
    }
};

Vec3 ViewVector(double theta)
{
    return {std::sin(theta), 0.0, std::cos(theta)};
}

// The integral and the average direction of the lobe.
void LobeMoments(const GGX& brdf, Vec3 v, double& norm, Vec3& average)
{
    norm = 0.0;
    average = {};
    for (int j = 0; j < kIntegralSamples; ++j) {
        for (int i = 0; i < kIntegralSamples; ++i) {
            const double u1 = (i + 0.5) / kIntegralSamples;
            const double u2 = (j + 0.5) / kIntegralSamples;
            const Vec3 l = brdf.Sample(v, u1, u2);
            double pdf = 0.0;
            const double value = brdf.Eval(v, l, pdf);
            if (pdf <= 0.0)
                continue;
            norm += value / pdf;
            average = average + l * (value / pdf);
        }
    }
    const double n = static_cast<double>(kIntegralSamples) * kIntegralSamples;
    norm /= n;
    average.y = 0.0; // the lobe is symmetric about the plane of incidence
    average = Normalise(average);
}

// M from the fit parameters in the lobe's frame (z the average direction).
Mat3 Transform(const double p[3], Vec3 average)
{
    const Vec3 z = average;
    const Vec3 x{z.z, 0.0, -z.x};
    const Vec3 y{0.0, 1.0, 0.0};
    Mat3 frame;
    frame.m[0][0] = x.x, frame.m[0][1] = y.x, frame.m[0][2] = z.x;
    frame.m[1][0] = x.y, frame.m[1][1] = y.y, frame.m[1][2] = z.y;
    frame.m[2][0] = x.z, frame.m[2][1] = y.z, frame.m[2][2] = z.z;
    Mat3 shape;
    shape.m[0][0] = std::max(p[0], kMinAlpha);
    shape.m[1][1] = std::max(p[1], kMinAlpha);
    shape.m[0][2] = p[2];
    shape.m[2][2] = 1.0;
    return frame * shape;
}

// Cubed difference of the two lobes, sampled from both (balance heuristic).
double FitError(const LTC& ltc, const GGX& brdf, Vec3 v)
{
    double error = 0.0;
    for (int j = 0; j < kErrorSamples; ++j) {
        for (int i = 0; i < kErrorSamples; ++i) {
            const double u1 = (i + 0.5) / kErrorSamples;
            const double u2 = (j + 0.5) / kErrorSamples;
            {
                const Vec3 l = ltc.Sample(u1, u2);
                double pdfBrdf = 0.0;
                const double b = brdf.Eval(v, l, pdfBrdf);
                const double e = ltc.Eval(l);
                const double pdfLtc = e / ltc.amplitude;
                const double d = std::fabs(b - e);
                if (pdfLtc + pdfBrdf > 0.0)
                    error += d * d * d / (pdfLtc + pdfBrdf);
            }
            {
                const Vec3 l = brdf.Sample(v, u1, u2);
                double pdfBrdf = 0.0;
                const double b = brdf.Eval(v, l, pdfBrdf);
                const double e = ltc.Eval(l);
                const double pdfLtc = e / ltc.amplitude;
                const double d = std::fabs(b - e);
                if (pdfLtc + pdfBrdf > 0.0)
                    error += d * d * d / (pdfLtc + pdfBrdf);
            }
        }
    }
    return error / (static_cast<double>(kErrorSamples) * kErrorSamples);
}

// Downhill simplex over three parameters.
template <typename F>
void NelderMead(double p[3], double step, F&& f, int maxIterations, double tolerance)
{
    std::array<std::array<double, 3>, 4> s;
    std::array<double, 4> value;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k)
            s[i][k] = p[k];
        if (i > 0)
            s[i][i - 1] += step;
        value[i] = f(s[i].data());
    }
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        int order[4] = {0, 1, 2, 3};
        std::sort(order, order + 4, [&](int a, int b) { return value[a] < value[b]; });
        const int best = order[0], worst = order[3], second = order[2];
        if (std::fabs(value[worst] - value[best]) <= tolerance * (std::fabs(value[best]) + 1e-30))
            break;
        double centroid[3] = {0, 0, 0};
        for (int i = 0; i < 4; ++i)
            if (i != worst)
                for (int k = 0; k < 3; ++k)
                    centroid[k] += s[i][k] / 3.0;
        const auto point = [&](double t, double out[3]) {
            for (int k = 0; k < 3; ++k)
                out[k] = centroid[k] + t * (s[worst][k] - centroid[k]);
        };
        double reflected[3];
        point(-1.0, reflected);
        const double fr = f(reflected);
        if (fr < value[best]) {
            double expanded[3];
            point(-2.0, expanded);
            const double fe = f(expanded);
            const double* chosen = fe < fr ? expanded : reflected;
            for (int k = 0; k < 3; ++k)
                s[worst][k] = chosen[k];
            value[worst] = std::min(fe, fr);
        } else if (fr < value[second]) {
            for (int k = 0; k < 3; ++k)
                s[worst][k] = reflected[k];
            value[worst] = fr;
        } else {
            double contracted[3];
            point(fr < value[worst] ? -0.5 : 0.5, contracted);
            const double fc = f(contracted);
            if (fc < std::min(fr, value[worst])) {
                for (int k = 0; k < 3; ++k)
                    s[worst][k] = contracted[k];
                value[worst] = fc;
            } else {
                for (int i = 0; i < 4; ++i) {
                    if (i == best)
                        continue;
                    for (int k = 0; k < 3; ++k)
                        s[i][k] = s[best][k] + 0.5 * (s[i][k] - s[best][k]);
                    value[i] = f(s[i].data());
                }
            }
        }
    }
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (value[i] < value[best])
            best = i;
    for (int k = 0; k < 3; ++k)
        p[k] = s[best][k];
}

void WriteU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// "DDS ", the 124-byte header and the DX10 extension of a 64 x 64 2D texture, one mip level.
std::vector<uint8_t> DDSHeader(uint32_t dxgiFormat, uint32_t texelBytes)
{
    std::vector<uint8_t> out;
    WriteU32(out, 0x20534444u); // "DDS "
    WriteU32(out, 124);
    WriteU32(out, 0x1u | 0x2u | 0x4u | 0x8u | 0x1000u | 0x20000u); // caps, height, width, pitch, format, mips
    WriteU32(out, kTableSize);                                      // height
    WriteU32(out, kTableSize);                                      // width
    WriteU32(out, kTableSize * texelBytes);                         // pitch
    WriteU32(out, 0);                                               // depth
    WriteU32(out, 1);                                               // mip levels
    for (int i = 0; i < 11; ++i)
        WriteU32(out, 0);
    WriteU32(out, 32);          // pixel format size
    WriteU32(out, 0x4u);        // four-cc
    WriteU32(out, 0x30315844u); // "DX10"
    for (int i = 0; i < 5; ++i)
        WriteU32(out, 0);
    WriteU32(out, 0x1000u); // texture
    for (int i = 0; i < 4; ++i)
        WriteU32(out, 0);
    WriteU32(out, dxgiFormat);
    WriteU32(out, 3); // 2D
    WriteU32(out, 0);
    WriteU32(out, 1); // array size
    WriteU32(out, 0);
    return out;
}

void WriteFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    WriteU32(out, bits);
}

void CellParameters(uint32_t x, uint32_t y, float& alpha, float& theta)
{
    const double roughness = x / double(kTableSize - 1);
    alpha = static_cast<float>(std::max(roughness * roughness, kMinAlpha));
    theta = static_cast<float>(std::min(kMaxTheta, y / double(kTableSize - 1) * (kPi * 0.5)));
}

double IntegrateBRDF(double alpha, double theta)
{
    double norm = 0.0;
    Vec3 average;
    LobeMoments(GGX{alpha}, ViewVector(theta), norm, average);
    return norm;
}

Cell FitCell(uint32_t x, uint32_t y, const double* start, double* fitted)
{
    float alphaF = 0.0f, thetaF = 0.0f;
    CellParameters(x, y, alphaF, thetaF);
    const double alpha = alphaF;
    const GGX brdf{alpha};
    const Vec3 v = ViewVector(thetaF);
    double norm = 0.0;
    Vec3 average;
    LobeMoments(brdf, v, norm, average);

    LTC ltc;
    ltc.amplitude = norm;
    double p[3] = {alpha, alpha, 0.0};
    if (start)
        std::memcpy(p, start, sizeof(p));
    const bool isotropic = y == 0;
    const auto error = [&](const double* q) {
        double r[3] = {q[0], isotropic ? q[0] : q[1], isotropic ? 0.0 : q[2]};
        ltc.Set(Transform(r, average));
        return FitError(ltc, brdf, v);
    };
    NelderMead(p, 0.05, error, 100, 1e-5);
    if (isotropic) {
        p[1] = p[0];
        p[2] = 0.0;
    }
    if (fitted)
        std::memcpy(fitted, p, sizeof(p));

    const Mat3 inverse = Transform(p, average).Inverse();
    const double scale = 1.0 / inverse.m[0][0];
    Cell cell;
    cell.m_transform[0] = static_cast<float>(inverse.m[2][2] * scale);
    cell.m_transform[1] = static_cast<float>(inverse.m[2][0] * scale);
    cell.m_transform[2] = static_cast<float>(inverse.m[1][1] * scale);
    cell.m_transform[3] = static_cast<float>(inverse.m[0][2] * scale);
    cell.m_magnitude = static_cast<float>(norm);
    return cell;
}

std::vector<Cell> FitTable()
{
    std::vector<Cell> table(kTableSize * kTableSize);
    // Each roughness from normal incidence towards grazing, every fit seeded by the last.
    for (uint32_t x = 0; x < kTableSize; ++x) {
        double p[3];
        for (uint32_t y = 0; y < kTableSize; ++y)
            table[y * kTableSize + x] = FitCell(x, y, y == 0 ? nullptr : p, p);
    }
    return table;
}

std::vector<uint8_t> TransformTableDDS(const std::vector<Cell>& table)
{
    std::vector<uint8_t> out = DDSHeader(2, 16); // R32G32B32A32_FLOAT
    for (const Cell& c : table)
        for (float f : c.m_transform)
            WriteFloat(out, f);
    return out;
}

std::vector<uint8_t> MagnitudeTableDDS(const std::vector<Cell>& table)
{
    std::vector<uint8_t> out = DDSHeader(16, 8); // R32G32_FLOAT
    for (const Cell& c : table) {
        WriteFloat(out, c.m_magnitude);
        WriteFloat(out, 0.0f);
    }
    return out;
}

} // namespace Orvane::LTCFit

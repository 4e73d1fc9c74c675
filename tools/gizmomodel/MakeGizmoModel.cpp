// Writes the editor's built-in gizmo model: a LightWave object (LWO2) whose layers, by layer
// number, are the transform handles and node shapes the editor object renderer draws and
// picks. The output is the same bytes on every run (no time stamps, fixed tessellation), so
// the build can regenerate it freely.
//
//   make_gizmo_model <model.lwo> <embedded.cpp>
//
// The second file holds the bytes as the array kGizmoModelData of the renderer library.
//
// Conventions of the model: left-handed, y up; a face lists its points clockwise seen from
// the side it shows (its normal is (b - a) x (c - a)). Handles reach about one unit from the
// origin, the size the renderer scales to the screen. Flat handles carry both sides.
#include "resource/lightwave/LwoAssembler.h"
#include "resource/lightwave/LwoChunkBuffer.h"
#include "resource/lightwave/LwoFile.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace GizmoModel {

using Orvane::OrvaneResource::LwoAssembler;
using Orvane::OrvaneResource::LwoChunkBuffer;
using Orvane::OrvaneResource::LwoId;

using Vec = std::array<float, 3>;

constexpr float kPi = 3.14159265358979f;

Vec Add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Mul(const Vec& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The surfaces, in tag order, with their colours.
struct Surface {
    const char* m_name;
    float m_colour[3];
};
constexpr Surface kSurfaces[] = {
    {"DkBlu", {0.1f, 0.15f, 0.5f}}, {"White", {1.0f, 1.0f, 1.0f}},     {"BLUE", {0.1f, 0.2f, 1.0f}},
    {"BLUE 2", {0.3f, 0.55f, 1.0f}}, {"GREEN", {0.1f, 0.9f, 0.1f}},    {"GREEN 2D", {0.25f, 1.0f, 0.25f}},
    {"RED", {1.0f, 0.1f, 0.1f}},     {"WHITE", {0.9f, 0.9f, 0.9f}},    {"YELLOW", {1.0f, 0.85f, 0.1f}},
    {"grey", {0.5f, 0.5f, 0.5f}},    {"range", {0.8f, 0.6f, 0.2f}},
};
enum Tag : uint16_t { kDkBlu, kWhiteNode, kBlue, kBlue2, kGreen, kGreen2D, kRed, kWhite, kYellow, kGrey, kRange };

// One layer under construction.
struct Layer {
    struct Face {
        std::vector<uint32_t> m_points;
        uint16_t m_tag;
    };
    std::vector<Vec> m_points;
    std::vector<Face> m_faces;

    uint32_t Point(const Vec& p)
    {
        m_points.push_back(p);
        return static_cast<uint32_t>(m_points.size() - 1);
    }
    // A face showing the side its outward direction points to.
    void AddFace(std::vector<Vec> corners, const Vec& outward, uint16_t tag)
    {
        const Vec normal = Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]));
        if (Dot(normal, outward) < 0.0f)
            std::vector<Vec>(corners.rbegin(), corners.rend()).swap(corners);
        Layer::Face face{{}, tag};
        for (const Vec& c : corners)
            face.m_points.push_back(Point(c));
        m_faces.push_back(std::move(face));
    }
    // A flat face seen from both sides.
    void TwoSided(const std::vector<Vec>& corners, uint16_t tag)
    {
        const Vec normal = Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]));
        AddFace(corners, normal, tag);
        AddFace(corners, Mul(normal, -1.0f), tag);
    }
};

// Axis frames: the handle axis first, then two axes across it.
struct Frame {
    Vec m_along, m_u, m_v;
};
Frame AxisFrame(int axis)
{
    switch (axis) {
    case 0: return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    case 1: return {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    default: return {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    }
}
Vec At(const Frame& f, float along, float u, float v)
{
    return Add(Add(Mul(f.m_along, along), Mul(f.m_u, u)), Mul(f.m_v, v));
}

// A box between two corners given in the frame's coordinates.
void Box(Layer& layer, const Frame& f, const Vec& lo, const Vec& hi, uint16_t tag)
{
    const Vec centre = At(f, (lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f);
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            std::vector<Vec> corners;
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            const float fixed = side ? hi[axis] : lo[axis];
            const float as[4] = {lo[a], hi[a], hi[a], lo[a]};
            const float bs[4] = {lo[b], lo[b], hi[b], hi[b]};
            for (int k = 0; k < 4; ++k) {
                Vec c{};
                c[axis] = fixed;
                c[a] = as[k];
                c[b] = bs[k];
                corners.push_back(At(f, c[0], c[1], c[2]));
            }
            const Vec mid = Mul(Add(corners[0], corners[2]), 0.5f);
            layer.AddFace(corners, Sub(mid, centre), tag);
        }
    }
}

// A closed cone along the frame axis: base circle at `base` of the radius, apex at `apex`.
void Cone(Layer& layer, const Frame& f, float base, float apex, float radius, uint16_t tag, int segments = 12)
{
    const Vec tip = At(f, apex, 0, 0);
    const Vec centre = At(f, base, 0, 0);
    std::vector<Vec> ring;
    for (int i = 0; i < segments; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        ring.push_back(At(f, base, radius * std::cos(angle), radius * std::sin(angle)));
    }
    const Vec axisOut = Sub(centre, tip);
    layer.AddFace(ring, axisOut, tag);
    for (int i = 0; i < segments; ++i) {
        const Vec& a = ring[i];
        const Vec& b = ring[(i + 1) % segments];
        const Vec mid = Mul(Add(a, b), 0.5f);
        layer.AddFace({tip, a, b}, Sub(mid, centre), tag);
    }
}

// A tube ring around the frame axis in the plane across it.
void Torus(Layer& layer, const Frame& f, float major, float minor, uint16_t tag, int segments = 48, int sides = 6)
{
    std::vector<std::vector<Vec>> grid(segments, std::vector<Vec>(sides));
    std::vector<Vec> centres(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const Vec radial = Add(Mul(f.m_u, std::cos(a)), Mul(f.m_v, std::sin(a)));
        centres[i] = Mul(radial, major);
        for (int j = 0; j < sides; ++j) {
            const float b = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            grid[i][j] = Add(centres[i], Add(Mul(radial, minor * std::cos(b)), Mul(f.m_along, minor * std::sin(b))));
        }
    }
    for (int i = 0; i < segments; ++i) {
        const int i1 = (i + 1) % segments;
        for (int j = 0; j < sides; ++j) {
            const int j1 = (j + 1) % sides;
            const Vec mid = Mul(Add(centres[i], centres[i1]), 0.5f);
            const Vec faceMid = Mul(Add(grid[i][j], grid[i1][j1]), 0.5f);
            layer.AddFace({grid[i][j], grid[i1][j], grid[i1][j1], grid[i][j1]}, Sub(faceMid, mid), tag);
        }
    }
}

// A flat band ring in the plane across the frame axis, both sides.
void FlatRing(Layer& layer, const Frame& f, float inner, float outer, uint16_t tag, int segments = 48)
{
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec r0 = Add(Mul(f.m_u, std::cos(a0)), Mul(f.m_v, std::sin(a0)));
        const Vec r1 = Add(Mul(f.m_u, std::cos(a1)), Mul(f.m_v, std::sin(a1)));
        layer.TwoSided({Mul(r0, inner), Mul(r0, outer), Mul(r1, outer), Mul(r1, inner)}, tag);
    }
}

void Sphere(Layer& layer, const Vec& centre, float radius, uint16_t tag, int segments = 16, int rings = 8)
{
    const auto point = [&](int ring, int segment) {
        const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float azimuth = 2.0f * kPi * static_cast<float>(segment) / static_cast<float>(segments);
        return Add(centre, Vec{radius * std::sin(polar) * std::cos(azimuth), radius * std::cos(polar),
                               radius * std::sin(polar) * std::sin(azimuth)});
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            std::vector<Vec> corners{point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s + 1)};
            if (r == 0)
                corners.erase(corners.begin() + 3); // the pole is one point
            else if (r == rings - 1)
                corners.erase(corners.begin() + 2);
            Vec mid{0, 0, 0};
            for (const Vec& c : corners)
                mid = Add(mid, c);
            mid = Mul(mid, 1.0f / static_cast<float>(corners.size()));
            layer.AddFace(corners, Sub(mid, centre), tag);
        }
    }
}

void Octahedron(Layer& layer, const Vec& centre, float radius, uint16_t tag)
{
    const Vec axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int x = 0; x < 2; ++x)
        for (int y = 2; y < 4; ++y)
            for (int z = 4; z < 6; ++z) {
                const Vec a = Add(centre, Mul(axes[x], radius));
                const Vec b = Add(centre, Mul(axes[y], radius));
                const Vec c = Add(centre, Mul(axes[z], radius));
                layer.AddFace({a, b, c}, Add(Add(axes[x], axes[y]), axes[z]), tag);
            }
}

// A move arrow: shaft and cone tip along the axis.
void Arrow(Layer& layer, int axis, uint16_t tag, float length = 1.0f)
{
    const Frame f = AxisFrame(axis);
    Box(layer, f, {0.15f * length, -0.015f, -0.015f}, {0.8f * length, 0.015f, 0.015f}, tag);
    Cone(layer, f, 0.8f * length, length, 0.06f, tag);
}

// A scale handle: shaft with a cube at its end.
void ScaleHandle(Layer& layer, int axis, uint16_t tag)
{
    const Frame f = AxisFrame(axis);
    Box(layer, f, {0.15f, -0.015f, -0.015f}, {0.8f, 0.015f, 0.015f}, tag);
    Box(layer, f, {0.8f, -0.05f, -0.05f}, {0.9f, 0.05f, 0.05f}, tag);
}

// A square in the plane of axes a and b, between lo and hi on both.
void PlaneSquare(Layer& layer, int a, int b, float lo, float hi, uint16_t tag)
{
    const auto corner = [&](float s, float t) {
        Vec v{0, 0, 0};
        v[a] = s;
        v[b] = t;
        return v;
    };
    layer.TwoSided({corner(lo, lo), corner(hi, lo), corner(hi, hi), corner(lo, hi)}, tag);
}

// A band across the corner of the plane of axes a and b, from `inner` to `outer`.
void PlaneBand(Layer& layer, int a, int b, float inner, float outer, uint16_t tag)
{
    const auto corner = [&](float s, float t) {
        Vec v{0, 0, 0};
        v[a] = s;
        v[b] = t;
        return v;
    };
    layer.TwoSided({corner(inner, 0), corner(outer, 0), corner(0, outer), corner(0, inner)}, tag);
}

// A flat 2D arrow in the XY plane along axis 0 (X) or 1 (Y).
void FlatArrow(Layer& layer, int axis, uint16_t tag)
{
    const int across = 1 - axis;
    const auto p = [&](float along, float side) {
        Vec v{0, 0, 0};
        v[axis] = along;
        v[across] = side;
        return v;
    };
    layer.TwoSided({p(0.1f, -0.02f), p(0.75f, -0.02f), p(0.75f, 0.02f), p(0.1f, 0.02f)}, tag);
    layer.TwoSided({p(0.75f, -0.08f), p(1.0f, 0.0f), p(0.75f, 0.08f)}, tag);
}

// A flat 2D scale handle: shaft and square end in the XY plane.
void FlatScale(Layer& layer, int axis, uint16_t tag)
{
    const int across = 1 - axis;
    const auto p = [&](float along, float side) {
        Vec v{0, 0, 0};
        v[axis] = along;
        v[across] = side;
        return v;
    };
    layer.TwoSided({p(0.1f, -0.02f), p(0.8f, -0.02f), p(0.8f, 0.02f), p(0.1f, 0.02f)}, tag);
    layer.TwoSided({p(0.8f, -0.06f), p(0.92f, -0.06f), p(0.92f, 0.06f), p(0.8f, 0.06f)}, tag);
}

// The pyramid of a view: apex at the origin, base of half extents (w, h) at z = depth.
void ViewPyramid(Layer& layer, float w, float h, float depth, uint16_t tag)
{
    const Vec apex{0, 0, 0};
    const Vec base[4] = {{-w, -h, depth}, {w, -h, depth}, {w, h, depth}, {-w, h, depth}};
    for (int i = 0; i < 4; ++i)
        layer.TwoSided({apex, base[i], base[(i + 1) % 4]}, tag);
}

void Camera(Layer& layer, uint16_t tag)
{
    Box(layer, AxisFrame(0), {-0.3f, -0.2f, -0.6f}, {0.3f, 0.2f, 0.1f}, tag);
    Cone(layer, AxisFrame(2), 0.35f, 0.1f, 0.15f, tag);
}

Layer Build(int number)
{
    Layer layer;
    switch (number) {
    case 3: case 4: case 5: Arrow(layer, number - 3, number == 3 ? kRed : number == 4 ? kGreen : kBlue); break;
    case 6: PlaneSquare(layer, 0, 1, 0.25f, 0.45f, kYellow); break;
    case 7: PlaneSquare(layer, 1, 2, 0.25f, 0.45f, kYellow); break;
    case 8: PlaneSquare(layer, 2, 0, 0.25f, 0.45f, kYellow); break;
    case 9: Torus(layer, AxisFrame(1), 1.0f, 0.02f, kGreen); break;
    case 10: Torus(layer, AxisFrame(0), 1.0f, 0.02f, kRed); break;
    case 11: Torus(layer, AxisFrame(2), 1.0f, 0.02f, kBlue); break;
    case 12: case 13: case 14:
        ScaleHandle(layer, number - 12, number == 12 ? kRed : number == 13 ? kGreen : kBlue);
        break;
    case 15: PlaneBand(layer, 0, 1, 0.45f, 0.55f, kYellow); break;
    case 16: PlaneBand(layer, 1, 2, 0.45f, 0.55f, kYellow); break;
    case 17: PlaneBand(layer, 2, 0, 0.45f, 0.55f, kYellow); break;
    case 18: Box(layer, AxisFrame(0), {-0.08f, -0.08f, -0.08f}, {0.08f, 0.08f, 0.08f}, kWhite); break;
    case 19: Camera(layer, kGrey); break;
    case 20: ViewPyramid(layer, 0.5f, 0.5f, 1.0f, kWhiteNode); break;
    case 21:
        Box(layer, AxisFrame(0), {-0.1f, -0.1f, -0.3f}, {0.1f, 0.1f, 0.0f}, kYellow);
        Cone(layer, AxisFrame(2), 0.25f, 0.0f, 0.15f, kYellow);
        break;
    case 22: Cone(layer, AxisFrame(2), 1.0f, 0.0f, 1.0f, kRange, 24); break;
    case 23: Sphere(layer, {0, 0, 0}, 0.2f, kYellow); break;
    case 24: layer.TwoSided({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, kYellow); break;
    case 25: Arrow(layer, 2, kYellow); break;
    case 26: Sphere(layer, {0, 0, 0}, 1.0f, kRange, 24, 12); break;
    case 27: Sphere(layer, {0, 0, 0}, 2.0f, kRange, 24, 12); break;
    case 28:
        for (int axis = 0; axis < 3; ++axis)
            Box(layer, AxisFrame(axis), {-0.5f, -0.01f, -0.01f}, {0.5f, 0.01f, 0.01f}, kDkBlu);
        break;
    case 29: Arrow(layer, 2, kDkBlu); break;
    case 30: Box(layer, AxisFrame(0), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kDkBlu); break;
    case 31: FlatArrow(layer, 0, kRed); break;
    case 32: FlatArrow(layer, 1, kGreen2D); break;
    case 33: PlaneSquare(layer, 0, 1, 0.15f, 0.35f, kYellow); break;
    case 34: FlatRing(layer, AxisFrame(2), 0.96f, 1.04f, kBlue2); break;
    case 35: FlatScale(layer, 0, kRed); break;
    case 36: FlatScale(layer, 1, kGreen2D); break;
    case 37: PlaneSquare(layer, 0, 1, 0.5f, 0.62f, kYellow); break;
    case 40: Arrow(layer, 1, kGreen, 0.5f); break;
    case 41: Arrow(layer, 2, kBlue, 0.5f); break;
    case 42: Torus(layer, AxisFrame(1), 0.5f, 0.015f, kGreen); break;
    case 43: Torus(layer, AxisFrame(0), 0.5f, 0.015f, kRed); break;
    case 44: Torus(layer, AxisFrame(2), 0.5f, 0.015f, kBlue); break;
    case 45: Box(layer, AxisFrame(0), {-0.25f, -0.25f, -0.5f}, {0.25f, 0.25f, 0.2f}, kGrey); break;
    case 46: ViewPyramid(layer, 0.3f, 0.2f, 0.5f, kGrey); break;
    case 47: Sphere(layer, {0, 0, 0}, 0.3f, kGrey); break;
    case 48:
        Box(layer, AxisFrame(0), {-0.4f, -0.15f, -0.15f}, {0.4f, 0.15f, 0.1f}, kGrey);
        Box(layer, AxisFrame(0), {-0.45f, -0.03f, -0.15f}, {0.45f, 0.03f, 0.4f}, kGrey);
        break;
    case 49:
        for (int turn = 0; turn < 3; ++turn)
            FlatRing(layer, AxisFrame(1), 0.3f + 0.3f * turn, 0.34f + 0.3f * turn, kDkBlu, 24);
        break;
    case 50: Octahedron(layer, {0, 0, 0}, 0.5f, kWhiteNode); break;
    case 51: Box(layer, AxisFrame(0), {-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}, kWhiteNode); break;
    default: Octahedron(layer, {0, 0, 0}, 0.1f, kGrey); break; // the unnamed layers 0, 1, 2 and 38
    }
    return layer;
}

// Every layer number the renderer's callers use.
std::vector<int> LayerNumbers()
{
    std::vector<int> numbers;
    for (int n = 0; n <= 51; ++n)
        if (n != 39)
            numbers.push_back(n);
    return numbers;
}

void WriteLayer(LwoChunkBuffer& out, int number, const Layer& layer)
{
    out.BeginChunk(LwoId("LAYR"));
    out.WriteU2(static_cast<uint16_t>(number));
    out.WriteU2(0);
    for (int i = 0; i < 3; ++i)
        out.WriteF4(0.0f);
    out.WriteS0(("Layer " + std::to_string(number)).c_str());
    out.EndChunk();

    out.BeginChunk(LwoId("PNTS"));
    for (const Vec& p : layer.m_points)
        for (float v : p)
            out.WriteF4(v);
    out.EndChunk();

    Vec lo{0, 0, 0}, hi{0, 0, 0};
    for (size_t i = 0; i < layer.m_points.size(); ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == 0 ? layer.m_points[i][a] : std::fmin(lo[a], layer.m_points[i][a]);
            hi[a] = i == 0 ? layer.m_points[i][a] : std::fmax(hi[a], layer.m_points[i][a]);
        }
    out.BeginChunk(LwoId("BBOX"));
    for (float v : lo)
        out.WriteF4(v);
    for (float v : hi)
        out.WriteF4(v);
    out.EndChunk();

    out.BeginChunk(LwoId("POLS"));
    out.WriteID4(LwoId("FACE"));
    for (const Layer::Face& face : layer.m_faces) {
        out.WriteU2(static_cast<uint16_t>(face.m_points.size()));
        for (uint32_t p : face.m_points)
            out.WriteVX(p);
    }
    out.EndChunk();

    out.BeginChunk(LwoId("PTAG"));
    out.WriteID4(LwoId("SURF"));
    for (size_t i = 0; i < layer.m_faces.size(); ++i) {
        out.WriteVX(static_cast<uint32_t>(i));
        out.WriteU2(layer.m_faces[i].m_tag);
    }
    out.EndChunk();
}

void WriteSurface(LwoChunkBuffer& out, const Surface& surface)
{
    out.BeginChunk(LwoId("SURF"));
    out.WriteS0(surface.m_name);
    out.WriteS0("");
    out.WriteID4(LwoId("COLR"));
    out.WriteU2(14);
    for (float v : surface.m_colour)
        out.WriteF4(v);
    out.WriteVX(0);
    out.WriteID4(LwoId("DIFF"));
    out.WriteU2(6);
    out.WriteF4(1.0f);
    out.WriteVX(0);
    out.EndChunk();
}

bool WriteEmbedded(const std::string& path, const uint8_t* data, uint32_t size)
{
    std::string text = "// Generated by tools/gizmomodel (make_gizmo_model): the editor's gizmo model.\n"
                       "#include <cstdint>\n\nnamespace Orvane::Fwd {\n\nextern const unsigned char kGizmoModelData[] = {";
    char hex[8];
    for (uint32_t i = 0; i < size; ++i) {
        if (i % 16 == 0)
            text += "\n    ";
        std::snprintf(hex, sizeof(hex), "0x%02x,", data[i]);
        text += hex;
    }
    text += "\n};\nextern const uint32_t kGizmoModelDataSize = " + std::to_string(size) +
            "u;\n\n} // namespace Orvane::Fwd\n";
    // Written only when it changed, so an unchanged model does not rebuild the library.
    if (FILE* existing = std::fopen(path.c_str(), "rb")) {
        std::string old;
        char buffer[65536];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), existing)) > 0)
            old.append(buffer, read);
        std::fclose(existing);
        if (old == text)
            return true;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace GizmoModel

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_gizmo_model <model.lwo> <embedded.cpp>\n");
        return 2;
    }
    GizmoModel::LwoAssembler assembler;
    for (const GizmoModel::Surface& surface : GizmoModel::kSurfaces)
        assembler.GetTags().PushBack(surface.m_name);
    for (int number : GizmoModel::LayerNumbers())
        GizmoModel::WriteLayer(assembler.GetSection(0), number, GizmoModel::Build(number));
    for (const GizmoModel::Surface& surface : GizmoModel::kSurfaces)
        GizmoModel::WriteSurface(assembler.GetSection(1), surface);
    assembler.Assemble();
    const auto& file = assembler.GetFileBuffer();
    if (!assembler.WriteToFile(argv[1])) {
        std::fprintf(stderr, "make_gizmo_model: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!GizmoModel::WriteEmbedded(argv[2], file.GetData(), file.GetSize())) {
        std::fprintf(stderr, "make_gizmo_model: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

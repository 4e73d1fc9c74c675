// Wavefront OBJ text: the whole file parsed from an exactly sized heap copy, then every
// face's corners and every vertex followed back to the positions, coordinates and normals
// they name, the way the polygon builder reads them.
#include "fuzz/FuzzTarget.h"

#include "resource/WavefrontObjLoader.h"

#include <cstring>
#include <memory>

namespace ObjFuzz {
// What the walks add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;
} // namespace ObjFuzz

ORVANE_FUZZ_TARGET(obj)
{
    namespace Res = ::Orvane::OrvaneResource;
    // A copy of exactly the file's size, so the sanitizer sees any read past its end.
    std::unique_ptr<char[]> text(new char[size + (size == 0 ? 1 : 0)]);
    if (size != 0)
        std::memcpy(text.get(), data, size);
    Res::WavefrontObjData obj;
    if (!Res::WavefrontObjLoader::Parse(obj, "fuzz.obj", text.get(), size))
        return false;
    // Every index the parser hands on must name an entry it read: a stray one is a fault.
    const auto check = [](bool inside) {
        if (!inside)
            __builtin_trap();
    };
    float sum = 0.0f;
    for (uint32_t f = 0; f < obj.m_faces.GetCount(); ++f) {
        const Res::WavefrontObjFace& face = *obj.m_faces.At(f);
        check(uint64_t(face.m_firstCorner) + face.m_cornerCount <= obj.m_corners.GetCount());
        for (uint32_t c = face.m_firstCorner; c < face.m_firstCorner + face.m_cornerCount; ++c) {
            const Res::WavefrontObjCorner& corner = *obj.m_corners.At(c);
            check(corner.m_position < obj.m_positions.GetCount());
            check(corner.m_vertex < obj.m_vertices.GetCount());
            sum += obj.m_positions.At(corner.m_position)->m_v[0];
        }
    }
    for (uint32_t p = 0; p < obj.m_positions.GetCount(); ++p)
        for (int32_t v = obj.GetChainHead(p), steps = 0; v >= 0; v = obj.m_vertices.At(uint32_t(v))->m_next) {
            check(uint32_t(v) < obj.m_vertices.GetCount() && ++steps <= int32_t(obj.m_vertices.GetCount()));
            sum += 1.0f;
        }
    ObjFuzz::g_sink = sum + static_cast<float>(obj.m_groups.GetCount());
    return true;
}

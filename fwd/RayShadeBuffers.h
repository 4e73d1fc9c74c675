#pragma once
// The buffers through which the ray tracer hands its hits to the render elements for
// shading (ShadeRayResults): the output of the shaded colours (or of the alpha values of
// alpha-tested hits), the per-element lists of hits to shade, and the scene's triangle,
// object, ray and hit buffers. Plain pointers; the ray tracer owns them.

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

struct RayShadeBuffers {
    D3D11::StructuredBuffer* m_shadeOutput = nullptr;        // "RWRAYSHADEBUFFER"
    D3D11::StructuredBuffer* m_shadeAlphaOutput = nullptr;   // "RWRAYSHADEALPHABUFFER"
    D3D11::StructuredBuffer* m_shadeCounts = nullptr;        // "SHADECOUNTBUFFER"
    D3D11::StructuredBuffer* m_shadeOffsets = nullptr;       // "SHADEOFFSETBUFFER"
    D3D11::StructuredBuffer* m_shadeElements = nullptr;      // "SHADEELEMENTBUFFER"
    D3D11::StructuredBuffer* m_triangles = nullptr;          // "TRIANGLEBUFFER"
    D3D11::StructuredBuffer* m_objectData = nullptr;         // "OBJECTDATABUFFER"
    D3D11::StructuredBuffer* m_objectInstances = nullptr;    // "OBJECTINSTANCEBUFFER"
    D3D11::StructuredBuffer* m_rays = nullptr;               // "RAYBUFFER"
    D3D11::StructuredBuffer* m_rayResults = nullptr;         // "RAYRESULTBUFFER"
    D3D11::StructuredBuffer* m_rayResultOffsetCounts = nullptr; // "RAYRESULTOFFSETCOUNTBUFFER"
};

} // namespace Orvane::Fwd

#pragma once
// What an object node hands the render manager when it records a mesh drawcall: the
// object's render record with its geometry description (the uber-shader and material it
// draws with, its shading values and switches) and its drawable mesh, local bounds and the
// time span in which it exists. The records belong to the object node and stay alive for
// the frame; drawcalls keep pointers to them.

#include "resource/MaterialDescription.h"

#include <cfloat>
#include <cstdint>

namespace Orvane::Fwd {

class BaseGeometry;
class Shader;

struct ObjectGeometryDescription {
    static constexpr uint32_t kMaterialBlendParameterCount = 20;

    Shader* m_uberShader = nullptr;
    BaseGeometry* m_mesh = nullptr; // the drawable mesh
    OrvaneResource::MaterialDescription m_material;
    // The material blended in by material selection; null when the geometry has none.
    const OrvaneResource::MaterialDescription* m_secondMaterial = nullptr;
    float m_materialBlend[kMaterialBlendParameterCount] = {};
    int32_t m_normalMapKind = 0; // 0 none, 1 tangent space, 2 object space
    int32_t m_alphaMode = 0;     // 2: blended, drawn with the transparent elements
    uint8_t m_castsShadows = 1;
    uint8_t m_lit = 1;
};

struct ObjectRenderRecord {
    // The geometry of the first slot when set, else the fallback of the second.
    const ObjectGeometryDescription* GetGeometry() const { return m_geometry[0] ? m_geometry[0] : m_geometry[1]; }

    const ObjectGeometryDescription* m_geometry[2] = {nullptr, nullptr};
    float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
    double m_startTime = 0.0;
    double m_endTime = DBL_MAX;
};

} // namespace Orvane::Fwd

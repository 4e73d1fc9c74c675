#include "fwd/Bone.h"

#include "d3d11/ShaderParam.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/StandardGeometry.h"

#include <cmath>

namespace Orvane::Fwd {

namespace BoneShared {

SharedBuiltInEffect<BaseShader> g_effect("BoundingBoxShader");

// One shared shape: made on first acquisition, cleared by the release that deletes it.
struct SharedGeometry {
    BaseGeometry* (*m_make)();
    BaseGeometry* m_instance = nullptr;

    BaseGeometry* Acquire()
    {
        if (m_instance) {
            m_instance->AddRef();
            return m_instance;
        }
        m_instance = m_make();
        return m_instance;
    }
    void Release(BaseGeometry*& held)
    {
        if (!held)
            return;
        if (held->Release() == 0 && held == m_instance)
            m_instance = nullptr;
        held = nullptr;
    }
};

constexpr int32_t kAxisY = 1;
constexpr int32_t kAxisZ = 2;

BaseGeometry* MakeCylinderZ() { return CreateCylinderGeometry(4, true, false, 1.0f, 0.1f, kAxisZ, 1.0f); }
BaseGeometry* MakeCylinderY() { return CreateCylinderGeometry(4, true, false, 1.0f, 0.1f, kAxisY, 1.0f); }

SharedGeometry g_cylinderCapped{MakeCylinderZ};
SharedGeometry g_cylinder{MakeCylinderY};
SharedGeometry g_boxLines{CreateBoxLinesGeometry};

// Move the unit shapes (-1 .. +1 along the axis) to start at the origin (0 .. 1).
const Core::Matrix4 kYToUnit(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f,
                             1.0f);
const Core::Matrix4 kZToUnit(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f,
                             1.0f);

constexpr float kShaftColour[4] = {1.0f, 0.5f, 0.5f, 0.4f};
constexpr float kBoxColour[4] = {0.6f, 0.6f, 0.9f, 0.4f};

Core::Vector3 Position(const Core::Matrix4& world) { return Core::Vector3(world.m[3][0], world.m[3][1], world.m[3][2]); }

void DrawShape(RenderContext& context, BaseShader& effect, D3D11::ShaderTechnique* technique, BaseGeometry* geometry,
               const Core::Matrix4& world, const float colour[4])
{
    if (!geometry)
        return;
    context.m_world = world;
    context.UpdateWorldMatrices();
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("BOXCOLOUR"))
        param->SetFloat4(colour[0], colour[1], colour[2], colour[3]);
    effect.SelectTechnique(technique);
    geometry->Draw(context, effect);
}

} // namespace BoneShared

Bone::Bone()
{
    m_boneShader = BoneShared::g_effect.Acquire();
    m_boneCylinderCapped = BoneShared::g_cylinderCapped.Acquire();
    m_boneCylinder = BoneShared::g_cylinder.Acquire();
    m_boneBoxLines = BoneShared::g_boxLines.Acquire();
}

Bone::~Bone()
{
    BoneShared::g_effect.Release(m_boneShader);
    BoneShared::g_cylinderCapped.Release(m_boneCylinderCapped);
    BoneShared::g_cylinder.Release(m_boneCylinder);
    BoneShared::g_boxLines.Release(m_boneBoxLines);
}

uint32_t Bone::GetSharedObjectCount()
{
    return (BoneShared::g_effect.Get() ? 1u : 0u) + (BoneShared::g_cylinderCapped.m_instance ? 1u : 0u) +
           (BoneShared::g_cylinder.m_instance ? 1u : 0u) + (BoneShared::g_boxLines.m_instance ? 1u : 0u);
}

Core::Vector3 Bone::BoxUpVector(const Core::Vector3& p, const Core::Vector3& c)
{
    const Core::Vector3 d = c - p;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float v = length != 0.0f ? d.y / length : d.y;
    return std::fabs(v) > 0.8f ? Core::Vector3(0.0f, 0.0f, 1.0f) : Core::Vector3(0.0f, 1.0f, 0.0f);
}

Core::Matrix4 Bone::BoxFrame(const Core::Vector3& p, const Core::Vector3& c)
{
    const Core::Matrix4 view = Core::Matrix4::LookAtView(c, p, BoxUpVector(p, c));
    Core::Matrix4 frame;
    Core::MatrixInverse(frame, view, false);
    return frame;
}

void Bone::DrawHelpers(Scenegraph::RenderContext& sceneContext)
{
    // Helpers are drawn only by the renderer's scenes, with its own context.
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (!m_boneShader || !m_boneCylinderCapped)
        return;
    BaseShader& effect = *m_boneShader;
    D3D11::ShaderTechnique* solid = effect.GetTechniqueByName("SolidShaded");
    D3D11::ShaderTechnique* lines = effect.GetTechniqueByName("ColorNormal");
    if (!solid || !lines)
        return;

    const Core::Vector3 p = BoneShared::Position(m_world);
    bool drewChild = false;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(Scenegraph::Bone::kPrime) || !child->m_enabled)
            continue;
        const Core::Vector3 c = BoneShared::Position(child->m_world);
        const Core::Vector3 d = c - p;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);

        BoneShared::DrawShape(context, effect, solid, m_boneCylinder,
                              BoneShared::kYToUnit * Core::Matrix4::Scaling(0.01f, length, 0.01f) * m_world,
                              BoneShared::kShaftColour);
        BoneShared::DrawShape(context, effect, lines, m_boneBoxLines,
                              BoneShared::kZToUnit * Core::Matrix4::Scaling(0.05f, 0.05f, length) * BoxFrame(p, c),
                              BoneShared::kBoxColour);
        drewChild = true;
    }
    if (drewChild)
        return;

    const Core::Matrix4 scale = Core::Matrix4::Scaling(0.01f, m_restLength, 0.01f);
    BoneShared::DrawShape(context, effect, solid, m_boneCylinder, BoneShared::kYToUnit * scale * m_world,
                          BoneShared::kShaftColour);
    const Core::Matrix4 world = BoneShared::kZToUnit * scale * m_world;
    BoneShared::DrawShape(context, effect, solid, m_boneCylinderCapped, world, BoneShared::kBoxColour);
    BoneShared::DrawShape(context, effect, lines, m_boneBoxLines, world, BoneShared::kBoxColour);
}

} // namespace Orvane::Fwd

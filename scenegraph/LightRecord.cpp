#include "scenegraph/LightRecord.h"

#include <cstring>

namespace Orvane::Scenegraph {

LightRecord::LightRecord() { Init(); }

void LightRecord::Init()
{
    for (int i = 0; i < 4; ++i) {
        m_colour[i] = 0.0f;
        m_reverseColour[i] = 0.0f;
        m_falloffColour[i] = 0.0f;
        m_ambientColour[i] = 0.0f;
    }
    std::memset(m_auxMatrix.Data(), 0, sizeof(float) * 16);
    m_falloffPower = 1.0f;
    m_intensity = 1.0f;
    m_shadowFar = 10.0f;
    m_type = 0;
    m_applySpecular = 1;
    m_applyDiffuse = 1;
    m_castsShadows = 0;
    m_shadowMapType = 0;
    m_shadowMapSize = 1024;
    m_lightFlag = 0;
    m_falloffMode = 0;
    m_lightingModel = 0;
    m_reservedMode = 0;
    m_invertShadows = 0;
    m_postFilter = 0;
    m_disableConeAttenuation = 0;
    m_translucency = 0;
    m_singleSided = 0;
    m_visibleSurface = 0;
    m_shadowGridSize = 32;
    m_reserved0 = 0;
    m_raytracedShadowSamples = 2;
    m_samplingGridSize = 2;
    m_shadowSoftness = 0.0f;
    m_scatteringIntensity = 0.0f;
    m_projectionMapAmount = 1.0f;
    m_penumbraFalloffPower = 1.0f;
    m_growTime = 0.0f;
    m_growBackTime = 0.0f;
    m_projectionTexture = nullptr;
    m_iesTexture = nullptr;
    m_node = nullptr;
    m_reserved1[0] = 0;
    m_reserved1[1] = 0;
    m_slotIndex = -1;
    m_reserved2 = 0;
    m_meshLightData[0] = 0;
    m_meshLightData[1] = 0;
    m_owner = nullptr;
}

void LightRecord::UpdateDerived()
{
    m_shadowView = Core::Matrix4::Inverse(m_lightMatrix);
    m_position = Core::Vector3(m_lightMatrix.m[3][0], m_lightMatrix.m[3][1], m_lightMatrix.m[3][2]);
    m_direction = Core::Vector3(m_lightMatrix.m[2][0], m_lightMatrix.m[2][1], m_lightMatrix.m[2][2]);
    if (m_direction.LengthSquared() > 0.0f)
        m_direction.Normalise();
    m_shadowViewProjection = m_shadowView * m_shadowProjection;
}

} // namespace Orvane::Scenegraph

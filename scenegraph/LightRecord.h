#pragma once
// The plain record a light fills once per frame and view; the render context keeps an
// array of them and the renderer's lighting passes read only that array.
//
// Init writes the defaults of every field a light may leave alone; the leading matrices
// and the fields it skips are the light's to fill.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Scenegraph {

class LightNode;

struct LightRecord {
    LightRecord();

    void Init();

    // --- shadow view and projection (filled by the light) ----------------------------
    Core::Matrix4 m_lightMatrix;          // light-to-world, unit axes
    Core::Matrix4 m_shadowView;           // inverse of m_lightMatrix
    Core::Matrix4 m_shadowProjection;
    Core::Matrix4 m_shadowViewProjection; // m_shadowView x m_shadowProjection
    Core::Matrix4 m_auxMatrix;            // not written by lights; zero
    Core::Matrix4 m_projectorMatrix;      // projection-texture matrix
    Core::Vector3 m_position;
    Core::Vector3 m_direction;
    Core::Vector3 m_scale;

    // --- parameters (Init sets these, except where noted) -----------------------------
    float m_colour[4];
    float m_reverseColour[4];
    float m_falloffColour[4];
    float m_ambientColour[4];
    float m_innerConeAngle = 0.0f;   // left to the light
    float m_outerConeAngle = 0.0f;   // left to the light
    float m_innerAttenuation = 0.0f; // left to the light
    float m_attenuation = 0.0f;      // left to the light
    float m_zBias = 0.0f;            // left to the light
    float m_intensity = 1.0f;        // left to the light
    float m_falloffPower;
    float m_shadowFar;
    int32_t m_type;
    int32_t m_applySpecular;
    int32_t m_applyDiffuse;
    int32_t m_castsShadows;
    int32_t m_shadowMapType;
    uint32_t m_shadowMapSize;
    int32_t m_lightFlag;
    int32_t m_numShadowSplits = 0;   // left to the light
    int32_t m_falloffMode;
    int32_t m_lightingModel;
    int32_t m_reservedMode;
    int32_t m_invertShadows;
    int32_t m_postFilter;
    int32_t m_disableConeAttenuation;
    int32_t m_translucency;
    int32_t m_singleSided;
    int32_t m_visibleSurface;
    int32_t m_shadowGridSize;
    int32_t m_reserved0;
    int32_t m_raytracedShadowSamples;
    int32_t m_samplingGridSize;
    float m_shadowSoftness;
    float m_scatteringIntensity;
    float m_projectionMapAmount;
    float m_penumbraFalloffPower;
    float m_growTime;
    float m_growBackTime;
    Core::BaseTexture* m_projectionTexture;
    Core::BaseTexture* m_iesTexture;
    LightNode* m_node;
    int32_t m_reserved1[2] = {0, 0}; // left to the renderer
    int32_t m_slotIndex;
    int32_t m_reserved2;
    uint64_t m_meshLightData[2];
    LightNode* m_owner;
};

} // namespace Orvane::Scenegraph

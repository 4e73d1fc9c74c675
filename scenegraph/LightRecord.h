#pragma once
// The plain record a light fills once per frame and view; the render context keeps an
// array of them and the renderer's lighting passes read only that array.
//
// Init writes the defaults of every field a light may leave alone; the leading matrices
// and the vectors are the light's to fill. The deferred renderer packs the record field by
// field, so the order below is fixed (checked at the end of this file).

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstddef>
#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Scenegraph {

class LightNode;

struct LightRecord {
    LightRecord();

    void Init();
    // After m_lightMatrix changed: m_shadowView its inverse, m_position its translation row,
    // m_direction its third row normalised (a zero row stays zero) and
    // m_shadowViewProjection = m_shadowView x m_shadowProjection.
    void UpdateDerived();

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
    float m_innerConeAngle = 0.0f;   // radians; left to the light
    float m_outerConeAngle = 0.0f;   // left to the light
    float m_innerAttenuation = 0.0f; // left to the light
    float m_attenuation = 0.0f;      // left to the light
    float m_zBias = 0.0f;            // left to the light
    float m_intensity = 1.0f;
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
    int32_t m_reserved1[2];          // the renderer's; zero after Init
    int32_t m_slotIndex;
    int32_t m_reserved2;
    uint64_t m_meshLightData[2];
    LightNode* m_owner;
};

static_assert(offsetof(LightRecord, m_shadowView) == 64);
static_assert(offsetof(LightRecord, m_auxMatrix) == 256);
static_assert(offsetof(LightRecord, m_projectorMatrix) == 320);
static_assert(offsetof(LightRecord, m_position) == 384);
static_assert(offsetof(LightRecord, m_direction) == 396);
static_assert(offsetof(LightRecord, m_scale) == 408);
static_assert(offsetof(LightRecord, m_colour) == 420);
static_assert(offsetof(LightRecord, m_ambientColour) == 468);
static_assert(offsetof(LightRecord, m_innerConeAngle) == 484);
static_assert(offsetof(LightRecord, m_intensity) == 504);
static_assert(offsetof(LightRecord, m_type) == 516);
static_assert(offsetof(LightRecord, m_shadowMapType) == 532);
static_assert(offsetof(LightRecord, m_lightFlag) == 540);
static_assert(offsetof(LightRecord, m_falloffMode) == 548);
static_assert(offsetof(LightRecord, m_invertShadows) == 560);
static_assert(offsetof(LightRecord, m_shadowGridSize) == 584);
static_assert(offsetof(LightRecord, m_reserved0) == 588);
static_assert(offsetof(LightRecord, m_samplingGridSize) == 596);
static_assert(offsetof(LightRecord, m_shadowSoftness) == 600);
static_assert(offsetof(LightRecord, m_growTime) == 616);
static_assert(offsetof(LightRecord, m_projectionTexture) == 624);
static_assert(offsetof(LightRecord, m_iesTexture) == 632);
static_assert(offsetof(LightRecord, m_node) == 640);
static_assert(offsetof(LightRecord, m_reserved1) == 648);
static_assert(offsetof(LightRecord, m_slotIndex) == 656);
static_assert(offsetof(LightRecord, m_reserved2) == 660);
static_assert(offsetof(LightRecord, m_meshLightData) == 664);
static_assert(offsetof(LightRecord, m_owner) == 680);
static_assert(sizeof(LightRecord) == 688);

} // namespace Orvane::Scenegraph

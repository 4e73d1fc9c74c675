#include "scenegraph/LightNode.h"

#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Scenegraph {

namespace {

constexpr double kLightDegreesToRadians = 0.017453292519943295;
constexpr float kNear = 0.01f;

float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kLightDegreesToRadians); }

float AxisLength(const Core::Matrix4& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

// The sign stays: lights may carry negative colours.
float ToLinear(float x, bool linear)
{
    if (!linear)
        return x;
    const float p = std::pow(std::fabs(x), 2.2f);
    return x < 0.0f ? -p : p;
}

Core::Matrix4 Zero()
{
    Core::Matrix4 m;
    for (auto& row : m.m)
        for (float& v : row)
            v = 0.0f;
    return m;
}

void ShareTrack(const Envelope& source, Envelope& destination)
{
    destination.SetKeyframe(source.GetKeyframe(), source.GetDefaultValue(), source.GetChannel());
}

} // namespace

LightNode::LightNode()
{
    m_shadowProjection = Zero();
    m_colour.m_name = "Colour";
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, nullptr);
}

LightNode::~LightNode() = default;

uint64_t LightNode::GetTypeId() const { return kTypeId; }

bool LightNode::IsLight() { return true; }

uint32_t LightNode::GetInputs(InputList& out)
{
    out.Add(&m_affectedNodesInput);
    out.Add(&m_excludedNodesInput);
    if (m_lightType != kLightShadowVolume) {
        out.Add(&m_textureProjectionNode);
        out.Add(&m_multiSourceController);
    }
    return Node::GetInputs(out);
}

uint32_t LightNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    Envelope* const own[] = {&m_brightness,
                             &m_colourR,
                             &m_colourG,
                             &m_colourB,
                             &m_colour,
                             &m_lightZBias,
                             &m_innerAttenuationDistance,
                             &m_attenuationDistance,
                             &m_lightConeAngle,
                             &m_lightConeInnerAngle,
                             &m_shadowSoftness,
                             &m_scatteringIntensity,
                             &m_projectionMapAmount,
                             &m_falloffPower,
                             &m_penumbraFalloffPower};
    for (Envelope* envelope : own)
        out.Add(envelope);
    return out.GetCount();
}

void LightNode::CopyFrom(LightNode* destination)
{
    if (!destination || destination == this)
        return;
    // The transform part: names, pivot, inheritance, the transform keyframes and the baked
    // tracks. The light's own envelopes are shared one by one below, so the shared set is
    // exactly the listed one.
    LightNode* d = destination;
    d->m_inheritanceMask = m_inheritanceMask;
    d->m_name = m_name;
    d->m_idText = m_idText;
    d->m_pivotRotation = m_pivotRotation;
    d->m_pivotPosition = m_pivotPosition;
    for (uint32_t i = 0; i < kNumTransformChannels; ++i)
        Core::Envelope::ShareKeyframe(&m_transform[i], &d->m_transform[i]);
    for (uint32_t i = 0; i < m_bakedTracks.GetCount(); ++i)
        m_bakedTracks.At(i)->CopyInto(*d->GetOrAddBakedTrack(static_cast<int32_t>(i)));
    d->m_useBakedTrack = m_useBakedTrack;
    d->UpdateOffsetMatrix();

    d->m_lightType = m_lightType;
    ShareTrack(m_innerAttenuationDistance, d->m_innerAttenuationDistance);
    ShareTrack(m_attenuationDistance, d->m_attenuationDistance);
    ShareTrack(m_lightConeAngle, d->m_lightConeAngle);
    ShareTrack(m_lightConeInnerAngle, d->m_lightConeInnerAngle);
    ShareTrack(m_falloffPower, d->m_falloffPower);
    ShareTrack(m_brightness, d->m_brightness);
    ShareTrack(m_colourR, d->m_colourR);
    ShareTrack(m_colourG, d->m_colourG);
    ShareTrack(m_colourB, d->m_colourB);
}

float LightNode::ShadowFar(float attenuationDistance)
{
    return (attenuationDistance > 0.1f ? attenuationDistance : 0.1f) * 1.1f + 10.0f;
}

Core::Matrix4 LightNode::GetNormalisedMatrix(const Core::Matrix4& matrix, Core::Vector3& scale)
{
    Core::Matrix4 result = matrix;
    for (int row = 0; row < 3; ++row) {
        const float length = std::max(AxisLength(matrix, row), 0.0001f);
        scale[row] = length;
        for (int c = 0; c < 4; ++c)
            result.m[row][c] = matrix.m[row][c] / length;
    }
    return result;
}

void LightNode::UpdateShadowMatrices()
{
    const float far = ShadowFar(m_attenuationDistance.GetValue());
    Core::Vector3 scale;
    const Core::Matrix4 light = GetNormalisedMatrix(m_world, scale);
    Core::Matrix4 p = Zero();
    if (!m_orthographicShadow && m_lightType != kLightArea) {
        const float t = std::tan(Radians(m_lightConeAngle.GetValue()) * 0.5f);
        p.m[0][0] = 1.0f / t;
        p.m[1][1] = 1.0f / t;
        p.m[2][2] = far / (far - kNear);
        p.m[2][3] = 1.0f;
        p.m[3][2] = -kNear * far / (far - kNear);
    } else {
        if (m_lightType == kLightArea) {
            const float half = 2.0f * std::max({scale.x, scale.y, 2.0f});
            m_orthoHalfWidth = half;
            m_orthoHalfHeight = half;
        }
        p.m[0][0] = 2.0f / (2.0f * m_orthoHalfWidth);
        p.m[1][1] = 2.0f / (2.0f * m_orthoHalfHeight);
        p.m[2][2] = 1.0f / (far - kNear);
        p.m[3][2] = -kNear / (far - kNear);
        p.m[3][3] = 1.0f;
    }
    m_shadowProjection = p;
    m_shadowView = Core::Matrix4::Inverse(light);
}

Core::Matrix4 LightNode::GetProjectorMatrix()
{
    Core::Matrix4 source = m_world;
    if (m_textureProjectionNode.GetConnectionCount() > 0 && m_textureProjectionNode.GetNode(0))
        source = m_textureProjectionNode.GetNode(0)->m_world;
    if (m_lightType != kLightSpot)
        return source;
    const Core::Matrix4 toTexture(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f,
                                  0.5f, 0.0f, 1.0f);
    return Core::Matrix4::Inverse(source) * m_shadowProjection * toTexture;
}

bool LightNode::IsLinearSpaceLighting(RenderContext&) { return false; }

void LightNode::GetLightData(RenderContext& context, LightRecord& r)
{
    m_meshLightData[0] = 0;
    m_meshLightData[1] = 0;
    UpdateShadowMatrices();
    m_shadowMapSize = std::clamp(m_shadowMapSize, 128u, 8192u);

    Core::Vector3 scale;
    const Core::Matrix4 normalised = GetNormalisedMatrix(m_world, scale);
    r.m_lightMatrix = m_lightType == kLightShadowVolume ? m_world : normalised;
    r.m_shadowView = m_shadowView;
    r.m_shadowProjection = m_shadowProjection;
    r.m_scale = scale;

    // Colours: area lights convert the colour before the brightness, the others the
    // product; a shadow volume subtracts, so its colour is shifted down by one.
    float rgb[3] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue()};
    if (m_lightType == kLightShadowVolume)
        for (float& c : rgb)
            c -= 1.0f;
    const float b = m_brightness.GetValue();
    const bool linear = IsLinearSpaceLighting(context);
    for (int i = 0; i < 3; ++i) {
        r.m_colour[i] = m_lightType == kLightArea ? ToLinear(rgb[i], linear) * b : ToLinear(rgb[i] * b, linear);
        r.m_reverseColour[i] = 0.0f;
        r.m_falloffColour[i] = 0.0f;
        r.m_ambientColour[i] = m_lightType == kLightAmbient ? ToLinear(rgb[i] * std::max(b, 0.0f), linear) : 0.0f;
    }
    r.m_colour[3] = r.m_reverseColour[3] = r.m_falloffColour[3] = r.m_ambientColour[3] = 1.0f;

    const float outer = Radians(m_lightConeAngle.GetValue());
    const float inner = Radians(m_lightConeInnerAngle.GetValue());
    r.m_outerConeAngle = outer;
    r.m_innerConeAngle = std::min(inner, 0.9f * outer);

    const float attenuation = m_attenuationDistance.GetValue();
    r.m_innerAttenuation = std::max(std::min(m_innerAttenuationDistance.GetValue(), 0.98f * attenuation), 0.0f);
    r.m_attenuation = attenuation > 0.1f ? attenuation : 0.1f;
    r.m_shadowFar = ShadowFar(attenuation);
    r.m_zBias = m_lightZBias.GetValue();
    r.m_intensity = 1.0f;

    const float falloff = m_falloffPower.GetValue();
    const float penumbra = m_penumbraFalloffPower.GetValue();
    r.m_falloffPower = falloff > 0.001f ? falloff : 0.001f;
    r.m_penumbraFalloffPower = penumbra > 0.001f ? penumbra : 0.001f;
    r.m_shadowSoftness = m_shadowSoftness.GetValue();
    r.m_scatteringIntensity = m_scatteringIntensity.GetValue();
    r.m_projectionMapAmount = m_projectionMapAmount.GetValue();

    r.m_shadowMapSize = m_shadowMapSize;
    if (m_shadowMapType == kShadowMapSharp)
        r.m_shadowMapSize = std::min(std::max(m_shadowMapSize / 4u, 64u), 128u);

    r.m_projectorMatrix = GetProjectorMatrix();
    r.m_numShadowSplits = m_numShadowSplits;
    r.m_falloffMode = m_falloffMode;
    r.m_lightingModel = m_lightingModel;
    r.m_reservedMode = m_reservedMode;
    r.m_raytracedShadowSamples = m_raytracedShadowSamples;
    r.m_lightFlag = m_lightFlag;
    r.m_invertShadows = m_invertShadows;
    r.m_postFilter = m_postFilter;
    r.m_disableConeAttenuation = m_disableConeAttenuation;
    r.m_translucency = m_translucency;
    r.m_singleSided = m_singleSided;
    r.m_visibleSurface = m_visibleSurface;
    r.m_applySpecular = m_applySpecular;
    r.m_applyDiffuse = m_applyDiffuse;
    r.m_node = this;
    r.m_owner = this;

    if (m_castsShadows) {
        r.m_castsShadows = 1;
        if (m_shadowMapType == kShadowMapGrid) {
            const auto cells = [](float length) {
                return std::clamp(static_cast<int32_t>(128.0f * length), int32_t{8}, int32_t{256});
            };
            r.m_shadowMapSize = static_cast<uint32_t>(std::min(cells(AxisLength(m_world, 0)), cells(AxisLength(m_world, 1))));
            r.m_samplingGridSize = m_samplingGridSize;
            r.m_shadowGridSize = m_shadowGridSize;
        }
    } else {
        r.m_castsShadows = 0;
    }
    r.m_type = m_lightType;
}

} // namespace Orvane::Scenegraph

#include "fwdfx/FwdLightProperties.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "fwd/LightNode.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdIESProfileResource.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Orvane::FwdFX {

// Kept in a named namespace: the library is also built as one unit.
namespace LightVocabulary {

// Node kinds an entry of the vocabulary holds for.
constexpr uint8_t kLight = 1u << static_cast<uint8_t>(LightNodeKind::Light);
constexpr uint8_t kAmbient = 1u << static_cast<uint8_t>(LightNodeKind::Ambient);
constexpr uint8_t kArea = 1u << static_cast<uint8_t>(LightNodeKind::Area);
constexpr uint8_t kShadowVolume = 1u << static_cast<uint8_t>(LightNodeKind::ShadowVolume);
constexpr uint8_t kDirectional = 1u << static_cast<uint8_t>(LightNodeKind::Directional);
constexpr uint8_t kAll = kLight | kAmbient | kArea | kShadowVolume | kDirectional;
constexpr uint8_t kLit = kLight | kAmbient | kArea | kDirectional; // all but the shadow volume

constexpr const char* kImageResourceId = "D0A4CD06-9DB6-4a28-BF94-810233742698";
constexpr const char* kShaderResourceId = "758CADC4-212C-43dc-BC58-25A46F00C252";

struct Option {
    int32_t m_value;
    const char* m_label;
};

constexpr Option kNoYes[] = {{0, "No"}, {1, "Yes"}};
constexpr Option kLightTypes[] = {{2, "Spot"}, {1, "Omni"}};
constexpr Option kAreaShapes[] = {{0, "Sphere"}, {1, "Box"}, {2, "Cylinder"}, {3, "Plane"}, {4, "Disc"}};
constexpr Option kPenumbraModes[] = {{0, "Constant"}, {1, "Varying"}};
constexpr Option kLightingModels[] = {{0, "Legacy"}, {1, "Physically Based"}};
constexpr Option kShadowFilterModes[] = {
    {0, "No Shadow"}, {1, "PCF x1"}, {2, "PCF x5"}, {3, "PCF x9"}, {4, "Exponential"}};
// The last label is replaced while the root cannot ray trace.
constexpr Option kShadowMapTypes[] = {
    {0, "PCF (Standard)"}, {1, "Variance (Soft)"}, {3, "Sharp Shadow Map"}, {6, "Ray Traced"}};
constexpr Option kShadowSplits[] = {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}};
constexpr Option kFalloffModes[] = {{0, "Inner / Outer Radius (Legacy)"}, {1, "Inv-Squared Distance (Physical)"}};

// One answer of the vocabulary: for the question `m_query` about the property `m_name`,
// asked of a node kind in `m_kinds`.
struct Entry {
    int32_t m_query;
    const char* m_name;
    uint8_t m_kinds;
    const Option* m_options = nullptr; // kInfoOptions
    uint32_t m_numOptions = 0;
    int32_t m_widget = 0;              // kInfoWidget
    float m_min = 0.0f;                // kInfoRange
    float m_max = 0.0f;
    const char* m_resource = nullptr;  // kInfoResourceTypes
};

template <size_t N>
constexpr Entry Options(const char* name, uint8_t kinds, const Option (&options)[N])
{
    return Entry{FXBase::kInfoOptions, name, kinds, options, static_cast<uint32_t>(N)};
}
constexpr Entry Widget(const char* name, uint8_t kinds, int32_t widget)
{
    return Entry{FXBase::kInfoWidget, name, kinds, nullptr, 0, widget};
}
constexpr Entry Range(const char* name, uint8_t kinds, float minimum, float maximum)
{
    return Entry{FXBase::kInfoRange, name, kinds, nullptr, 0, 0, minimum, maximum};
}
constexpr Entry Accepts(const char* name, const char* classId)
{
    return Entry{FXBase::kInfoResourceTypes, name, kAll, nullptr, 0, 0, 0.0f, 0.0f, classId};
}

constexpr int32_t kOnOff = FXBase::kWidgetCheckBox;
constexpr int32_t kColour = FXBase::kWidgetColourPicker;
constexpr int32_t kList = FXBase::kWidgetDropDown;

// The family's vocabulary. Names a node kind does not declare are answered all the same.
const Entry kVocabulary[] = {
    Options("Casts Shadows", kLit, kNoYes),
    Options("Soften Shadows", kLit, kNoYes),
    Options("Parallel Projection", kLit, kNoYes),
    Options("Light Type", kLight, kLightTypes),
    Options("Area Light Shape", kLight | kArea | kDirectional, kAreaShapes),
    Options("Penumbra Softness Mode", kLit, kPenumbraModes),
    Options("Lighting Model", kLit, kLightingModels),
    Options("Shadow Filter Mode", kLit, kShadowFilterModes),
    Options("Shadow Map Type", kLight, kShadowMapTypes),
    Options("Num Shadow Splits", kLit, kShadowSplits),
    Options("Falloff Mode", kAll, kFalloffModes),

    Widget("Casts Shadows", kLit, kOnOff),
    Widget("Apply Baked Shadows", kLit, kOnOff),
    Widget("Show Light Cone", kLit, kOnOff),
    Widget("Turbulence - Attenuation", kLit, kOnOff),
    Widget("Disable Cone Attenuation", kLit, kOnOff),
    Widget("Post Filter", kLit, kOnOff),
    Widget("Translucency", kLit, kOnOff),
    Widget("Invert Shadows", kLit, kOnOff),
    Widget("Apply Specular", kLit, kOnOff),
    Widget("Apply Diffuse", kLit, kOnOff),
    Widget("Soften Shadows", kLit, kOnOff),
    Widget("Parallel Projection", kLit, kOnOff),
    Widget("Double Sided", kArea, kOnOff),
    Widget("Visible Surface", kArea, kOnOff),
    Widget("Raytraced", kArea | kDirectional, kOnOff),
    Widget("Visible Surface Casts Shadows", kArea, kOnOff),
    Widget("Show Radius", kShadowVolume, kOnOff),
    Widget("Colour", kAll, kColour),
    Widget("Reverse Colour", kLit, kColour),
    Widget("Falloff Colour", kLit, kColour),
    Widget("Ambient Colour", kAll, kColour),
    Widget("Shadow Filter Mode", kLit, kList),
    Widget("Shadow Map Type", kLit, kList),
    Widget("Light Type", kLit, kList),
    Widget("Area Light Shape", kLit, kList),
    Widget("Num Shadow Splits", kLit, kList),
    Widget("Lighting Model", kLit, kList),
    Widget("Falloff Mode", kLit, kList),
    Widget("Penumbra Softness Mode", kLit, kList),

    Range("Light Cone Angle", kAll, 0.0f, 180.0f),
    Range("Light Inner Cone Angle", kAll, 0.0f, 180.0f),
    Range("Parallel Projection Area", kArea | kShadowVolume | kDirectional, 0.0f, 180.0f),
    Range("Sampling Grid Size", kArea | kShadowVolume, 1.0f, 6.0f),
    Range("Shadow Grid Size", kArea | kShadowVolume, 8.0f, 45.0f),
    Range("Raytraced Shadow Samples", kArea | kDirectional, 1.0f, 64.0f),
    Range("Strength", kShadowVolume, 0.0f, 100.0f),

    Accepts("Projection Image", kImageResourceId),
    Accepts("Blur Shader", kShaderResourceId),
    Accepts("Mipmap Gen Shader", kShaderResourceId),
    Accepts("IES Profile", FwdIESProfileResource::kTypeId),
};

bool InGroup(const FXBase::Property& property, std::string_view groupName)
{
    const FXBase::PropertyGroup* group = property.GetParentGroup();
    return group && group->GetName() == groupName;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The enabled-state rules; false when the kind leaves the property to the base node.
bool AnswerEnabled(LightNodeKind kind, const LightInfoState& state, const FXBase::Property& property, bool& enabled)
{
    const std::string& name = property.GetName();
    const bool shadows = InGroup(property, "Shadows");
    const bool canRaytrace = state.m_deferred && state.m_raytracing;
    switch (kind) {
    case LightNodeKind::Light: {
        const bool casting = state.m_castsShadows != 0 && state.m_deferred;
        if (shadows) {
            if (name == "Casts Shadows")
                enabled = state.m_deferred;
            else if (name == "Shadow Map Size" || name == "Penumbra Softness Mode")
                enabled = casting && state.m_shadowMapType != 6;
            else if (name == "Raytraced Shadow Samples")
                enabled = casting && state.m_shadowMapType == 6;
            else
                enabled = casting;
            return true;
        }
        if (IsOneOf(name, {"Light Cone Angle", "Light Inner Cone Angle", "Projection Image", "Projection Map Amount",
                           "Penumbra Falloff Power", "Disable Cone Attenuation"})) {
            enabled = state.m_lightType == 2;
            return true;
        }
        if (IsOneOf(name, {"Falloff Mode", "Inner Attenuation Distance", "Attenuation Distance", "Falloff Power"})) {
            enabled = state.m_lightType != 0;
            return true;
        }
        if (name == "Area Light Shape") {
            enabled = state.m_lightType == 3;
            return true;
        }
        return false;
    }
    case LightNodeKind::Ambient:
        if (IsOneOf(name, {"Falloff Mode", "Inner Attenuation Distance", "Attenuation Distance", "Falloff Power"})) {
            enabled = true;
            return true;
        }
        return false;
    case LightNodeKind::Area:
        if (name == "Raytraced") {
            enabled = canRaytrace;
            return true;
        }
        if (shadows) {
            enabled = canRaytrace && state.m_raytraced != 0;
            return true;
        }
        return false;
    case LightNodeKind::Directional:
        if (!shadows)
            return false;
        enabled = canRaytrace && (name == "Raytraced" || state.m_raytraced != 0);
        return true;
    case LightNodeKind::ShadowVolume:
        return false;
    }
    return false;
}

} // namespace LightVocabulary

void GetRootLightingSwitches(const FXBase::Node& node, bool& deferred, bool& raytracing)
{
    deferred = false;
    raytracing = false;
    const FXBase::Layer* layer = node.GetLayer();
    FXBase::Node* root = layer ? layer->GetRootNode() : nullptr;
    const auto* scene = root ? dynamic_cast<const Fwd::Scene*>(root->GetEngineScene()) : nullptr;
    if (!scene)
        return;
    deferred = scene->m_deferredRendering != 0;
    raytracing = scene->m_raytracing != 0;
}

bool AnswerLightPropertyInfo(LightNodeKind kind, const LightInfoState& state, FXBase::PropertyInfoRequest& request)
{
    using namespace LightVocabulary;
    const FXBase::Property* property = request.m_property;
    if (!property)
        return false;
    if (request.m_infoType == FXBase::kInfoEnabled) {
        bool enabled = true;
        if (!AnswerEnabled(kind, state, *property, enabled))
            return false;
        request.m_enabled = enabled;
        return true;
    }
    const std::string& name = property->GetName();
    const uint8_t kindBit = static_cast<uint8_t>(1u << static_cast<uint8_t>(kind));
    for (const Entry& entry : kVocabulary) {
        if (entry.m_query != request.m_infoType || !(entry.m_kinds & kindBit) || name != entry.m_name)
            continue;
        switch (entry.m_query) {
        case FXBase::kInfoOptions:
            for (uint32_t i = 0; i < entry.m_numOptions; ++i) {
                const Option& option = entry.m_options[i];
                const bool rayTraced = entry.m_options == kShadowMapTypes && option.m_value == 6;
                const char* label = rayTraced && !(state.m_deferred && state.m_raytracing)
                                        ? "Ray Traced (Disabled - turn on Raytracing in Root)"
                                        : option.m_label;
                request.m_options.Add(FXBase::PropertyOption(option.m_value, label));
            }
            return true;
        case FXBase::kInfoWidget:
            request.m_widget = entry.m_widget;
            return true;
        case FXBase::kInfoRange:
            request.m_rangeMin = entry.m_min;
            request.m_rangeMax = entry.m_max;
            return true;
        case FXBase::kInfoResourceTypes:
            request.m_resourceClassIds.PushBack(entry.m_resource);
            return true;
        default:
            return false;
        }
    }
    return false;
}

void UpgradeLightFromVersion(FXBase::Node& node, int32_t version)
{
    if (version >= 1)
        return;
    if (FXBase::Property* model = node.FindProperty("Attributes", "Lighting Model"))
        model->SetValueString("0");
}

void BindLightEnvelope(FXBase::Effect& node, const char* group, const char* property, uint32_t channel,
                       Scenegraph::BaseNode& engine, const char* envelopeName)
{
    if (Core::Envelope* envelope = engine.FindEnvelope(envelopeName))
        node.BindEnvelope(group, property, channel, envelope);
}

Fwd::LightNode& LightToSync(Scenegraph::BaseNode* target, Fwd::LightNode& own)
{
    if (target && target->IsKindOf(Scenegraph::LightNode::kPrime))
        if (auto* light = dynamic_cast<Fwd::LightNode*>(target))
            return *light;
    return own;
}

} // namespace Orvane::FwdFX

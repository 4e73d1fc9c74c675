#include "fwdfx/FwdShadingNodes.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Resource/Image.h"
#include "fwdfx/ImageResourceLookup.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace Orvane::FwdFX {

namespace FwdShadingNodesDetail {

using OptionList = std::initializer_list<std::pair<int32_t, const char*>>;

const OptionList kMappingTypes = {{0, "World Position"},
                                  {1, "Object Local Position"},
                                  {2, "View-Space Position"},
                                  {3, "Texture Coordinate"},
                                  {4, "World Normal"}};
const OptionList kOutputChannels = {{0, "Colour RGBA"}, {1, "Colour RGB"},        {2, "Colour Alpha"},
                                    {3, "Normal"},      {4, "Texture Coordinate"}, {5, "Position"}};
const OptionList kBlendModes = {{0, "Replace"}, {1, "Add"}, {2, "Subtract"}, {3, "Multiply"},
                                {4, "Blend"},   {5, "Max"}, {6, "Min"},      {7, "Screen"}};
const OptionList kShaderPasses = {{0, "Vertex"}, {1, "Tessellation"}, {2, "Pixel"}};
const OptionList kPixelPassOnly = {{2, "Pixel"}};

// Answers a drop-down widget and option-list question for one enumeration property.
bool AnswerEnumeration(FXBase::PropertyInfoRequest& request, const OptionList& options)
{
    if (request.m_infoType == FXBase::kInfoWidget) {
        request.m_widget = FXBase::kWidgetDropDown;
        return true;
    }
    if (request.m_infoType == FXBase::kInfoOptions) {
        AddOptions(request.m_options, options);
        return true;
    }
    return false;
}

bool IsNamed(const FXBase::PropertyInfoRequest& request, const char* name)
{
    return request.m_property && request.m_property->GetName() == name;
}

} // namespace FwdShadingNodesDetail

// ---- shared part ---------------------------------------------------------------------------

FwdShadingNode::FwdShadingNode(Fwd::ShadingBaseNode* engine, bool hasMappingType)
    : m_shadingEngine(engine)
{
    if (hasMappingType)
        AddPropertyInt(kGroup, "Mapping Type", "0", &m_mappingType);
    AddPropertyInt(kGroup, "Output Channel", "0", &m_outputChannel);
    AddPropertyInt(kGroup, "Blend Mode", "0", &m_blendMode);
    AddPropertyInt(kGroup, "Shader Pass", "2", &m_shaderPass);
    AddPropertyFloat(kGroup, "Blend Amount", "1", &m_blendAmount);
}

FwdShadingNode::~FwdShadingNode() = default;

bool FwdShadingNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest&) { return false; }

bool FwdShadingNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    using namespace FwdShadingNodesDetail;
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    if (GetOwnPropertyInfo(request))
        return true;
    const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
    if (group && group->GetName() == kGroup) {
        const std::string& name = request.m_property->GetName();
        const OptionList* options = nullptr;
        if (name == "Mapping Type")
            options = &kMappingTypes;
        else if (name == "Output Channel")
            options = &kOutputChannels;
        else if (name == "Blend Mode")
            options = &kBlendModes;
        else if (name == "Shader Pass")
            options = OffersPixelPassOnly() ? &kPixelPassOnly : &kShaderPasses;
        if (options && AnswerEnumeration(request, *options))
            return true;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

void FwdShadingNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::ShadingBaseNode* node = m_shadingEngine;
    if (target && target->IsKindOf(Fwd::ShadingBaseNode::kTypeId))
        node = static_cast<Fwd::ShadingBaseNode*>(target);

    node->m_blendMode = m_blendMode;
    node->m_outputChannel = m_outputChannel;
    node->m_shaderStage = m_shaderPass;
    node->m_mappingType = m_mappingType;
    SyncOwn(*node);
    BindEnvelope(kGroup, "Blend Amount", 0, &node->m_blendAmount);
    node->m_codeChanged = true;
}

// ---- grid ----------------------------------------------------------------------------------

FwdGridShadingNode::FwdGridShadingNode()
    : FwdShadingNode(&m_engineNode, true)
{
    constexpr const char* group = "Grid Attributes";
    AddPropertyFloat(group, "Line Width", "0.1", &m_lineWidth);
    AddPropertyFloat(group, "Contrast", "0.5", &m_contrast);
    AddPropertyFloat(group, "Hardness", "1.0", &m_hardness);
    AddPropertyInt(group, "Dimension", "1", &m_dimension);
    SetName(GetTypeName());
}

FwdGridShadingNode::~FwdGridShadingNode() = default;

void FwdGridShadingNode::SyncOwn(Fwd::ShadingBaseNode& target)
{
    auto* node = dynamic_cast<Fwd::GridShadingNode*>(&target);
    if (!node)
        return;
    constexpr const char* group = "Grid Attributes";
    node->m_dimension = m_dimension;
    BindEnvelope(group, "Line Width", 0, &node->m_lineWidth);
    BindEnvelope(group, "Contrast", 0, &node->m_contrast);
    BindEnvelope(group, "Hardness", 0, &node->m_hardness);
}

bool FwdGridShadingNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (FwdShadingNodesDetail::IsNamed(request, "Dimension"))
        return FwdShadingNodesDetail::AnswerEnumeration(request, {{1, "1D"}, {2, "2D"}, {3, "3D"}});
    return false;
}

// ---- gradient ------------------------------------------------------------------------------

FwdGradientShadingNode::FwdGradientShadingNode()
    : FwdShadingNode(&m_engineNode, true)
{
    constexpr const char* group = "Gradient Attributes";
    AddPropertyFloat(group, "Min Position", "0", &m_minPosition);
    AddPropertyFloat(group, "Max Position", "1", &m_maxPosition);
    AddPropertyFloat(group, "Power", "1.0", &m_power);
    AddPropertyInt(group, "Axis", "0", &m_axis);
    SetName(GetTypeName());
}

FwdGradientShadingNode::~FwdGradientShadingNode() = default;

void FwdGradientShadingNode::SyncOwn(Fwd::ShadingBaseNode& target)
{
    auto* node = dynamic_cast<Fwd::GradientShadingNode*>(&target);
    if (!node)
        return;
    constexpr const char* group = "Gradient Attributes";
    node->m_axis = m_axis;
    BindEnvelope(group, "Min Position", 0, &node->m_minPosition);
    BindEnvelope(group, "Max Position", 0, &node->m_maxPosition);
    BindEnvelope(group, "Power", 0, &node->m_power);
}

bool FwdGradientShadingNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (FwdShadingNodesDetail::IsNamed(request, "Axis"))
        return FwdShadingNodesDetail::AnswerEnumeration(request, {{0, "X"}, {1, "Y"}, {2, "Z"}});
    return false;
}

// ---- noise ---------------------------------------------------------------------------------

FwdNoiseShadingNode::FwdNoiseShadingNode()
    : FwdShadingNode(&m_engineNode, true)
{
    constexpr const char* group = "Noise Attributes";
    AddPropertyFloat(group, "Amount", "1", &m_amount);
    AddPropertyFloat(group, "Intensity", "1", &m_intensity);
    AddPropertyFloat(group, "Scale", "1", &m_scale);
    SetName(GetTypeName());
}

FwdNoiseShadingNode::~FwdNoiseShadingNode() = default;

void FwdNoiseShadingNode::SyncOwn(Fwd::ShadingBaseNode& target)
{
    auto* node = dynamic_cast<Fwd::NoiseShadingNode*>(&target);
    if (!node)
        return;
    constexpr const char* group = "Noise Attributes";
    BindEnvelope(group, "Amount", 0, &node->m_amount);
    BindEnvelope(group, "Intensity", 0, &node->m_intensity);
    BindEnvelope(group, "Scale", 0, &node->m_noiseScale);
}

// ---- fractal noise -------------------------------------------------------------------------

FwdFractalNoiseShadingNode::FwdFractalNoiseShadingNode()
    : FwdShadingNode(&m_engineNode, true)
{
    constexpr const char* group = "Fractal Noise Attributes";
    AddPropertyInt(group, "Noise Type", "0", &m_noiseType);
    AddPropertyFloat(group, "Threshold", "0", &m_threshold);
    AddPropertyFloat(group, "Ramp Power", "1", &m_rampPower);
    AddPropertyFloat(group, "Scale", "1", &m_scale);
    AddPropertyFloat(group, "Offset Amount", "1", &m_offsetAmount);
    AddPropertyInt(group, "Num Octaves", "1", &m_numOctaves);
    SetName(GetTypeName());
}

FwdFractalNoiseShadingNode::~FwdFractalNoiseShadingNode() = default;

void FwdFractalNoiseShadingNode::SyncOwn(Fwd::ShadingBaseNode& target)
{
    auto* node = dynamic_cast<Fwd::FractalNoiseShadingNode*>(&target);
    if (!node)
        return;
    constexpr const char* group = "Fractal Noise Attributes";
    node->m_octaves = m_numOctaves;
    node->m_noiseType = m_noiseType;
    BindEnvelope(group, "Threshold", 0, &node->m_threshold);
    BindEnvelope(group, "Ramp Power", 0, &node->m_rampPower);
    BindEnvelope(group, "Scale", 0, &node->m_noiseScale);
    BindEnvelope(group, "Offset Amount", 0, &node->m_offsetScale);
}

bool FwdFractalNoiseShadingNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (FwdShadingNodesDetail::IsNamed(request, "Noise Type"))
        return FwdShadingNodesDetail::AnswerEnumeration(
            request, {{0, "FBM"}, {1, "Turbulence"}, {2, "Ridged Multifractal"}, {3, "Marble"}});
    if (request.m_infoType == FXBase::kInfoEnabled && FwdShadingNodesDetail::IsNamed(request, "Offset Amount")) {
        request.m_enabled = m_noiseType > 1;
        return true;
    }
    return false;
}

// ---- texture -------------------------------------------------------------------------------

FwdTextureShadingNode::FwdTextureShadingNode()
    : FwdShadingNode(&m_engineNode, true)
{
    constexpr const char* group = "Texture Attributes";
    AddPropertyResource(group, "Texture", "0", &m_texture);
    AddPropertyInt(group, "Texture Channel", "0", &m_textureChannel);
    AddPropertyFloat(group, "Intensity", "1", &m_intensity);
    AddPropertyFloat(group, "UV Scale X", "1", &m_uvScale[0]);
    AddPropertyFloat(group, "UV Scale Y", "1", &m_uvScale[1]);
    AddPropertyFloat(group, "UV Offset X", "0", &m_uvOffset[0]);
    AddPropertyFloat(group, "UV Offset Y", "0", &m_uvOffset[1]);
    SetName(GetTypeName());
}

FwdTextureShadingNode::~FwdTextureShadingNode() = default;

void FwdTextureShadingNode::SyncOwn(Fwd::ShadingBaseNode& target)
{
    auto* node = dynamic_cast<Fwd::TextureShadingNode*>(&target);
    if (!node)
        return;
    constexpr const char* group = "Texture Attributes";
    node->m_textureChannel = m_textureChannel;
    node->m_texture = FXBase::GetResourceData(dynamic_cast<const FXBase::Image*>(m_texture));
    BindEnvelope(group, "UV Scale X", 0, &node->m_uvScaleX);
    BindEnvelope(group, "UV Scale Y", 0, &node->m_uvScaleY);
    BindEnvelope(group, "UV Offset X", 0, &node->m_uvOffsetX);
    BindEnvelope(group, "UV Offset Y", 0, &node->m_uvOffsetY);
    BindEnvelope(group, "Intensity", 0, &node->m_intensity);
}

bool FwdTextureShadingNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (FwdShadingNodesDetail::IsNamed(request, "Texture Channel"))
        return FwdShadingNodesDetail::AnswerEnumeration(request, {{0, "RGBA"},
                                                                  {1, "Red"},
                                                                  {2, "Green"},
                                                                  {3, "Blue"},
                                                                  {4, "Alpha"},
                                                                  {5, "RGB"},
                                                                  {6, "Luminance"}});
    if (request.m_infoType == FXBase::kInfoResourceTypes && FwdShadingNodesDetail::IsNamed(request, "Texture")) {
        request.m_resourceClassIds.PushBack(ImageResourceLookup::kStillImageClassId);
        return true;
    }
    return false;
}

// ---- null ----------------------------------------------------------------------------------

FwdNullShadingNode::FwdNullShadingNode()
    : FwdShadingNode(&m_engineNode, true)
{
    AddPropertyInt("Null Attributes", "Swizzle Mask", "0", &m_swizzleMask);
    SetName(GetTypeName());
}

FwdNullShadingNode::~FwdNullShadingNode() = default;

void FwdNullShadingNode::SyncOwn(Fwd::ShadingBaseNode& target)
{
    if (auto* node = dynamic_cast<Fwd::NullShadingNode*>(&target))
        node->m_swizzle = m_swizzleMask;
}

bool FwdNullShadingNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (FwdShadingNodesDetail::IsNamed(request, "Swizzle Mask"))
        return FwdShadingNodesDetail::AnswerEnumeration(request, {{0, "xyzw"},
                                                                  {1, "x"},
                                                                  {2, "y"},
                                                                  {3, "z"},
                                                                  {4, "w"},
                                                                  {5, "xyz (biased)"},
                                                                  {6, "xyz (normalised biased)"}});
    return false;
}

// ---- procedural ----------------------------------------------------------------------------

FwdProceduralShadingNode::FwdProceduralShadingNode()
    : FwdShadingNode(&m_engineNode, false)
{
    SetName(GetTypeName());
}

FwdProceduralShadingNode::~FwdProceduralShadingNode() = default;

bool FwdProceduralShadingNode::GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_infoType != FXBase::kInfoVisible)
        return false;
    const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
    if (group && (group->GetName() == "Transform" || group->GetName() == "Inherit Transform Channels")) {
        request.m_visible = false;
        return true;
    }
    return false;
}

} // namespace Orvane::FwdFX

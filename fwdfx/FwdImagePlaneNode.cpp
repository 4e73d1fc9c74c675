#include "fwdfx/FwdImagePlaneNode.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/Resource.h"
#include "d3d11/DrawContext.h"
#include "d3d11/Texture.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "fwdfx/ImageResourceLookup.h"

#include <cmath>
#include <string>

namespace Orvane::FwdFX {

namespace FwdImagePlaneGroups {
constexpr const char* kAttributes = "Attributes";
constexpr const char* kVideo = "Video";
constexpr const char* kTextureAnimation = "Texture Animation";
constexpr const char* kCrop = "Crop";
} // namespace FwdImagePlaneGroups

FwdImagePlaneNode::FwdImagePlaneNode()
{
    AddPropertyResource(FwdImagePlaneGroups::kAttributes, "Image", "0", &m_image);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Visible", "1", &m_visible);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Seen By Rays", "1", &m_seenByRays);
    AddPropertyResource(FwdImagePlaneGroups::kAttributes, "Normal Map", "0", &m_normalMap);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyResource(FwdImagePlaneGroups::kAttributes, "Shader", "0", &m_shader);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Aspect-Based Scaling Mode", "0", &m_aspectMode);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Blend Mode", "2", &m_blendMode);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Blend Function", "0", &m_blendFunction);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Normal Map Mode", "0", &m_normalMapMode);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Casts Shadows", "0", &m_castsShadows);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Lit", "0", &m_lit);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Frame", "0", &m_frame);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Alpha", "1", &m_alpha);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Metallicness", "0", &m_metallicness);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Luminosity", "0", &m_luminosity);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Specularity", "0", &m_specularity);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Roughness", "0", &m_roughness);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Displacement", "0.5", &m_displacement);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "UV Remap Filtering", "0", &m_uvRemapFiltering);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "UV Offset X", "0", &m_uvOffsetX);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "UV Offset Y", "0", &m_uvOffsetY);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "UV Scale X", "1", &m_uvScaleX);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "UV Scale Y", "1", &m_uvScaleY);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Texture Mip Bias", "0", &m_textureMipBias);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Texture Filter Mode", "2", &m_textureFilterMode);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Texture Wrap Mode U", "0", &m_wrapModeU);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "Texture Wrap Mode V", "0", &m_wrapModeV);
    AddPropertyFloat(FwdImagePlaneGroups::kAttributes, "Alpha Sort Bias", "0", &m_alphaSortBias);
    AddPropertyInt(FwdImagePlaneGroups::kAttributes, "No Image Behaviour", "0", &m_noImageBehaviour);
    AddPropertyFloat(FwdImagePlaneGroups::kVideo, "Frame Offset", "0.0", &m_frameOffset);
    AddPropertyFloat(FwdImagePlaneGroups::kVideo, "Frame Rate", "25.0", &m_frameRate);
    AddPropertyFloat(FwdImagePlaneGroups::kVideo, "Loop End Frame", "1000.0", &m_loopEndFrame);
    AddPropertyInt(FwdImagePlaneGroups::kTextureAnimation, "Is Texture Animation Page", "0", &m_textureAnimationPage);
    AddPropertyInt(FwdImagePlaneGroups::kTextureAnimation, "Num Frames X", "1", &m_framesX);
    AddPropertyInt(FwdImagePlaneGroups::kTextureAnimation, "Num Frames Y", "1", &m_framesY);
    AddPropertyInt(FwdImagePlaneGroups::kCrop, "Crop Enabled", "1", &m_cropEnabled);
    AddPropertyFloat(FwdImagePlaneGroups::kCrop, "Crop Left", "0", &m_cropLeft);
    AddPropertyFloat(FwdImagePlaneGroups::kCrop, "Crop Right", "1", &m_cropRight);
    AddPropertyFloat(FwdImagePlaneGroups::kCrop, "Crop Top", "0", &m_cropTop);
    AddPropertyFloat(FwdImagePlaneGroups::kCrop, "Crop Bottom", "1", &m_cropBottom);
    SetName("Image Plane");
}

FwdImagePlaneNode::~FwdImagePlaneNode() = default;

void FwdImagePlaneNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::ImagePlaneNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::ImagePlaneNode::kTypeId))
        node = static_cast<Fwd::ImagePlaneNode*>(target);

    FXBase::Property* colour = FindProperty(FwdImagePlaneGroups::kAttributes, "Colour");
    if (colour && colour->GetPropertyType() == FXBase::kPropertyNumber) {
        auto* number = static_cast<FXBase::PropertyNumber*>(colour);
        Scenegraph::Envelope* channels[4] = {&node->m_colourR, &node->m_colourG, &node->m_colourB, &node->m_colourA};
        for (uint32_t c = 0; c < 4; ++c)
            FXBase::BindPropertyEnvelope(number, c, channels[c]);
    }
    const struct {
        const char* group;
        const char* name;
        Scenegraph::Envelope* envelope;
    } bindings[] = {
        {FwdImagePlaneGroups::kAttributes, "Visible", &node->m_visible},
        {FwdImagePlaneGroups::kAttributes, "Seen By Rays", &node->m_seenByRays},
        {FwdImagePlaneGroups::kAttributes, "Alpha", &node->m_alpha},
        {FwdImagePlaneGroups::kAttributes, "Frame", &node->m_frame},
        {FwdImagePlaneGroups::kAttributes, "UV Offset X", &node->m_uvOffsetX},
        {FwdImagePlaneGroups::kAttributes, "UV Offset Y", &node->m_uvOffsetY},
        {FwdImagePlaneGroups::kAttributes, "UV Scale X", &node->m_uvScaleX},
        {FwdImagePlaneGroups::kAttributes, "UV Scale Y", &node->m_uvScaleY},
        {FwdImagePlaneGroups::kAttributes, "Specularity", &node->m_specularity},
        {FwdImagePlaneGroups::kAttributes, "Roughness", &node->m_roughness},
        {FwdImagePlaneGroups::kAttributes, "Displacement", &node->m_displacement},
        {FwdImagePlaneGroups::kAttributes, "Metallicness", &node->m_metallicness},
        {FwdImagePlaneGroups::kAttributes, "Luminosity", &node->m_luminosity},
        {FwdImagePlaneGroups::kAttributes, "Alpha Sort Bias", &node->m_alphaSortBias},
        {FwdImagePlaneGroups::kAttributes, "Texture Mip Bias", &node->m_textureMipBias},
        {FwdImagePlaneGroups::kVideo, "Frame Offset", &node->m_frameOffset},
        {FwdImagePlaneGroups::kVideo, "Frame Rate", &node->m_frameRate},
        {FwdImagePlaneGroups::kVideo, "Loop End Frame", &node->m_loopEndFrame},
    };
    for (const auto& binding : bindings)
        BindEnvelope(binding.group, binding.name, 0, binding.envelope);

    node->m_cropEnabled = m_cropEnabled;
    BindEnvelope(FwdImagePlaneGroups::kCrop, "Crop Left", 0, &node->m_cropLeft);
    BindEnvelope(FwdImagePlaneGroups::kCrop, "Crop Right", 0, &node->m_cropRight);
    BindEnvelope(FwdImagePlaneGroups::kCrop, "Crop Top", 0, &node->m_cropTop);
    BindEnvelope(FwdImagePlaneGroups::kCrop, "Crop Bottom", 0, &node->m_cropBottom);

    node->SetImage(nullptr);
    node->m_normalMapTexture = nullptr;

    // Only an uber-shader resource replaces the built-in shader.
    node->m_customShader = nullptr;
    if (ImageResourceLookup::IsOfClass(m_shader, ImageResourceLookup::kUberShaderClassId))
        if (const auto* shader = dynamic_cast<const UberShaderResource*>(m_shader))
            node->m_customShader = shader->GetShader();

    node->m_blendMode = m_blendMode;
    node->m_blendFunction = m_blendFunction;
    node->m_castsShadows = m_castsShadows;
    node->m_lit = m_lit;
    node->m_normalMapMode = m_normalMapMode;
    node->m_uvRemapFiltering = m_uvRemapFiltering;
    node->m_noImageBehaviour = m_noImageBehaviour;
    node->m_textureAnimationPage = m_textureAnimationPage;
    node->m_framesX = m_framesX;
    node->m_framesY = m_framesY;
    node->m_aspectMode = m_aspectMode;
    node->m_textureFilterMode = m_textureFilterMode;
    node->m_wrapModeU = m_wrapModeU;
    node->m_wrapModeV = m_wrapModeV;

    if (ImageResourceLookup::IsOfClass(m_image, ImageResourceLookup::kStillImageClassId)) {
        if (Core::BaseTexture* texture = ImageResourceLookup::LoadedStillImageTexture(m_image))
            node->m_texture = texture;
    } else if (ImageResourceLookup::IsOfClass(m_image, ImageResourceLookup::kScreenClassId)) {
        if (Core::BaseTexture* texture = ImageResourceLookup::ScreenTexture(m_image))
            node->m_texture = texture;
    } else if (ImageResourceLookup::IsPlaybackClass(m_image)) {
        // The video's playback object is its second data object, which the video resource
        // answers as its playback source; the other types' data object is the player.
        node->SetImage(ImageResourceLookup::PlaybackObjectOf(m_image));
    }

    // The normal map's class is not tested: whatever loaded image data it links.
    if (const auto* normalMap = dynamic_cast<const FXBase::Image*>(m_normalMap))
        if (normalMap->IsLoaded())
            node->m_normalMapTexture = FXBase::GetResourceData(normalMap);
}

bool FwdImagePlaneNode::CanAcceptInput(FXBase::Node* candidate)
{
    Scenegraph::BaseNode* source = candidate ? candidate->GetEngineNode() : nullptr;
    if (source && (source->IsKindOf(Fwd::BasePostProcessNode::kTypeId) ||
                   source->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId)))
        return false;
    return FwdBaseNode::CanAcceptInput(candidate);
}

bool FwdImagePlaneNode::CanDrawPreview()
{
    Scenegraph::BaseNode* engine = GetEngineNode();
    return engine && (engine->m_flags & Core::BaseNode::kFlagActive) != 0;
}

FXBase::GraphRect FwdImagePlaneNode::PreviewTarget(const FXBase::GraphRect& rect, uint32_t textureWidth,
                                                  uint32_t textureHeight)
{
    FXBase::GraphRect target = rect;
    if (textureWidth == 0 || textureHeight == 0 || rect.m_bottom == rect.m_top)
        return target;
    const int32_t width = rect.m_right - rect.m_left;
    const int32_t height = rect.m_bottom - rect.m_top;
    const double a = static_cast<double>(textureWidth) / static_cast<double>(textureHeight);
    const double r = static_cast<double>(width) / static_cast<double>(height);
    if (a > r) {
        const int32_t inset = (height - static_cast<int32_t>(std::trunc(width / a))) / 2;
        target.m_top += inset;
        target.m_bottom -= inset;
    } else {
        const int32_t inset = (width - static_cast<int32_t>(std::trunc(height * a))) / 2;
        target.m_left += inset;
        target.m_right -= inset;
    }
    return target;
}

void FwdImagePlaneNode::DrawPreview(const FXBase::GraphRect& rect)
{
    Scenegraph::BaseNode* engine = GetEngineNode();
    if (!engine || !engine->IsKindOf(Fwd::ImagePlaneNode::kTypeId))
        return;
    auto* texture = dynamic_cast<D3D11::Texture*>(static_cast<Fwd::ImagePlaneNode*>(engine)->GetTexture());
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!texture || !device)
        return;
    auto* context = dynamic_cast<D3D11::DrawContext*>(device->GetDrawContext());
    if (!context)
        return;
    const FXBase::GraphRect target = PreviewTarget(rect, texture->GetDesc().Width, texture->GetDesc().Height);
    const auto corner = [](int32_t x, int32_t y) { return Core::Vector2(static_cast<float>(x), static_cast<float>(y)); };
    context->RenderRect(corner(rect.m_left, rect.m_top), corner(rect.m_right, rect.m_bottom),
                        Core::Colour(0.1f, 0.1f, 0.1f, 1.0f));
    context->RenderTexturedRect(corner(target.m_left, target.m_top), corner(target.m_right, target.m_bottom), texture,
                                0);
}

bool FwdImagePlaneNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == "Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        for (const char* toggle : {"Casts Shadows", "Lit", "Is Texture Animation Page", "Crop Enabled",
                                   "UV Remap Filtering"})
            if (name == toggle) {
                request.m_widget = FXBase::kWidgetCheckBox;
                return true;
            }
        for (const char* list : {"Blend Mode", "Normal Map Mode", "Blend Function", "Aspect-Based Scaling Mode",
                                 "No Image Behaviour", "Texture Filter Mode", "Texture Wrap Mode U",
                                 "Texture Wrap Mode V"})
            if (name == list) {
                request.m_widget = FXBase::kWidgetDropDown;
                return true;
            }
        break;
    case FXBase::kInfoOptions:
        if (name == "Casts Shadows" || name == "Lit") {
            AddOptions(request.m_options, {{0, "No"}, {1, "Yes"}});
            return true;
        }
        if (name == "Blend Mode") {
            AddOptions(request.m_options, {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blend"}});
            return true;
        }
        if (name == "Blend Function") {
            AddOptions(request.m_options, {{0, "Blend"},
                                           {1, "Add"},
                                           {2, "Subtract"},
                                           {3, "Solid"},
                                           {4, "Multiply"},
                                           {5, "Max"},
                                           {6, "Min"},
                                           {7, "Screen"},
                                           {8, "Invert"}});
            return true;
        }
        if (name == "Normal Map Mode") {
            AddOptions(request.m_options, {{0, "Disabled"},
                                           {1, "Normal Mapping"},
                                           {2, "Parallax Mapping"},
                                           {3, "Parallax Occlusion Mapping"}});
            return true;
        }
        if (name == "Aspect-Based Scaling Mode") {
            AddOptions(request.m_options,
                       {{0, "Disabled"}, {1, "Scale X"}, {2, "Scale Y"}, {3, "Larger"}, {4, "Smaller"}});
            return true;
        }
        if (name == "No Image Behaviour") {
            AddOptions(request.m_options, {{0, "Opaque White"}, {1, "Opaque Black"}, {2, "Transparent Black"}});
            return true;
        }
        if (name == "Texture Filter Mode") {
            AddOptions(request.m_options, {{0, "Point"}, {1, "Bilinear"}, {2, "Anisotropic"}});
            return true;
        }
        if (name == "Texture Wrap Mode U" || name == "Texture Wrap Mode V") {
            AddOptions(request.m_options, {{0, "Repeat"}, {1, "Clamp"}, {2, "Border With Black"}, {3, "Mirror"}});
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(ImageResourceLookup::kUberShaderClassId);
            return true;
        }
        if (name == "Image" || name == "Normal Map") {
            for (const char* classId :
                 {ImageResourceLookup::kStillImageClassId, "0C886B51-8FAF-4820-B536-A50F6966CD31",
                  "99F00297-D12B-4231-B2FA-D7E088A2C8BF", "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD",
                  ImageResourceLookup::kVideoClassId, ImageResourceLookup::kScreenClassId})
                request.m_resourceClassIds.PushBack(classId);
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX

#include "fwdfx/FwdImage2DNode.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/Envelope.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/GraphRect.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/PlaybackObject.h"
#include "FXBase/Resource/Resource.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdBaseNode.h"
#include "fwdfx/FwdScreenResource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Orvane::FwdFX {

namespace Image2DFramework {

constexpr const char* kTransform = "Transform";
constexpr const char* kAttributes = "Attributes";
constexpr const char* kUVTransform = "UV Transform";
constexpr const char* kVideo = "Video";
constexpr const char* kTextureAnimation = "Texture Animation";
constexpr const char* kCrop = "Crop";

// Image corners in image space: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
constexpr float kCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};

bool IsOfClass(const FXBase::Resource* resource, const char* classId)
{
    return resource && std::strcmp(resource->GetTypeId(), classId) == 0;
}

void TransformCorner(const Core::Matrix4& m, float x, float y, float& outX, float& outY)
{
    outX = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    outY = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
}

// The document's render size; false unless both sides are above 0.
bool RenderSize(float& width, float& height)
{
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    if (!document || document->m_renderWidth <= 0 || document->m_renderHeight <= 0)
        return false;
    width = static_cast<float>(document->m_renderWidth);
    height = static_cast<float>(document->m_renderHeight);
    return true;
}

// A still image's texture when loaded, a screen's target texture; null for other types.
Core::BaseTexture* StillOrScreenTexture(const FXBase::Resource* resource)
{
    if (IsOfClass(resource, FwdImage2DNode::kImageResourceClassId)) {
        const auto* image = dynamic_cast<const FXBase::Image*>(resource);
        return image && image->IsLoaded() ? FXBase::GetResourceData(image) : nullptr;
    }
    if (IsOfClass(resource, FwdImage2DNode::kScreenResourceClassId)) {
        const auto* screen = dynamic_cast<const FwdScreenResource*>(resource);
        D3D11::RenderTarget* target = screen ? screen->GetRenderTarget() : nullptr;
        return target ? target->GetTexture() : nullptr;
    }
    return nullptr;
}

bool IsPlaybackClass(const FXBase::Resource* resource)
{
    if (IsOfClass(resource, FwdImage2DNode::kVideoResourceClassId))
        return true;
    for (const char* classId : FwdImage2DNode::kPlaybackResourceClassIds)
        if (IsOfClass(resource, classId))
            return true;
    return false;
}

// position -> pixels and back, with the render size of the axis.
float PositionToPixels(float p, float size) { return (p * 0.5f + 0.5f) * size; }
float PixelsToPosition(float p, float size) { return p / size * 2.0f - 1.0f; }
float ScaleToPixels(float s, float size) { return s * 0.5f * size; }
float PixelsToScale(float s, float size) { return s / size * 2.0f; }

} // namespace Image2DFramework

FwdImage2DNode::FwdImage2DNode()
{
    // Declared before the properties, as its property's default.
    m_applyAspectBeforeRotation = 1;
    AddPropertyInt(Image2DFramework::kTransform, "Transform In Pixels", "0", &m_transformInPixels);
    FXBase::PropertyNumber* positionX = AddPropertyFloat(Image2DFramework::kTransform, "Position X", "0", &m_position[0]);
    FXBase::PropertyNumber* positionY = AddPropertyFloat(Image2DFramework::kTransform, "Position Y", "0", &m_position[1]);
    AddPropertyFloat(Image2DFramework::kTransform, "Position Z", "0", &m_position[2]);
    AddPropertyFloat(Image2DFramework::kTransform, "Rotation Bank", "0", &m_rotationBank);
    AddPropertyFloat(Image2DFramework::kTransform, "Scale X", "1", &m_scale[0]);
    AddPropertyFloat(Image2DFramework::kTransform, "Scale Y", "1", &m_scale[1]);
    static constexpr const char* kEdges[4] = {"Left", "Right", "Top", "Bottom"};
    static constexpr const char* kEdgeDefaults[4] = {"-1", "1", "1", "-1"};
    for (int i = 0; i < 4; ++i)
        if (FXBase::PropertyNumber* edge = AddPropertyFloat(Image2DFramework::kTransform, kEdges[i], kEdgeDefaults[i], &m_edges[i]))
            edge->SetOutput(true);
    for (FXBase::PropertyNumber* position : {positionX, positionY}) {
        if (position) {
            position->SetDefaultRangeMin(-1.0f);
            position->SetDefaultRangeMax(1.0f);
        }
    }
    AddPropertyResource(Image2DFramework::kAttributes, "Image", "0", &m_image);
    AddPropertyResource(Image2DFramework::kAttributes, "Alpha Image", "0", &m_alphaImage);
    AddPropertyResource(Image2DFramework::kAttributes, "UV Remap Image", "0", &m_uvRemapImage);
    AddPropertyFloat(Image2DFramework::kAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyResource(Image2DFramework::kAttributes, "Shader", "0", &m_shader);
    AddPropertyInt(Image2DFramework::kAttributes, "Blend Mode", "1", &m_blendMode);
    AddPropertyFloat(Image2DFramework::kAttributes, "Frame", "0", &m_frame);
    AddPropertyFloat(Image2DFramework::kAttributes, "Alpha", "1", &m_alpha);
    AddPropertyFloat(Image2DFramework::kAttributes, "Alpha Sort Bias", "0", &m_alphaSortBias);
    AddPropertyInt(Image2DFramework::kAttributes, "Aspect-Based Scaling Mode", "0", &m_aspectMode);
    AddPropertyInt(Image2DFramework::kAttributes, "Apply Aspect Before Rotation", "1", &m_applyAspectBeforeRotation);
    AddPropertyInt(Image2DFramework::kAttributes, "UV Remap Filtering", "0", &m_uvRemapFiltering);
    AddPropertyInt(Image2DFramework::kAttributes, "No Image Behaviour", "0", &m_noImageBehaviour);
    AddPropertyInt(Image2DFramework::kAttributes, "Set As Background", "0", &m_backgroundMode);
    AddPropertyInt(Image2DFramework::kAttributes, "Texture Filter Mode", "1", &m_textureFilterMode);
    AddPropertyInt(Image2DFramework::kAttributes, "Texture Wrap Mode U", "1", &m_wrapModeU);
    AddPropertyInt(Image2DFramework::kAttributes, "Texture Wrap Mode V", "1", &m_wrapModeV);
    AddPropertyFloat(Image2DFramework::kUVTransform, "UV Offset X", "0", &m_uvOffset[0]);
    AddPropertyFloat(Image2DFramework::kUVTransform, "UV Offset Y", "0", &m_uvOffset[1]);
    AddPropertyFloat(Image2DFramework::kUVTransform, "UV Scale X", "1", &m_uvScale[0]);
    AddPropertyFloat(Image2DFramework::kUVTransform, "UV Scale Y", "1", &m_uvScale[1]);
    AddPropertyFloat(Image2DFramework::kVideo, "Frame Offset", "0.0", &m_frameOffset);
    AddPropertyFloat(Image2DFramework::kVideo, "Frame Rate", "25.0", &m_frameRate);
    AddPropertyFloat(Image2DFramework::kVideo, "Loop End Frame", "1000.0", &m_loopEndFrame);
    AddPropertyInt(Image2DFramework::kTextureAnimation, "Is Texture Animation Page", "0", &m_textureAnimation);
    AddPropertyInt(Image2DFramework::kTextureAnimation, "Num Frames X", "1", &m_framesX);
    AddPropertyInt(Image2DFramework::kTextureAnimation, "Num Frames Y", "1", &m_framesY);
    AddPropertyInt(Image2DFramework::kCrop, "Crop In Pixels", "0", &m_cropInPixels);
    AddPropertyFloat(Image2DFramework::kCrop, "Crop Left", "0", &m_crop[0]);
    AddPropertyFloat(Image2DFramework::kCrop, "Crop Right", "1", &m_crop[1]);
    AddPropertyFloat(Image2DFramework::kCrop, "Crop Top", "0", &m_crop[2]);
    AddPropertyFloat(Image2DFramework::kCrop, "Crop Bottom", "1", &m_crop[3]);
    SetName("Image 2D");
}

FwdImage2DNode::~FwdImage2DNode()
{
    if (m_previewQuad)
        m_previewQuad->Release();
}

FXBase::PropertyNumber* FwdImage2DNode::Number(const char* group, const char* name) const
{
    return dynamic_cast<FXBase::PropertyNumber*>(FindProperty(group, name));
}

// ---------------------------------------------------------------------------------------
// Engine synchronisation
// ---------------------------------------------------------------------------------------

void FwdImage2DNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Fwd::Image2DNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::Image2DNode::kTypeId))
        node = static_cast<Fwd::Image2DNode*>(target);

    using Channel = Scenegraph::Node::TransformChannel;
    const std::pair<const char*, Channel> transform[] = {
        {"Position X", Scenegraph::Node::kPositionX},       {"Position Y", Scenegraph::Node::kPositionY},
        {"Position Z", Scenegraph::Node::kPositionZ},       {"Rotation Bank", Scenegraph::Node::kRotationBank},
        {"Scale X", Scenegraph::Node::kScaleX},             {"Scale Y", Scenegraph::Node::kScaleY}};
    for (const auto& [name, channel] : transform)
        BindEnvelope(Image2DFramework::kTransform, name, 0, node->GetTransformEnvelope(channel));

    // Unit flags: y values measure against the render height; in pixels the positions
    // map to -1..1 and the scales to 0..2 of the render size.
    using Envelope = Core::Envelope;
    Scenegraph::Envelope* px = node->GetTransformEnvelope(Scenegraph::Node::kPositionX);
    Scenegraph::Envelope* py = node->GetTransformEnvelope(Scenegraph::Node::kPositionY);
    Scenegraph::Envelope* sx = node->GetTransformEnvelope(Scenegraph::Node::kScaleX);
    Scenegraph::Envelope* sy = node->GetTransformEnvelope(Scenegraph::Node::kScaleY);
    py->m_flags |= Envelope::kFlagUseHeight;
    sy->m_flags |= Envelope::kFlagUseHeight;
    for (Scenegraph::Envelope* e : {px, py, sx, sy})
        e->m_flags &= ~(Envelope::kFlagPixelPosition | Envelope::kFlagPixelSize);
    if (m_transformInPixels) {
        px->m_flags |= Envelope::kFlagPixelPosition;
        py->m_flags |= Envelope::kFlagPixelPosition;
        sx->m_flags |= Envelope::kFlagPixelSize;
        sy->m_flags |= Envelope::kFlagPixelSize;
    }

    BindEnvelope(Image2DFramework::kAttributes, "Alpha", 0, &node->m_alpha);
    BindEnvelope(Image2DFramework::kAttributes, "Frame", 0, &node->m_frame);
    BindEnvelope(Image2DFramework::kAttributes, "Alpha Sort Bias", 0, &node->m_alphaSortBias);
    BindEnvelope(Image2DFramework::kVideo, "Frame Offset", 0, &node->m_frameOffset);
    BindEnvelope(Image2DFramework::kVideo, "Frame Rate", 0, &node->m_frameRate);
    BindEnvelope(Image2DFramework::kVideo, "Loop End Frame", 0, &node->m_loopEndFrame);
    BindEnvelope(Image2DFramework::kUVTransform, "UV Offset X", 0, &node->m_uvOffsetX);
    BindEnvelope(Image2DFramework::kUVTransform, "UV Offset Y", 0, &node->m_uvOffsetY);
    BindEnvelope(Image2DFramework::kUVTransform, "UV Scale X", 0, &node->m_uvScaleX);
    BindEnvelope(Image2DFramework::kUVTransform, "UV Scale Y", 0, &node->m_uvScaleY);
    BindEnvelope(Image2DFramework::kCrop, "Crop Left", 0, &node->m_cropLeft);
    BindEnvelope(Image2DFramework::kCrop, "Crop Right", 0, &node->m_cropRight);
    BindEnvelope(Image2DFramework::kCrop, "Crop Top", 0, &node->m_cropTop);
    BindEnvelope(Image2DFramework::kCrop, "Crop Bottom", 0, &node->m_cropBottom);
    Scenegraph::Envelope* colour[4] = {&node->m_colourR, &node->m_colourG, &node->m_colourB, &node->m_colourA};
    for (uint32_t c = 0; c < 4; ++c)
        BindEnvelope(Image2DFramework::kAttributes, "Colour", c, colour[c]);

    node->SetPlaybackObject(nullptr);
    node->m_defaultAlphaTexture = nullptr;
    node->m_defaultUVRemapTexture = nullptr;
    node->m_customEffect = nullptr;
    if (Image2DFramework::IsOfClass(m_shader, kShaderResourceClassId))
        if (const auto* effect = dynamic_cast<const ShaderResource*>(m_shader))
            node->m_customEffect = effect->GetEffect();

    node->m_blendMode = m_blendMode;
    node->m_textureAnimation = m_textureAnimation;
    node->m_framesX = m_framesX;
    node->m_framesY = m_framesY;
    node->m_aspectMode = m_aspectMode;
    node->m_applyAspectBeforeRotation = m_applyAspectBeforeRotation;
    node->m_uvRemapFiltering = m_uvRemapFiltering;
    node->m_noImageBehaviour = m_noImageBehaviour;
    node->m_textureFilterMode = m_textureFilterMode;
    node->m_wrapModeU = m_wrapModeU;
    node->m_wrapModeV = m_wrapModeV;
    node->m_backgroundMode = m_backgroundMode;
    node->m_cropInPixels = m_cropInPixels;

    if (Image2DFramework::IsPlaybackClass(m_image)) {
        if (const auto* source = dynamic_cast<const FXBase::PlaybackSource*>(m_image))
            node->SetPlaybackObject(source->GetPlaybackObject());
    } else {
        node->m_imageTexture = Image2DFramework::StillOrScreenTexture(m_image);
    }
    node->m_defaultAlphaTexture = Image2DFramework::StillOrScreenTexture(m_alphaImage);
    node->m_defaultUVRemapTexture = Image2DFramework::StillOrScreenTexture(m_uvRemapImage);
}

void FwdImage2DNode::Update(const FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    UpdateEdgeProperties();
}

void FwdImage2DNode::OnPropertyChanged(FXBase::Property* property)
{
    FwdBaseModifier::OnPropertyChanged(property);
    if (!IsInitialised() || !property || !property->GetParentGroup())
        return;
    const std::string& name = property->GetName();
    if (FindProperty(Image2DFramework::kTransform, name) != property)
        return;
    if (name == "Position X" || name == "Position Y" || name == "Scale X" || name == "Scale Y") {
        m_engineNode.UpdateWorldMatrices();
        UpdateEdgeProperties();
    }
}

void FwdImage2DNode::UpdateEdgeProperties()
{
    const Core::Matrix4& world = m_engineNode.GetFinalWorldMatrix();
    float edges[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        Image2DFramework::TransformCorner(world, Image2DFramework::kCorners[i][0], Image2DFramework::kCorners[i][1], x, y);
        edges[0] = i == 0 ? x : std::min(edges[0], x);
        edges[1] = i == 0 ? x : std::max(edges[1], x);
        edges[2] = i == 0 ? y : std::max(edges[2], y);
        edges[3] = i == 0 ? y : std::min(edges[3], y);
    }
    float width = 0.0f;
    float height = 0.0f;
    if (m_transformInPixels && Image2DFramework::RenderSize(width, height)) {
        edges[0] = Image2DFramework::PositionToPixels(edges[0], width);
        edges[1] = Image2DFramework::PositionToPixels(edges[1], width);
        edges[2] = Image2DFramework::PositionToPixels(edges[2], height);
        edges[3] = Image2DFramework::PositionToPixels(edges[3], height);
    }
    static constexpr const char* kEdges[4] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        FXBase::Property* edge = FindProperty(Image2DFramework::kTransform, kEdges[i]);
        if (!edge)
            continue;
        char text[64];
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(edges[i]));
        edge->SetValueString(text);
        edge->Evaluate(0.0f, true);
    }
}

// ---------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------

bool FwdImage2DNode::GetLinkedProperties(FXBase::Property* property, std::vector<FXBase::Property*>& list)
{
    if (!IsInitialised() || !property)
        return false;
    const std::string& name = property->GetName();
    const char* const* names = nullptr;
    const char* group = nullptr;
    static constexpr const char* kTransformLinks[4] = {"Position X", "Position Y", "Scale X", "Scale Y"};
    static constexpr const char* kCropLinks[4] = {"Crop Left", "Crop Right", "Crop Top", "Crop Bottom"};
    if (name == "Transform In Pixels" || name == "Left" || name == "Right" || name == "Top" || name == "Bottom") {
        names = kTransformLinks;
        group = Image2DFramework::kTransform;
    } else if (name == "Crop In Pixels") {
        property->Evaluate(0.0f, true);
        names = kCropLinks;
        group = Image2DFramework::kCrop;
    } else {
        return false;
    }
    bool appended = false;
    for (int i = 0; i < 4; ++i)
        if (FXBase::Property* linked = FindProperty(group, names[i])) {
            list.push_back(linked);
            appended = true;
        }
    return appended;
}

bool FwdImage2DNode::GetLinkedProperties(std::vector<FXBase::Property*>& list)
{
    const std::vector<FXBase::Property*> asked = list;
    bool appended = false;
    for (FXBase::Property* property : asked)
        appended = GetLinkedProperties(property, list) || appended;
    return appended;
}

bool FwdImage2DNode::OnPropertyEdited(FXBase::Property* property)
{
    if (!IsInitialised() || !property)
        return false;
    const std::string& name = property->GetName();
    if (name == "Transform In Pixels" && property == FindProperty(Image2DFramework::kTransform, name)) {
        property->Evaluate(0.0f, true);
        ConvertTransformUnits(m_transformInPixels != 0);
        return true;
    }
    if (name == "Crop In Pixels" && property == FindProperty(Image2DFramework::kCrop, name)) {
        property->Evaluate(0.0f, true);
        ConvertCropUnits(m_cropInPixels != 0);
        return true;
    }
    if ((name == "Left" || name == "Right" || name == "Top" || name == "Bottom") &&
        property == FindProperty(Image2DFramework::kTransform, name)) {
        property->Evaluate(0.0f, true);
        MoveEdge(property);
        return true;
    }
    return false;
}

void FwdImage2DNode::ConvertTransformUnits(bool toPixels)
{
    FXBase::PropertyNumber* props[4] = {Number(Image2DFramework::kTransform, "Position X"), Number(Image2DFramework::kTransform, "Position Y"),
                                        Number(Image2DFramework::kTransform, "Scale X"), Number(Image2DFramework::kTransform, "Scale Y")};
    for (FXBase::PropertyNumber* p : props)
        if (!p || p->GetKeyframe())
            return;
    float width = 0.0f;
    float height = 0.0f;
    if (!Image2DFramework::RenderSize(width, height))
        return;
    const auto position = [&](float v, float size) {
        return toPixels ? Image2DFramework::PositionToPixels(v, size) : Image2DFramework::PixelsToPosition(v, size);
    };
    const auto scale = [&](float v, float size) { return toPixels ? Image2DFramework::ScaleToPixels(v, size) : Image2DFramework::PixelsToScale(v, size); };
    const auto convert = [](FXBase::PropertyNumber* p, const auto& f) {
        if (!p)
            return;
        p->SetChannelValue(0, f(p->GetValue(0)));
        p->SetRangeMin(f(p->GetRangeMin()));
        p->SetRangeMax(f(p->GetRangeMax()));
        p->Evaluate(0.0f, true);
    };
    convert(props[0], [&](float v) { return position(v, width); });
    convert(props[1], [&](float v) { return position(v, height); });
    convert(props[2], [&](float v) { return scale(v, width); });
    convert(props[3], [&](float v) { return scale(v, height); });
    // The edges' ranges follow the positions; their values are written anew below.
    const auto rangeOnly = [](FXBase::PropertyNumber* p, const auto& f) {
        if (!p)
            return;
        p->SetRangeMin(f(p->GetRangeMin()));
        p->SetRangeMax(f(p->GetRangeMax()));
    };
    rangeOnly(Number(Image2DFramework::kTransform, "Left"), [&](float v) { return position(v, width); });
    rangeOnly(Number(Image2DFramework::kTransform, "Right"), [&](float v) { return position(v, width); });
    rangeOnly(Number(Image2DFramework::kTransform, "Top"), [&](float v) { return position(v, height); });
    rangeOnly(Number(Image2DFramework::kTransform, "Bottom"), [&](float v) { return position(v, height); });
    SyncEngineNode(nullptr);
    m_engineNode.UpdateWorldMatrices();
    UpdateEdgeProperties();
}

void FwdImage2DNode::ConvertCropUnits(bool toPixels)
{
    FXBase::PropertyNumber* props[4] = {Number(Image2DFramework::kCrop, "Crop Left"), Number(Image2DFramework::kCrop, "Crop Right"),
                                        Number(Image2DFramework::kCrop, "Crop Top"), Number(Image2DFramework::kCrop, "Crop Bottom")};
    for (FXBase::PropertyNumber* p : props)
        if (!p || p->GetKeyframe())
            return;
    const auto* texture = dynamic_cast<const D3D11::Texture*>(m_engineNode.GetImageTexture());
    if (!texture || texture->GetDesc().Width == 0 || texture->GetDesc().Height == 0)
        return;
    const float width = static_cast<float>(texture->GetDesc().Width);
    const float height = static_cast<float>(texture->GetDesc().Height);
    for (int i = 0; i < 4; ++i) {
        const float size = i < 2 ? width : height;
        const auto f = [&](float v) { return toPixels ? v * size : v / size; };
        props[i]->SetChannelValue(0, f(props[i]->GetValue(0)));
        props[i]->SetRangeMin(f(props[i]->GetRangeMin()));
        props[i]->SetRangeMax(f(props[i]->GetRangeMax()));
        props[i]->Evaluate(0.0f, true);
    }
    SyncEngineNode(nullptr);
}

void FwdImage2DNode::MoveEdge(FXBase::Property* property)
{
    float width = 0.0f;
    float height = 0.0f;
    if (!Image2DFramework::RenderSize(width, height))
        return;
    const std::string& name = property->GetName();
    const bool horizontal = name == "Left" || name == "Right";
    // Left: the smallest x; Right: the largest x; Top: the largest y; Bottom: the smallest y.
    const bool largest = name == "Right" || name == "Top";
    const Core::Matrix4& world = m_engineNode.GetFinalWorldMatrix();
    int32_t corner = 0;
    float cornerPoint[2] = {0.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) {
        float p[2] = {0.0f, 0.0f};
        Image2DFramework::TransformCorner(world, Image2DFramework::kCorners[i][0], Image2DFramework::kCorners[i][1], p[0], p[1]);
        const float v = horizontal ? p[0] : p[1];
        const float best = horizontal ? cornerPoint[0] : cornerPoint[1];
        if (i == 0 || (largest ? v > best : v < best)) {
            corner = i;
            cornerPoint[0] = p[0];
            cornerPoint[1] = p[1];
        }
    }
    const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(property);
    if (!number)
        return;
    float value = number->GetValue(0);
    if (m_transformInPixels)
        value = Image2DFramework::PixelsToPosition(value, horizontal ? width : height);
    cornerPoint[horizontal ? 0 : 1] = value;
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    DragCorner(cornerPoint[0], cornerPoint[1], corner, document ? document->GetCurrentFrame() : 0);
}

void FwdImage2DNode::DragCorner(float x, float y, int32_t corner, int32_t frame, const FXBase::MouseEvent* event)
{
    if (corner < 0 || corner > 3)
        return;
    FXBase::Document* document = FXBase::Document::GetCurrent();
    if (!m_changeRecorded && document) {
        document->RecordEffectChange(this);
        m_changeRecorded = true;
    }
    const Fwd::Image2DNode& engine = m_engineNode;
    const int32_t opposite = 3 - corner;
    float ox = 0.0f;
    float oy = 0.0f;
    Image2DFramework::TransformCorner(engine.GetFinalWorldMatrix(), Image2DFramework::kCorners[opposite][0], Image2DFramework::kCorners[opposite][1], ox, oy);

    // The new centre lies halfway between the target and the opposite corner; the half
    // diagonal, taken back through the matrices after the node's (the screen squeeze with
    // the aspect-before-rotation flag), splits along the image's axes into the scales
    // times the aspect fit's shaping scale.
    float position[2] = {(x + ox) * 0.5f, (y + oy) * 0.5f};
    float u[2] = {(x - ox) * 0.5f, (y - oy) * 0.5f};
    const bool before = engine.m_applyAspectBeforeRotation != 0;
    const Core::Matrix4& shape = before ? engine.GetAspectB() : engine.GetAspectA();
    if (before) {
        const Core::Matrix4& squeeze = engine.GetAspectA();
        if (squeeze.m[0][0] != 0.0f)
            u[0] /= squeeze.m[0][0];
        if (squeeze.m[1][1] != 0.0f)
            u[1] /= squeeze.m[1][1];
    }
    const Core::Matrix4& r = engine.GetRotationPart();
    float axes[2][2] = {{r.m[0][0], r.m[0][1]}, {r.m[1][0], r.m[1][1]}};
    const float defaults[2][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    for (int a = 0; a < 2; ++a) {
        const float length = std::hypot(axes[a][0], axes[a][1]);
        for (int c = 0; c < 2; ++c)
            axes[a][c] = length > 0.0f ? axes[a][c] / length : defaults[a][c];
    }
    float scale[2] = {m_scale[0], m_scale[1]};
    for (int a = 0; a < 2; ++a) {
        const float fit = shape.m[a][a] * Image2DFramework::kCorners[corner][a];
        if (fit != 0.0f)
            scale[a] = (u[0] * axes[a][0] + u[1] * axes[a][1]) / fit;
    }

    float width = 0.0f;
    float height = 0.0f;
    if (m_transformInPixels && Image2DFramework::RenderSize(width, height)) {
        position[0] = Image2DFramework::PositionToPixels(position[0], width);
        position[1] = Image2DFramework::PositionToPixels(position[1], height);
        scale[0] = Image2DFramework::ScaleToPixels(scale[0], width);
        scale[1] = Image2DFramework::ScaleToPixels(scale[1], height);
    }
    const bool createTrack = event ? event->m_createTrack : false;
    const int32_t interp = event ? event->m_interp : 0;
    const bool createKey = event ? event->m_createKey : false;
    const std::pair<const char*, float> values[4] = {
        {"Position X", position[0]}, {"Position Y", position[1]}, {"Scale X", scale[0]}, {"Scale Y", scale[1]}};
    for (const auto& [name, value] : values)
        if (FXBase::PropertyNumber* p = Number(Image2DFramework::kTransform, name)) {
            float v[FXBase::PropertyNumber::kMaxChannels] = {};
            v[0] = value;
            p->SetValuesAtTime(frame, v, createTrack, interp, createKey);
        }
}

void FwdImage2DNode::OnEvent(FXBase::Event* event)
{
    if (event && event->GetType() == FXBase::kEventMouse) {
        auto* mouse = static_cast<FXBase::MouseEvent*>(event);
        FXBase::Document* document = FXBase::Document::GetCurrent();
        const bool selected = document && !document->GetSelection().empty() &&
                              document->GetSelection().front().first == this;
        if (!mouse->m_used && selected && !(mouse->m_flags & FXBase::MouseEvent::kFlagNoEdit)) {
            const bool down = mouse->m_buttons[0];
            if (down) {
                if (m_dragging) {
                    if (m_pickedCorner >= 0)
                        DragCorner(mouse->m_x, mouse->m_y, m_pickedCorner, static_cast<int32_t>(mouse->GetTime()),
                                   mouse);
                } else {
                    m_changeRecorded = false;
                    m_pickedCorner = m_engineNode.HitTestCorner(mouse->m_x, mouse->m_y);
                }
            }
            m_dragging = down;
            m_lastPointer[0] = mouse->m_x;
            m_lastPointer[1] = mouse->m_y;
            m_engineNode.m_selectedCorner = m_pickedCorner;
        }
    }
    FwdBaseModifier::OnEvent(event);
}

// ---------------------------------------------------------------------------------------
// Property information and preview
// ---------------------------------------------------------------------------------------

bool FwdImage2DNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    const auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (name == n)
                return true;
        return false;
    };
    const auto optionList = [&] {
        return is({"Blend Mode", "Aspect-Based Scaling Mode", "No Image Behaviour", "Texture Filter Mode",
                   "Texture Wrap Mode U", "Texture Wrap Mode V", "Set As Background"});
    };
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Blend Mode") {
            AddOptions(request.m_options, {{0, "Solid"}, {1, "Blend"}, {2, "Additive"}, {3, "Subtractive"},
                                           {4, "Multiply"}, {5, "Max"}, {6, "Min"}, {7, "Screen"}, {8, "Light"},
                                           {9, "Pre-Mul Blend"}});
            return true;
        }
        if (name == "Aspect-Based Scaling Mode") {
            AddOptions(request.m_options, {{0, "Disabled"}, {1, "Scale X"}, {2, "Scale Y"}, {3, "Larger"},
                                           {4, "Smaller"}, {5, "Auto"}});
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
        if (is({"Texture Wrap Mode U", "Texture Wrap Mode V"})) {
            AddOptions(request.m_options, {{0, "Repeat"}, {1, "Clamp"}, {2, "Border With Black"}, {3, "Mirror"}});
            return true;
        }
        if (name == "Set As Background") {
            AddOptions(request.m_options, {{0, "Render In Foreground"},
                                           {1, "Render In Background"},
                                           {2, "Render In Layer Background (Pre-composite)"}});
            return true;
        }
        break;
    case FXBase::kInfoAnimatable:
    case FXBase::kInfoExposable:
        if (is({"Left", "Right", "Top", "Bottom", "Crop In Pixels", "Transform In Pixels"})) {
            request.m_animatable = false;
            request.m_exposable = false;
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (name == "Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        if (is({"Is Texture Animation Page", "Apply Aspect Before Rotation", "UV Remap Filtering", "Crop In Pixels",
                "Transform In Pixels"})) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (optionList()) {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(kShaderResourceClassId);
            return true;
        }
        if (name == "Image") {
            for (const char* classId : {kImageResourceClassId, kPlaybackResourceClassIds[0],
                                        kPlaybackResourceClassIds[1], kPlaybackResourceClassIds[2],
                                        kVideoResourceClassId, kScreenResourceClassId})
                request.m_resourceClassIds.PushBack(classId);
            return true;
        }
        if (is({"Alpha Image", "UV Remap Image"})) {
            request.m_resourceClassIds.PushBack(kImageResourceClassId);
            request.m_resourceClassIds.PushBack(kScreenResourceClassId);
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdImage2DNode::DrawPreview(const FXBase::GraphRect& rect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device)
        return;
    const Gpu::Viewport& viewport = device->GetViewport();
    const float targetWidth = viewport.Width;
    const float targetHeight = viewport.Height;
    const int32_t rectWidth = rect.m_right - rect.m_left;
    const int32_t rectHeight = rect.m_bottom - rect.m_top;
    if (!(targetWidth > 0.0f) || !(targetHeight > 0.0f) || rectWidth <= 0 || rectHeight <= 0)
        return;
    if (!m_previewQuad) {
        m_previewQuad = new D3D11::DrawTexturedQuad();
        m_previewQuad->Create();
    }
    // Pixel rectangles (top-left origin) to the quad drawer's 0..1 rectangles, y upward.
    const auto destination = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return Core::Vector4(static_cast<float>(left) / targetWidth, 1.0f - static_cast<float>(bottom) / targetHeight,
                             static_cast<float>(right) / targetWidth, 1.0f - static_cast<float>(top) / targetHeight);
    };
    m_previewQuad->RenderRectUntextured(destination(rect.m_left, rect.m_top, rect.m_right, rect.m_bottom),
                                        Core::Colour(0.1f, 0.1f, 0.1f, 1.0f));
    auto* texture = dynamic_cast<D3D11::Texture*>(m_engineNode.GetImageTexture());
    if (!texture || texture->GetDesc().Width == 0 || texture->GetDesc().Height == 0)
        return;
    const double textureAspect =
        static_cast<double>(texture->GetDesc().Width) / static_cast<double>(texture->GetDesc().Height);
    const double rectAspect = static_cast<double>(rectWidth) / static_cast<double>(rectHeight);
    int32_t left = rect.m_left;
    int32_t top = rect.m_top;
    int32_t right = rect.m_right;
    int32_t bottom = rect.m_bottom;
    if (textureAspect > rectAspect) {
        const auto inset = static_cast<int32_t>((rectHeight - rectWidth / textureAspect) * 0.5);
        top += inset;
        bottom -= inset;
    } else {
        const auto inset = static_cast<int32_t>((rectWidth - rectHeight * textureAspect) * 0.5);
        left += inset;
        right -= inset;
    }
    m_previewQuad->RenderRect(texture, Core::Vector4(0.0f, 0.0f, 1.0f, 1.0f), destination(left, top, right, bottom));
}

} // namespace Orvane::FwdFX

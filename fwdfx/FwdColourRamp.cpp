#include "fwdfx/FwdColourRamp.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/Envelope.h"
#include "FXBase/Application/GraphRect.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/Image.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"
#include "platform/window/OpenFileDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Orvane::FwdFX {

namespace ColourRampFrameworkDetail {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kColours = "Colours";
constexpr const char* kPreviewNames[3] = {"Preview In Viewport", "Preview RGB In Viewport",
                                          "Preview Alpha In Viewport"};
constexpr const char* kImageResourceClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";

std::string SlotName(int32_t slot)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Colour %d", slot);
    return name;
}

bool IsPreviewName(const std::string& name)
{
    return name == kPreviewNames[0] || name == kPreviewNames[1] || name == kPreviewNames[2];
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// Pixel rectangles (top-left origin) to the quad drawer's 0..1 rectangles, y upward.
Core::Vector4 QuadRect(const Gpu::Viewport& viewport, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return Core::Vector4(static_cast<float>(left) / viewport.Width,
                         1.0f - static_cast<float>(bottom) / viewport.Height,
                         static_cast<float>(right) / viewport.Width, 1.0f - static_cast<float>(top) / viewport.Height);
}

// The quad drawer of a preview, made on first use; null without a device or a viewport.
D3D11::DrawTexturedQuad* PreviewQuad(D3D11::DrawTexturedQuad*& quad, const FXBase::GraphRect& rect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device)
        return nullptr;
    const Gpu::Viewport& viewport = device->GetViewport();
    if (!(viewport.Width > 0.0f) || !(viewport.Height > 0.0f) || rect.m_right <= rect.m_left ||
        rect.m_bottom <= rect.m_top)
        return nullptr;
    if (!quad) {
        quad = new D3D11::DrawTexturedQuad();
        quad->Create();
    }
    return quad;
}

} // namespace ColourRampFrameworkDetail


// ---------------------------------------------------------------------------------------
// Colour ramp
// ---------------------------------------------------------------------------------------

FwdColourRamp::FwdColourRamp()
{
    for (auto& slot : m_slots)
        for (float& channel : slot)
            channel = 1.0f;
    SetColour(kClassColour);
    SetName("Colour Ramp");
    AddPropertyInt(ColourRampFrameworkDetail::kAttributes, ColourRampFrameworkDetail::kPreviewNames[0], "0", &m_preview);
    AddPropertyInt(ColourRampFrameworkDetail::kAttributes, ColourRampFrameworkDetail::kPreviewNames[1], "0", &m_previewRGB);
    AddPropertyInt(ColourRampFrameworkDetail::kAttributes, ColourRampFrameworkDetail::kPreviewNames[2], "0", &m_previewAlpha);
    AddPropertyInt(ColourRampFrameworkDetail::kAttributes, "Num Control Points", "2", &m_numControlPoints);
    AddPropertyInt(ColourRampFrameworkDetail::kAttributes, "Selection Mode", "0", &m_selectionMode);
    AddPropertyFloat(ColourRampFrameworkDetail::kAttributes, "Single Colour Index", "0", &m_singleColourIndex);
    AddPropertyInt(ColourRampFrameworkDetail::kAttributes, "Gradient Texture Mode", "0", &m_gradientTextureMode);
    AddPropertyInt(ColourRampFrameworkDetail::kColours, "Invert Order", "0", &m_invertOrder);
    AddPropertyFloat(ColourRampFrameworkDetail::kColours, ColourRampFrameworkDetail::SlotName(0), "1,1,1,1", m_slots[0]);
    AddPropertyFloat(ColourRampFrameworkDetail::kColours, ColourRampFrameworkDetail::SlotName(1), "1,1,1,1", m_slots[1]);
}

FwdColourRamp::~FwdColourRamp()
{
    if (m_previewQuad)
        m_previewQuad->Release();
}

bool FwdColourRamp::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name.rfind("Colour", 0) == 0) {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        if (name == "Selection Mode" || name == "Gradient Texture Mode") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (ColourRampFrameworkDetail::IsPreviewName(name) || name == "Invert Order") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        break;
    case FXBase::kInfoAnimatable:
        if (name == "Num Control Points") {
            request.m_animatable = false;
            return true;
        }
        break;
    case FXBase::kInfoRange:
        if (name == "Num Control Points") {
            request.m_rangeMin = 1.0f;
            request.m_rangeMax = static_cast<float>(kMaxSlots);
            return true;
        }
        break;
    case FXBase::kInfoOptions:
        if (name == "Selection Mode") {
            // There is no mode 2: the single selection is 3.
            request.m_options.Add(FXBase::PropertyOption(0, "Individual Colours"));
            request.m_options.Add(FXBase::PropertyOption(1, "Gradient"));
            request.m_options.Add(FXBase::PropertyOption(3, "Single Colour Selection"));
            return true;
        }
        if (name == "Gradient Texture Mode") {
            request.m_options.Add(FXBase::PropertyOption(0, "Smooth Gradient"));
            request.m_options.Add(FXBase::PropertyOption(1, "Individual Colours"));
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdColourRamp::ClearPreviews(FXBase::Node* node, const FXBase::Property* keep)
{
    for (const char* previewName : ColourRampFrameworkDetail::kPreviewNames) {
        FXBase::Property* preview = node->FindProperty(ColourRampFrameworkDetail::kAttributes, previewName);
        if (!preview || preview == keep)
            continue;
        preview->SetValueString("0");
        preview->Evaluate(0.0f, true);
    }
}

void FwdColourRamp::ResizeColourList()
{
    const int32_t count = std::clamp(m_numControlPoints, 1, kMaxSlots);
    FXBase::PropertyGroup* group = FindGroup(ColourRampFrameworkDetail::kColours);
    for (int32_t slot = 0; slot < kMaxSlots; ++slot) {
        const std::string name = ColourRampFrameworkDetail::SlotName(slot);
        FXBase::Property* property = group ? group->FindProperty(name) : nullptr;
        if (slot < count && !property) {
            char value[128];
            std::snprintf(value, sizeof(value), "%f,%f,%f,%f", m_slots[slot][0], m_slots[slot][1], m_slots[slot][2],
                          m_slots[slot][3]);
            AddPropertyFloat(ColourRampFrameworkDetail::kColours, name, value, m_slots[slot]);
            group = FindGroup(ColourRampFrameworkDetail::kColours);
        } else if (slot >= count && property && group) {
            group->RemoveProperty(property);
        }
    }
    m_engineNode.m_rebuild = true;
    m_engineNode.m_numKeys = count;
}

void FwdColourRamp::OnPropertyChanged(FXBase::Property* property)
{
    if (property) {
        const std::string& name = property->GetName();
        if (ColourRampFrameworkDetail::IsPreviewName(name) && property->GetValueString() == "1") {
            ClearPreviews(this, property);
            if (FXBase::Layer* layer = GetLayer()) {
                std::vector<FXBase::Node*> nodes;
                layer->CollectAllNodes(nodes);
                for (FXBase::Node* node : nodes) {
                    if (!node || node == this)
                        continue;
                    Scenegraph::BaseNode* engine = node->GetEngineNode();
                    if (!engine || !(engine->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId) ||
                                     engine->IsKindOf(Fwd::BaseGeneratorNode::kTypeId) ||
                                     engine->IsKindOf(Fwd::ColourRampNode::kTypeId)))
                        continue;
                    ClearPreviews(node, nullptr);
                    node->SyncEngineNode(engine);
                }
            }
        }
        if (name == "Num Control Points") {
            // The list follows the new count, so the member must hold it first.
            property->Evaluate(0.0f, true);
            ResizeColourList();
        }
    }
    FwdBaseModifier::OnPropertyChanged(property);
}

void FwdColourRamp::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    if (target && target->IsKindOf(Fwd::ColourRampNode::kTypeId)) {
        auto* ramp = static_cast<Fwd::ColourRampNode*>(target);
        ramp->m_previewMode = m_previewRGB ? 2 : (m_previewAlpha ? 3 : (m_preview ? 1 : 0));
    }
    m_engineNode.m_selectionMode = m_selectionMode;
    m_engineNode.m_invert = m_invertOrder != 0 ? 1 : 0;
    m_engineNode.m_gradientTextureMode = m_gradientTextureMode;
    for (int32_t slot = 0; slot < kMaxSlots; ++slot) {
        std::copy(m_slots[slot], m_slots[slot] + 4, m_engineNode.m_keys[slot]);
        m_engineNode.m_rebuild = true;
        const std::string name = ColourRampFrameworkDetail::SlotName(slot);
        for (uint32_t channel = 0; channel < 4; ++channel)
            BindEnvelopeStr(ColourRampFrameworkDetail::kColours, name, channel, &m_engineNode.GetKeyEnvelope(slot, static_cast<int32_t>(channel)));
    }
    BindEnvelope(ColourRampFrameworkDetail::kAttributes, "Single Colour Index", 0, &m_engineNode.GetSingleColourIndexEnvelope());
}

void FwdColourRamp::GetActions(std::vector<FXBase::NodeAction>& list)
{
    FXBase::NodeAction palette;
    palette.m_label = "Export Palette As Image";
    list.push_back(palette);
    FXBase::NodeAction gradient;
    gradient.m_label = "Export Gradient As Image";
    list.push_back(gradient);
}

void FwdColourRamp::ExecuteAction(const std::string& name)
{
    if (name == "Export Palette As Image")
        ExportPalette();
    else if (name == "Export Gradient As Image")
        ExportGradient();
}

bool FwdColourRamp::AskExportPath(std::string& path)
{
    static const char kFilter[] = "Image Files (*.png)\0*.png\0All Files (*.*)\0*.*\0";
    char buffer[2048] = {};
    Platform::OpenFileName request;
    request.m_structSize = sizeof(request);
    request.m_filter = kFilter;
    request.m_file = buffer;
    request.m_maxFile = sizeof(buffer);
    request.m_title = "Export Image";
    request.m_flags = Platform::OFN_EXPLORER | Platform::OFN_OVERWRITEPROMPT;
    request.m_defExt = ".png";
    if (!Platform::GetSaveFileNameA(&request))
        return false;
    path = buffer;
    return !path.empty();
}

void FwdColourRamp::WriteTexturePng(D3D11::Texture* texture, const std::string& path)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !texture || !texture->GetTexture2D())
        return;
    TexImg::ScratchImage captured;
    if (TexImg::CaptureTexture(device->GetDevice(), device->GetDeviceContext(), texture->GetTexture2D(), captured) !=
            TexImg::Result::Ok ||
        !captured.GetImages())
        return;
    // A failed write leaves nothing to report.
    TexImg::SaveToPNGFile(*captured.GetImages(), path.c_str());
}

std::vector<uint8_t> FwdColourRamp::BuildPalettePixels() const
{
    const int32_t count = m_engineNode.GetKeyCount();
    const size_t width = 16u * static_cast<size_t>(count);
    std::vector<uint8_t> pixels(width * 16u * 4u);
    for (size_t row = 0; row < 16; ++row) {
        for (int32_t key = 0; key < count; ++key) {
            const float* colour = m_engineNode.m_keys[key];
            for (size_t column = 0; column < 16; ++column) {
                uint8_t* texel = pixels.data() + (row * width + static_cast<size_t>(key) * 16u + column) * 4u;
                texel[0] = ColourRampFrameworkDetail::ToByte(colour[0]);
                texel[1] = ColourRampFrameworkDetail::ToByte(colour[1]);
                texel[2] = ColourRampFrameworkDetail::ToByte(colour[2]);
                texel[3] = 255;
            }
        }
    }
    return pixels;
}

void FwdColourRamp::ExportPalette()
{
    std::string path;
    if (!AskExportPath(path))
        return;
    const std::vector<uint8_t> pixels = BuildPalettePixels();
    const auto width = static_cast<uint32_t>(16 * m_engineNode.GetKeyCount());
    auto* texture = new D3D11::Texture();
    if (texture->Create(width, 16, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, pixels.data(), width * 4, 0, false, 0))
        WriteTexturePng(texture, path);
    texture->Release();
}

void FwdColourRamp::ExportGradient()
{
    m_engineNode.UpdateRampTextures();
    std::string path;
    if (!AskExportPath(path))
        return;
    WriteTexturePng(m_engineNode.GetRampTexture(), path);
}

void FwdColourRamp::DrawPreview(const FXBase::GraphRect& rect)
{
    D3D11::Texture* texture = m_engineNode.GetRampTexture();
    if (!texture || texture->GetDesc().Width == 0 || texture->GetDesc().Height == 0)
        return;
    D3D11::DrawTexturedQuad* quad = ColourRampFrameworkDetail::PreviewQuad(m_previewQuad, rect);
    if (!quad)
        return;
    const Gpu::Viewport& viewport = D3D11::RenderDevice::GetD3D11Instance()->GetViewport();
    quad->RenderRectUntextured(ColourRampFrameworkDetail::QuadRect(viewport, rect.m_left, rect.m_top, rect.m_right, rect.m_bottom),
                               Core::Colour(0.1f, 0.1f, 0.1f, 1.0f));
    const int32_t rectWidth = rect.m_right - rect.m_left;
    const int32_t rectHeight = rect.m_bottom - rect.m_top;
    const auto textureWidth = static_cast<int32_t>(texture->GetDesc().Width);
    const auto textureHeight = static_cast<int32_t>(texture->GetDesc().Height);
    int32_t left = rect.m_left;
    int32_t top = rect.m_top;
    int32_t right = rect.m_right;
    int32_t bottom = rect.m_bottom;
    // The largest rectangle of the texture's aspect that fits, centred on the long side.
    if (static_cast<int64_t>(textureWidth) * rectHeight > static_cast<int64_t>(rectWidth) * textureHeight) {
        const int32_t height = rectWidth * textureHeight / textureWidth;
        top += (rectHeight - height) / 2;
        bottom = top + height;
    } else {
        const int32_t width = rectHeight * textureWidth / textureHeight;
        left += (rectWidth - width) / 2;
        right = left + width;
    }
    quad->RenderRect(texture, Core::Vector4(0.0f, 0.0f, 1.0f, 1.0f), ColourRampFrameworkDetail::QuadRect(viewport, left, top, right, bottom));
}

// ---------------------------------------------------------------------------------------
// Colour image ramp
// ---------------------------------------------------------------------------------------

FwdColourTextureRamp::FwdColourTextureRamp()
{
    SetColour(kClassColour);
    SetName("Colour Image Ramp");
    AddPropertyResource(ColourRampFrameworkDetail::kAttributes, "Colour Image", "0", &m_image);
    AddPropertyFloat(ColourRampFrameworkDetail::kAttributes, "Colour Selection Position", "0", &m_selectionPosition);
}

FwdColourTextureRamp::~FwdColourTextureRamp() = default;

bool FwdColourTextureRamp::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoResourceTypes &&
        request.m_property->GetName() == "Colour Image") {
        request.m_resourceClassIds.PushBack(ColourRampFrameworkDetail::kImageResourceClassId);
        return true;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdColourTextureRamp::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    auto* image = dynamic_cast<FXBase::Image*>(m_image);
    m_engineNode.m_rampTexture = image ? dynamic_cast<D3D11::Texture*>(image->GetTexture()) : nullptr;
    BindEnvelope(ColourRampFrameworkDetail::kAttributes, "Colour Selection Position", 0, &m_engineNode.GetSelectionPositionEnvelope());
}

// ---------------------------------------------------------------------------------------
// Colour
// ---------------------------------------------------------------------------------------

FwdColourNode::FwdColourNode()
{
    SetColour(kClassColour);
    SetName("Colour");
    AddPropertyFloat(ColourRampFrameworkDetail::kAttributes, "Colour", "1,1,1,1", m_colour);
    AddPropertyFloat(ColourRampFrameworkDetail::kAttributes, "Brightness", "1.0", &m_brightness);
}

FwdColourNode::~FwdColourNode()
{
    if (m_previewQuad)
        m_previewQuad->Release();
}

bool FwdColourNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoWidget &&
        request.m_property->GetName() == "Colour") {
        request.m_widget = FXBase::kWidgetColourPicker;
        return true;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

void FwdColourNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Scenegraph::BaseNode* colourNode = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::BaseColourModifierNode::kTypeId))
        colourNode = target;
    static const char* const kChannels[4] = {"Colour R", "Colour G", "Colour B", "Colour A"};
    for (uint32_t channel = 0; channel < 4; ++channel)
        BindEnvelope(ColourRampFrameworkDetail::kAttributes, "Colour", channel, colourNode->FindEnvelope(kChannels[channel]));
    BindEnvelope(ColourRampFrameworkDetail::kAttributes, "Brightness", 0, m_engineNode.FindEnvelope("Brightness"));
}

void FwdColourNode::GetPreviewColour(float out[4])
{
    static const char* const kChannels[4] = {"Colour R", "Colour G", "Colour B", "Colour A"};
    Core::Envelope* channels[4];
    for (int i = 0; i < 4; ++i)
        channels[i] = m_engineNode.FindEnvelope(kChannels[i]);
    Core::Envelope* brightness = m_engineNode.FindEnvelope("Brightness");
    if (channels[0] && channels[1] && channels[2] && channels[3] && brightness) {
        const float scale = brightness->GetValue();
        for (int i = 0; i < 3; ++i)
            out[i] = channels[i]->GetValue() * scale;
        out[3] = channels[3]->GetValue();
        return;
    }
    // An engine node without the colour envelopes answers its output colour.
    Core::Colour colour;
    m_engineNode.GetColour(colour);
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

void FwdColourNode::DrawPreview(const FXBase::GraphRect& rect)
{
    D3D11::DrawTexturedQuad* quad = ColourRampFrameworkDetail::PreviewQuad(m_previewQuad, rect);
    if (!quad)
        return;
    float colour[4];
    GetPreviewColour(colour);
    const Gpu::Viewport& viewport = D3D11::RenderDevice::GetD3D11Instance()->GetViewport();
    quad->RenderRectUntextured(ColourRampFrameworkDetail::QuadRect(viewport, rect.m_left, rect.m_top, rect.m_right, rect.m_bottom),
                               Core::Colour(colour[0], colour[1], colour[2], colour[3]));
}

} // namespace Orvane::FwdFX

#include "fwdfx/FwdTextNode.h"

#include "Core/System/WideString.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/StringCoding.h"
#include "fwd/FontResource.h"
#include "fwdfx/FwdFontResource.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace Orvane::FwdFX {

namespace FwdTextNodeDetail {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kTextBox = "Text Box";

// The properties whose change means the text is laid out anew.
constexpr std::array<std::string_view, 12> kRebuildProperties = {
    "Font", "Text String", "Kerning", "Line Spacing", "Point Size", "Justification",
    "Kerning Mode", "Axis", "Size Scale", "Letter Spacing Scale", "Letter Gap", "Word Spacing"};

constexpr std::array<std::string_view, 7> kToggleProperties = {
    "Static Geometry (Generate Only Once)", "Circular", "Fit To Box", "Render Z Only", "Render To Shadows Only",
    "Words To Clones", "Right To Left Text"};

constexpr std::array<std::string_view, 7> kDropDownProperties = {
    "Deformer Chunks Mode", "Write On Off Mode", "Write Off Function", "Justification", "Axis", "Kerning Mode",
    "Geometry Type"};

constexpr std::array<std::string_view, 6> kWriteOnOffProperties = {
    "Write Off Function", "Write On Time", "Write Off Time", "Write Off Time Offset",
    "Write On Space Duration", "Write On/Off Fade Time"};

template <size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::string_view candidate : names)
        if (candidate == name)
            return true;
    return false;
}

// The font of a font resource; none for any other resource or one that did not load.
const Core::FontResource* FontOf(FXBase::Resource* resource)
{
    const auto* font = dynamic_cast<const FwdFontResource*>(resource);
    return font ? font->GetFont() : nullptr;
}

} // namespace FwdTextNodeDetail

FwdTextNode::FwdTextNode()
{
    using FwdTextNodeDetail::kAttributes;
    using FwdTextNodeDetail::kTextBox;
    SetColour(0xFFAAFF);
    SetName("Text");
    AddPropertyResource(kAttributes, "Font", "0", &m_font);
    AddPropertyFloat(kAttributes, "Visible", "1", &m_visible);
    AddPropertyFloat(kAttributes, "Seen By Rays", "1", &m_seenByRays);
    AddPropertyFloat(kAttributes, "Per Object Composite Alpha", "1", &m_perObjectCompositeAlpha);
    AddPropertyInt(kAttributes, "Render Z Only", "0", &m_renderZOnly);
    AddPropertyInt(kAttributes, "Render To Shadows Only", "0", &m_renderToShadowsOnly);
    AddPropertyResource(kAttributes, "Shader", "0", &m_shader);
    AddPropertyString(kAttributes, "Text String", "", &m_textString);
    AddPropertyInt(kAttributes, "Geometry Type", "0", &m_geometryType);
    AddPropertyInt(kAttributes, "Words To Clones", "0", &m_wordsToClones);
    AddPropertyString(kAttributes, "Word Separator String", " ", &m_wordSeparatorString);
    AddPropertyFloat(kAttributes, "Kerning", "1", &m_kerning);
    AddPropertyFloat(kAttributes, "Letter Spacing Scale", "1", &m_letterSpacingScale);
    AddPropertyFloat(kAttributes, "Letter Gap", "0", &m_letterGap);
    AddPropertyFloat(kAttributes, "Word Spacing", "1", &m_wordSpacing);
    AddPropertyFloat(kAttributes, "Line Spacing", "1", &m_lineSpacing);
    AddPropertyInt(kAttributes, "Point Size", "64", &m_pointSize);
    AddPropertyInt(kAttributes, "Right To Left Text", "0", &m_rightToLeft);
    AddPropertyInt(kAttributes, "Write On Off Mode", "0", &m_writeOnOffMode);
    AddPropertyInt(kAttributes, "Write Off Function", "0", &m_writeOffFunction);
    AddPropertyFloat(kAttributes, "Write On Time", "0", &m_writeOnTime);
    AddPropertyFloat(kAttributes, "Write Off Time", "0", &m_writeOffTime);
    AddPropertyFloat(kAttributes, "Write Off Time Offset", "1", &m_writeOffTimeOffset);
    AddPropertyFloat(kAttributes, "Write On Space Duration", "1", &m_writeOnSpaceDuration);
    AddPropertyFloat(kAttributes, "Write On/Off Fade Time", "1", &m_writeOnOffFadeTime);
    AddPropertyInt(kAttributes, "Justification", "0", &m_justification);
    AddPropertyInt(kAttributes, "Kerning Mode", "0", &m_kerningMode);
    AddPropertyInt(kAttributes, "Axis", "2", &m_axis);
    AddPropertyFloat(kAttributes, "Size Scale", "0.01", &m_sizeScale);
    AddPropertyFloat(kAttributes, "Extrude Amount", "0.1", &m_extrudeAmount);
    AddPropertyInt(kAttributes, "Static Geometry (Generate Only Once)", "0", &m_staticGeometry);
    AddPropertyInt(kAttributes, "Circular", "0", &m_circular);
    AddPropertyFloat(kAttributes, "Circular Radius", "15", &m_circularRadius);
    AddPropertyInt(kAttributes, "Deformer Chunks Mode", "0", &m_deformerChunksMode);
    AddPropertyInt(kTextBox, "Fit To Box", "0", &m_fitToBox);
    AddPropertyFloat(kTextBox, "Box X0", "-5", &m_box[0]);
    AddPropertyFloat(kTextBox, "Box Y0", "-5", &m_box[1]);
    AddPropertyFloat(kTextBox, "Box X1", "5", &m_box[2]);
    AddPropertyFloat(kTextBox, "Box Y1", "5", &m_box[3]);
    AddPropertyResource(kAttributes, "Generator Shader", "0", &m_generatorShader);
}

FwdTextNode::~FwdTextNode() = default;

std::string FwdTextNode::GetInfoText()
{
    if (m_textString.empty())
        return " <empty>";
    if (static_cast<unsigned char>(m_textString[0]) == 0xFE)
        return ": <unicode>";
    // The first line only; a line ends at a carriage return or a line feed, whichever
    // comes first, so text with bare line feeds shows one line too.
    const std::string firstLine = m_textString.substr(0, m_textString.find_first_of("\r\n"));
    std::wstring wide;
    FXBase::DecodeStringToWide(wide, firstLine);
    return ": " + Core::g_wideStringConverter.ToBytes(wide);
}

void FwdTextNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::TextNode* text = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::TextNode::kTypeId))
        text = static_cast<Scenegraph::TextNode*>(target);

    // The drawing settings live on the renderer's text node only.
    if (auto* drawn = dynamic_cast<Fwd::TextNode*>(text)) {
        // The shader and effect resource types come with their importers; until then no
        // resource resolves to a shader and the node draws and generates with its own.
        drawn->m_uberShader = nullptr;
        drawn->m_generatorShader = nullptr;
        drawn->m_deformerChunksMode = m_deformerChunksMode;
        drawn->m_geometryType = m_geometryType;
        drawn->m_renderZOnly = m_renderZOnly;
        drawn->m_renderToShadowsOnly = m_renderToShadowsOnly;
        drawn->m_wordsToClones = m_wordsToClones;
    }
    text->m_writeOnOffMode = m_writeOnOffMode;
    text->m_writeOffFunction = m_writeOffFunction;
    text->m_justification = m_justification;
    text->m_axis = m_axis;
    text->m_sizeScale = m_sizeScale;
    text->m_kerningMode = m_kerningMode;
    text->m_staticGeometry = m_staticGeometry;
    text->m_circular = m_circular;
    text->m_circularRadius = m_circularRadius;
    text->m_rightToLeft = m_rightToLeft;
    FXBase::DecodeStringToWide(text->m_wordSeparator, m_wordSeparatorString);

    const std::pair<const char*, const char*> attributes[] = {
        {"Visible", "Visible"},
        {"Seen By Rays", "Seen By Rays"},
        {"Extrude Amount", "Extrude Amount"},
        {"Per Object Composite Alpha", "Per Object Composite Alpha"},
        {"Write On Time", "Write On Time"},
        {"Write Off Time", "Write Off Time"},
        {"Write Off Time Offset", "Write Off - On Offset"},
        {"Write On Space Duration", "Write On Space Duration"},
        {"Write On/Off Fade Time", "Write On/Off Fade Time"},
    };
    for (const auto& [property, envelope] : attributes)
        BindEnvelope(FwdTextNodeDetail::kAttributes, property, 0, text->FindEnvelope(envelope));
    for (const char* box : {"Box X0", "Box Y0", "Box X1", "Box Y1"})
        BindEnvelope(FwdTextNodeDetail::kTextBox, box, 0, text->FindEnvelope(box));

    m_engineNode.m_fitToBox = m_fitToBox;
    RebuildText();
}

void FwdTextNode::RebuildText()
{
    std::wstring text;
    FXBase::DecodeStringToWide(text, m_textString);
    m_engineNode.SetFontAndText(FwdTextNodeDetail::FontOf(m_font), m_pointSize, 0, 1.0f, 0, m_kerning,
                                m_letterSpacingScale, m_letterGap, m_wordSpacing, m_lineSpacing, text);
}

void FwdTextNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f);
    if (property && FwdTextNodeDetail::IsOneOf(FwdTextNodeDetail::kRebuildProperties, property->GetName()))
        RebuildText();
    FwdBaseNode::OnPropertyChanged(property);
}

bool FwdTextNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    using namespace FwdTextNodeDetail;
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Geometry Type") {
            AddOptions(request.m_options, {{0, "Polygons"}, {1, "Bitmaps"}});
            return true;
        }
        if (name == "Write On Off Mode") {
            AddOptions(request.m_options, {{0, "None"},
                                           {1, "Words"},
                                           {2, "Letters"},
                                           {3, "Words (Normalised)"},
                                           {4, "Letters (Normalised)"}});
            return true;
        }
        if (name == "Write Off Function") {
            AddOptions(request.m_options, {{0, "Envelope"}, {1, "Offset Write On"}});
            return true;
        }
        if (name == "Justification") {
            AddOptions(request.m_options, {{0, "Left"}, {1, "Right"}, {2, "Centre"}});
            return true;
        }
        if (name == "Kerning Mode") {
            AddOptions(request.m_options, {{0, "Kerning Table"}, {1, "Optical"}});
            return true;
        }
        if (name == "Axis") {
            AddOptions(request.m_options, {{0, "X"}, {1, "Y"}, {2, "Z"}});
            return true;
        }
        if (name == "Deformer Chunks Mode") {
            AddOptions(request.m_options, {{0, "Letters"}, {1, "Words"}});
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (IsOneOf(kToggleProperties, name)) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (IsOneOf(kDropDownProperties, name)) {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack("E7D95F1F-F293-4266-B369-EC3C5865317C");
            return true;
        }
        if (name == "Font") {
            request.m_resourceClassIds.PushBack(FwdFontResource::kTypeId);
            return true;
        }
        if (name == "Generator Shader") {
            request.m_resourceClassIds.PushBack("758CADC4-212C-43dc-BC58-25A46F00C252");
            return true;
        }
        break;
    case FXBase::kInfoStep:
        if (name == "Extrude Amount") {
            request.m_step = 1.0f;
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (name == "Box X0" || name == "Box Y0" || name == "Box X1" || name == "Box Y1") {
            request.m_enabled = m_fitToBox != 0;
            return true;
        }
        if (IsOneOf(kWriteOnOffProperties, name)) {
            request.m_enabled = m_writeOnOffMode != 0;
            return true;
        }
        if (name == "Circular Radius") {
            request.m_enabled = m_circular != 0;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX

#include "FXBase/Material/LinePropertyGroup.h"

#include "Core/System/Log.h"
#include "FXBase/Material/PropertySetSupport.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "resource/LineRenderSettings.h"

#include <cstring>

namespace Orvane::FXBase {

namespace {

PropertyNumber* Number(PropertyGroup& group, const char* name)
{
    return dynamic_cast<PropertyNumber*>(group.FindProperty(name));
}

} // namespace

LinePropertyGroup::~LinePropertyGroup()
{
    if (m_group)
        m_group->Release();
}

void LinePropertyGroup::AddProperties(Effect* owner, const std::string& name, PropertyGroup* parent)
{
    if (m_group)
        m_group->Release();
    m_name = name;
    m_group = new PropertyGroup(name);
    PropertyGroup& g = *m_group;
    PropertyNumber* visible = g.AddPropertyFloat("Lines Visible", "0", &m_visible);
    PropertyNumber* alpha = g.AddPropertyFloat("Lines Alpha", "1", &m_alpha);
    g.AddPropertyFloat("Colour", "1,1,1,1", m_colour);
    g.AddPropertyInt("Use Vertex Colours", "0", &m_useVertexColours);
    g.AddPropertyInt("Blend Mode", "1", &m_blendMode);
    g.AddPropertyInt("Thick Lines", "0", &m_thickLines);
    g.AddPropertyInt("Hide Back Face Lines", "0", &m_hideBackFaces);
    g.AddPropertyInt("Lock Width", "0", &m_lockWidth);
    g.AddPropertyFloat("Thick Line Width", "1", &m_thickLineWidth);
    g.AddPropertyInt("Show Silhouette Lines", "1", &m_showSilhouette);
    g.AddPropertyInt("Show Normal Difference Lines", "0", &m_showNormalDifference);
    g.AddPropertyInt("Show Unshared Lines", "1", &m_showUnshared);
    g.AddPropertyInt("Show Other Lines", "1", &m_showOther);
    g.AddPropertyFloat("Unshared Lines Weight", "1", &m_unsharedWeight);
    g.AddPropertyFloat("Silhouette Lines Weight", "1", &m_silhouetteWeight);
    g.AddPropertyFloat("Normal Difference Lines Weight", "1", &m_normalDifferenceWeight);
    g.AddPropertyFloat("Other Lines Weight", "1", &m_otherWeight);
    g.AddPropertyFloat("Line Normal Difference Angle", "45", &m_normalDifferenceAngle);
    g.AddPropertyFloat("Line Normal Fade Sharpness", "0.5", &m_normalFadeSharpness);
    g.AddPropertyFloat("Line Depth Bias", "0.01", &m_depthBias);
    g.AddPropertyFloat("Line Silhouette Fade Sharpness", "0.5", &m_silhouetteFadeSharpness);
    // Older documents stored these two under the shorter names.
    visible->AddAlias("Visible");
    alpha->AddAlias("Alpha");
    g.SetExpanded(false);
    AttachPropertySet(m_group, owner, parent);
}

void LinePropertyGroup::UpdateEnvelopes(Effect* owner, OrvaneResource::LineRenderSettings* settings)
{
    if (!CanBindPropertySet(m_group, owner, settings))
        return;
    PropertyGroup& g = *m_group;
    g.EvaluateProperties(0.0f);
    BindPropertyEnvelope(Number(g, "Lines Visible"), 0, &settings->m_linesVisible);
    BindPropertyEnvelope(Number(g, "Lines Alpha"), 0, &settings->m_linesAlpha);
    BindPropertyEnvelope(Number(g, "Colour"), 0, &settings->m_linesColour);
    const struct {
        const char* m_name;
        Core::Envelope* m_envelope;
    } bound[] = {
        {"Thick Line Width", &settings->m_thickLineWidth},
        {"Line Normal Difference Angle", &settings->m_normalDifferenceAngle},
        {"Line Normal Fade Sharpness", &settings->m_normalFadeSharpness},
        {"Line Depth Bias", &settings->m_depthBias},
        {"Line Silhouette Fade Sharpness", &settings->m_silhouetteFadeSharpness},
        {"Unshared Lines Weight", &settings->m_unsharedWeight},
        {"Silhouette Lines Weight", &settings->m_silhouetteWeight},
        {"Normal Difference Lines Weight", &settings->m_normalDifferenceWeight},
        {"Other Lines Weight", &settings->m_otherWeight},
    };
    for (const auto& b : bound)
        BindPropertyEnvelope(Number(g, b.m_name), 0, b.m_envelope);

    settings->m_thickLines = m_thickLines;
    std::memcpy(settings->m_colour, m_colour, sizeof m_colour);
    settings->m_blendMode = m_blendMode;
    int32_t flags = 0;
    if (m_showSilhouette)
        flags |= kSilhouette;
    if (m_showNormalDifference)
        flags |= kNormalDifference;
    if (m_showUnshared)
        flags |= kUnshared;
    if (m_showOther)
        flags |= kOther;
    if (m_hideBackFaces)
        flags |= kHideBackFaces;
    if (m_lockWidth)
        flags |= kLockWidth;
    settings->m_flags = flags;
    settings->m_useVertexColours = m_useVertexColours;
}

bool LinePropertyGroup::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (!request.m_property)
        return false;
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case kInfoOptions:
        if (name == "Line Mode") {
            const char* const labels[] = {"Show All", "Silhouette", "Normal Difference",
                                          "Silhouette and Normal Difference"};
            for (int32_t i = 0; i < 4; ++i)
                request.m_options.Add(PropertyOption(i, labels[i]));
            return true;
        }
        if (name == "Blend Mode") {
            const char* const labels[] = {"Solid", "Linear", "Additive", "Subtractive",
                                          "Multiply", "Max",   "Min",      "Screen"};
            for (int32_t i = 0; i < 8; ++i)
                request.m_options.Add(PropertyOption(i, labels[i]));
            return true;
        }
        return false;
    case kInfoWidget:
        if (name == "Colour") {
            request.m_widget = kWidgetColourPicker;
            return true;
        }
        if (name == "Line Mode" || name == "Blend Mode") {
            request.m_widget = kWidgetDropDown;
            return true;
        }
        for (const char* box : {"Thick Lines", "Use Vertex Colours", "Show Silhouette Lines",
                                "Show Normal Difference Lines", "Show Unshared Lines", "Show Other Lines",
                                "Hide Back Face Lines", "Lock Width"})
            if (name == box) {
                request.m_widget = kWidgetCheckBox;
                return true;
            }
        return false;
    case kInfoEnabled:
        if (name == "Line Normal Difference Angle") {
            request.m_enabled = m_showNormalDifference != 0;
            return true;
        }
        if (name == "Thick Line Width") {
            request.m_enabled = m_thickLines != 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool LinePropertyGroup::CopyValuesFrom(const LinePropertyGroup& other)
{
    return m_group && other.m_group && other.m_group->CopyPropertiesTo(m_group);
}

} // namespace Orvane::FXBase

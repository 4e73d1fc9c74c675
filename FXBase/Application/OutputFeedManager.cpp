#include "FXBase/Application/OutputFeedManager.h"

#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyString.h"

#include <cstdio>
#include <string>

namespace Orvane::FXBase {

namespace {

constexpr const char* kDisplaysGroup = "Displays";
constexpr const char* kFeedRegionsGroup = "Feed Regions";
constexpr const char* kRemove = "Remove";
constexpr const char* kTargetDisplay = "Target Display";

std::string Format(const char* format, int32_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string FormatFloat(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

void WriteRect(Core::Stream& stream, const char* element, const Core::OutputFeedRect& rect)
{
    stream.Printf("\t<%s l=\"%f\" t=\"%f\" r=\"%f\" b=\"%f\"/>\n", element, static_cast<double>(rect.left),
                  static_cast<double>(rect.top), static_cast<double>(rect.right), static_cast<double>(rect.bottom));
}

// Position of the sub-group among its parent's sub-groups, or -1.
int32_t IndexInParent(const PropertyGroup* parent, const PropertyGroup* group)
{
    for (uint32_t i = 0; i < parent->GetNumGroups(); ++i) {
        if (parent->GetGroup(i) == group)
            return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

OutputFeedManager::~OutputFeedManager()
{
    ReleaseRetiredGroups();
    ClearGroups();
    // The core manager deletes the records.
}

// ---- lists -----------------------------------------------------------------------------

void OutputFeedManager::AddDisplay(Core::OutputDisplay* display)
{
    Core::OutputFeedManager::AddDisplay(display);
    RebuildProperties();
}

void OutputFeedManager::RemoveDisplay(Core::OutputDisplay* display)
{
    Core::OutputFeedManager::RemoveDisplay(display);
    RebuildProperties();
}

void OutputFeedManager::AddFeedRegion(Core::OutputFeed* feed)
{
    Core::OutputFeedManager::AddFeedRegion(feed);
    RebuildProperties();
}

void OutputFeedManager::RemoveFeedRegion(Core::OutputFeed* feed)
{
    Core::OutputFeedManager::RemoveFeedRegion(feed);
    RebuildProperties();
}

Core::OutputDisplay* OutputFeedManager::GetDisplay(uint32_t index) const
{
    return index < m_displays.GetCount() ? *m_displays.At(index) : nullptr;
}

Core::OutputFeed* OutputFeedManager::GetFeedRegion(uint32_t index) const
{
    return index < m_feedRegions.GetCount() ? *m_feedRegions.At(index) : nullptr;
}

// ---- property view -----------------------------------------------------------------------

void OutputFeedManager::ReleaseRetiredGroups()
{
    for (PropertyGroup* group : m_retiredGroups)
        group->Release();
    m_retiredGroups.clear();
}

void OutputFeedManager::RetireGroups()
{
    ReleaseRetiredGroups();
    for (uint32_t i = 0; i < GetNumGroups(); ++i) {
        if (PropertyGroup* group = GetGroup(i)) {
            group->AddRef();
            m_retiredGroups.push_back(group);
        }
    }
    ClearGroups();
}

void OutputFeedManager::RebuildProperties()
{
    RetireGroups();

    auto* displays = new PropertyGroup(kDisplaysGroup);
    AddGroup(displays);
    for (uint32_t j = 0; j < m_displays.GetCount(); ++j) {
        Core::OutputDisplay* display = *m_displays.At(j);
        auto* group = new PropertyGroup(Format("Display %d", static_cast<int32_t>(j)));
        group->AddPropertyString("Display Name", display->m_name, &display->m_name);
        group->AddPropertyInt("Width", Format("%d", display->m_right), &display->m_right);
        group->AddPropertyInt("Height", Format("%d", display->m_bottom), &display->m_bottom);
        group->AddPropertyInt(kRemove, "0", nullptr);
        displays->AddGroup(group);
        group->Release();
    }

    auto* regions = new PropertyGroup(kFeedRegionsGroup);
    AddGroup(regions);
    for (uint32_t j = 0; j < m_feedRegions.GetCount(); ++j) {
        Core::OutputFeed* feed = *m_feedRegions.At(j);
        auto* group = new PropertyGroup(Format("Feed Region %d", static_cast<int32_t>(j)));
        group->AddPropertyInt(kTargetDisplay, Format("%d", feed->m_targetDisplay), &feed->m_targetDisplay);
        // Left, right, top, bottom: the order editors show.
        const struct {
            const char* name;
            float* field;
        } rects[] = {
            {"Source Left", &feed->m_sourceRect.left}, {"Source Right", &feed->m_sourceRect.right},
            {"Source Top", &feed->m_sourceRect.top},   {"Source Bottom", &feed->m_sourceRect.bottom},
            {"Dest Left", &feed->m_destRect.left},     {"Dest Right", &feed->m_destRect.right},
            {"Dest Top", &feed->m_destRect.top},       {"Dest Bottom", &feed->m_destRect.bottom},
        };
        for (const auto& entry : rects)
            group->AddPropertyFloat(entry.name, FormatFloat(*entry.field), entry.field);
        group->AddPropertyInt(kRemove, "0", nullptr);
        regions->AddGroup(group);
        group->Release();
    }

    // The manager keeps its own references.
    displays->Release();
    regions->Release();
}

bool OutputFeedManager::GetPropertyInfo(PropertyInfoRequest& request)
{
    const Property* property = request.m_property;
    if (property) {
        const std::string& name = property->GetName();
        if (request.m_infoType == kInfoWidget && name == kTargetDisplay) {
            request.m_widget = kWidgetDropDown;
            return true;
        }
        if (request.m_infoType == kInfoWidget && name == kRemove) {
            request.m_widget = kWidgetPushButton;
            return true;
        }
        if (request.m_infoType == kInfoOptions && name == kTargetDisplay) {
            for (uint32_t i = 0; i < m_displays.GetCount(); ++i)
                request.m_options.Add(PropertyOption(static_cast<int32_t>(i), (*m_displays.At(i))->m_name));
            request.m_options.Add(PropertyOption(-1, "<None>"));
            return true;
        }
    }
    return PropertyManager::GetPropertyInfo(request);
}

void OutputFeedManager::OnPropertyChanged(Property* property)
{
    if (!property || property->GetName() != kRemove)
        return;
    PropertyGroup* group = property->GetParentGroup();
    PropertyGroup* parent = group ? group->GetParentGroup() : nullptr;
    // Only the groups of this manager's current view name positions in its lists.
    if (!parent || parent->GetManager() != this)
        return;
    const int32_t index = IndexInParent(parent, group);
    if (index < 0)
        return;
    const uint32_t position = static_cast<uint32_t>(index);
    // The removal rebuilds the view; the old groups stay alive in the retired list until
    // the next rebuild, so the property handed in remains valid for the caller.
    if (parent->GetName() == kDisplaysGroup && position < m_displays.GetCount()) {
        Core::OutputDisplay* display = *m_displays.At(position);
        RemoveDisplay(display);
        delete display;
    } else if (parent->GetName() == kFeedRegionsGroup && position < m_feedRegions.GetCount()) {
        Core::OutputFeed* feed = *m_feedRegions.At(position);
        RemoveFeedRegion(feed);
        delete feed;
    }
}

// ---- project file ------------------------------------------------------------------------

void OutputFeedManager::WriteElement(Core::Stream& out) const
{
    Core::Stream* stream = &out;
    stream->Printf("\t<OutputFeedManager>\n");
    for (uint32_t i = 0; i < m_displays.GetCount(); ++i) {
        const Core::OutputDisplay& display = **m_displays.At(i);
        // The name goes out through the stream's plain write: it may be of any length.
        stream->Printf("\t<OutputDisplay id=\"%d\" name=\"", display.m_id);
        WriteAttributeText(*stream, display.m_name);
        stream->Printf("\" width=\"%d\" height=\"%d\"/>\n", display.m_right - display.m_left,
                       display.m_bottom - display.m_top);
    }
    for (uint32_t i = 0; i < m_feedRegions.GetCount(); ++i) {
        const Core::OutputFeed& feed = **m_feedRegions.At(i);
        stream->Printf("\t<OutputFeed id=\"%d\">\n", feed.m_targetDisplay);
        WriteRect(*stream, "SrcRect", feed.m_sourceRect);
        WriteRect(*stream, "DestRect", feed.m_destRect);
        stream->Printf("\t</OutputFeed>\n");
    }
    stream->Printf("\t</OutputFeedManager>\n");
}

} // namespace Orvane::FXBase

#pragma once
// The document's output feed manager: the output displays and feed regions of the
// project (the core lists) together with a property view of both lists, through which an
// editor changes names, sizes and rectangles as ordinary properties and removes entries
// with "Remove" buttons. Every change of a list rebuilds the view.

#include "Core/System/OutputFeedManager.h"
#include "FXBase/Property/PropertyManager.h"

#include <cstdint>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::FXBase {

class PropertyGroup;

class OutputFeedManager : public Core::OutputFeedManager, public PropertyManager {
public:
    OutputFeedManager() = default;
    // Releases the retired groups, then the property groups, then the records.
    ~OutputFeedManager() override;

    // The list operations of the core manager, each followed by RebuildProperties. A
    // record taken out with a Remove operation belongs to the caller again.
    void AddDisplay(Core::OutputDisplay* display) override;
    void RemoveDisplay(Core::OutputDisplay* display) override;
    void AddFeedRegion(Core::OutputFeed* feed) override;
    void RemoveFeedRegion(Core::OutputFeed* feed) override;

    uint32_t GetNumDisplays() const { return m_displays.GetCount(); }
    uint32_t GetNumFeedRegions() const { return m_feedRegions.GetCount(); }
    // Null beyond the count.
    Core::OutputDisplay* GetDisplay(uint32_t index) const;
    Core::OutputFeed* GetFeedRegion(uint32_t index) const;

    // Rebuilds the groups "Displays" ("Display %d" per display) and "Feed Regions"
    // ("Feed Region %d" per region). The groups of the previous view are kept alive until
    // the next rebuild, so an editor still showing one holds a valid object.
    void RebuildProperties();

    // "Target Display": a drop-down (kind 4) listing the displays by name and "<None>"
    // (kind 2); "Remove": a push button. Everything else goes to the base answer.
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    // A "Remove" of a display or feed region sub-group removes and deletes that record.
    void OnPropertyChanged(Property* property) override;

    // Writes the OutputFeedManager element (one tab per line): each display, then each
    // feed with its two rectangles. Display names carry "&quot;" for each double quote.
    void WriteElement(Core::Stream& stream) const;

private:
    // Takes one reference on every current group into the retired list (after releasing
    // the previously retired ones) and clears the groups.
    void RetireGroups();
    void ReleaseRetiredGroups();

    std::vector<PropertyGroup*> m_retiredGroups;
};

} // namespace Orvane::FXBase

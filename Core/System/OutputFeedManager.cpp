#include "Core/System/OutputFeedManager.h"

namespace Orvane::Core {

namespace {

// Removes the last entry equal to the pointer, moving the later ones down by one.
template <typename T>
void RemoveLast(DynamicArray<T*>& list, T* entry)
{
    const uint32_t count = list.GetCount();
    for (uint32_t i = count; i-- > 0;) {
        if (*list.At(i) != entry)
            continue;
        for (uint32_t k = i; k + 1 < count; ++k)
            *list.At(k) = *list.At(k + 1);
        // One entry less with the buffer kept: Clear keeps the storage, and pushing the
        // first entries back writes each onto itself.
        list.Clear();
        for (uint32_t k = 0; k + 1 < count; ++k)
            list.PushBack(*list.At(k));
        return;
    }
}

} // namespace

OutputFeedManager::~OutputFeedManager()
{
    for (uint32_t i = 0; i < m_displays.GetCount(); ++i)
        delete *m_displays.At(i);
    for (uint32_t i = 0; i < m_feedRegions.GetCount(); ++i)
        delete *m_feedRegions.At(i);
}

void OutputFeedManager::AddDisplay(OutputDisplay* display)
{
    m_displays.PushBack(display);
}

void OutputFeedManager::RemoveDisplay(OutputDisplay* display)
{
    RemoveLast(m_displays, display);
}

void OutputFeedManager::AddFeedRegion(OutputFeed* feed)
{
    m_feedRegions.PushBack(feed);
}

void OutputFeedManager::RemoveFeedRegion(OutputFeed* feed)
{
    RemoveLast(m_feedRegions, feed);
}

} // namespace Orvane::Core

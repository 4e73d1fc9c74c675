#include "FXBase/Application/Event.h"

namespace Orvane::FXBase {

bool Event::DeliverOutsideTimeRange() const
{
    switch (GetType()) {
    case kEventTime:
    case kEventState:
    case kEventStop:
    case kEventTimeLooped:
    case kEventResetState:
    case kEventSelectionChanged:
    case kEventLayerChange:
    case kEventLayerVisible:
        return true;
    default:
        return false;
    }
}

bool Event::DeliverToHiddenLayers() const
{
    switch (GetType()) {
    case kEventOutOfRange:
    case kEventLayerChange:
    case kEventLayerVisible:
        return true;
    default:
        return false;
    }
}

} // namespace Orvane::FXBase

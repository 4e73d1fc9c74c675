#pragma once
// The document's output feed manager: the output displays and feed regions of the
// project (the core lists) together with a property manager of its own, through which
// editors will reach the records' fields.

#include "Core/System/OutputFeedManager.h"
#include "FXBase/Property/PropertyManager.h"

namespace Orvane::Core {
class Stream;
}

namespace Orvane::FXBase {

class OutputFeedManager : public Core::OutputFeedManager, public PropertyManager {
public:
    OutputFeedManager() = default;
    ~OutputFeedManager() override;

    // Writes the OutputFeedManager element (one tab per line): each display, then each
    // feed with its two rectangles.
    void WriteElement(Core::Stream& stream) const;
};

} // namespace Orvane::FXBase

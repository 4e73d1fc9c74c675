#include "FXBase/Application/DisplayGroup.h"

#include "Core/System/Log.h"

namespace Orvane::FXBase {

void DisplayGroup::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT("Application\\DisplayGroup", iterator != 0) << "invalid iterator";
    if (iterator)
        iterator->Visit(this);
}

} // namespace Orvane::FXBase

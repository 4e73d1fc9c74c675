#include "FXBase/Property/PropertyDivider.h"

namespace Orvane::FXBase {

bool PropertyDivider::Create(const std::string& label)
{
    SetName(label);
    return true;
}

} // namespace Orvane::FXBase

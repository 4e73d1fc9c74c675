#include "FXBase/Application/BaseInputEvent.h"

#include "Core/System/Log.h"
#include "FXBase/Property/Property.h"

namespace Orvane::FXBase {

BaseInputEvent::~BaseInputEvent()
{
    for (PropertyChange& change : m_propertyChanges) {
        if (change.m_copy)
            change.m_copy->Release();
    }
}

void BaseInputEvent::AddPropertyChange(Node* node, Property* property)
{
    if (!property)
        return;
    const int32_t kind = property->GetPropertyType();
    if (kind != kPropertyString && kind != kPropertyNumber && kind != kPropertyResource) {
        ORV_ASSERT("Application\\Events\\BaseInputEvent", 0);
        return;
    }
    // A property of the same kind with the same name, value and settings.
    Property* copy = property->Clone();
    if (!copy)
        return;
    copy->SetParentGroup(property->GetParentGroup());
    m_propertyChanges.push_back(PropertyChange{node, property, copy});
}

} // namespace Orvane::FXBase

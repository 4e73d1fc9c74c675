// Binding number properties into the envelopes and curves of engine nodes.

#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"

namespace Orvane::FXBase {

namespace {

PropertyNumber* AsNumber(Property* property)
{
    if (!property || property->GetPropertyType() != kPropertyNumber)
        return nullptr;
    return static_cast<PropertyNumber*>(property);
}

} // namespace

void BindPropertyEnvelope(PropertyNumber* property, uint32_t channel, Core::Envelope* envelope)
{
    if (property)
        property->BindEnvelope(channel, envelope);
}

void BindPropertyGradient(PropertyNumber* property, Core::SimpleCurve* curve)
{
    if (property)
        property->GetGradient(curve);
}

void Effect::BindEnvelope(const char* groupName, const char* propertyName, uint32_t channel, Core::Envelope* envelope)
{
    if (!groupName || !propertyName)
        return;
    PropertyNumber* property = AsNumber(FindProperty(groupName, propertyName));
    if (property && envelope)
        BindPropertyEnvelope(property, channel, envelope);
}

void Effect::BindEnvelopeStr(const std::string& groupName, const std::string& propertyName, uint32_t channel,
                             Core::Envelope* envelope)
{
    PropertyNumber* property = AsNumber(FindPropertyStr(groupName, propertyName));
    if (property && envelope)
        BindPropertyEnvelope(property, channel, envelope);
}

void Effect::BindGradient(const char* groupName, const char* propertyName, Core::SimpleCurve* curve)
{
    if (!groupName || !propertyName)
        return;
    BindPropertyGradient(AsNumber(FindProperty(groupName, propertyName)), curve);
}

void Effect::BindGradientStr(const std::string& groupName, const std::string& propertyName, Core::SimpleCurve* curve)
{
    BindPropertyGradient(AsNumber(FindPropertyStr(groupName, propertyName)), curve);
}

} // namespace Orvane::FXBase

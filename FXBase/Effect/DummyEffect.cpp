#include "FXBase/Effect/DummyEffect.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"

namespace Orvane::FXBase {

namespace {

// Adds to the target, recursively, a clone of each property and an empty group for each
// sub-group that the target lacks (matched by exact name); what it has stays as it is.
void AddMissingContent(const PropertyGroup& source, PropertyGroup& target)
{
    for (uint32_t i = 0; i < source.GetNumProperties(); ++i) {
        const Property* property = source.GetProperty(i);
        if (target.FindProperty(property->GetName()))
            continue;
        if (Property* clone = property->Clone())
            target.AddProperty(clone);
    }
    for (uint32_t i = 0; i < source.GetNumGroups(); ++i) {
        const PropertyGroup* sourceSub = source.GetGroup(i);
        PropertyGroup* targetSub = target.FindGroup(sourceSub->GetName());
        if (!targetSub) {
            targetSub = new PropertyGroup(sourceSub->GetName());
            target.AddGroup(targetSub);
            targetSub->Release();
        }
        AddMissingContent(*sourceSub, *targetSub);
    }
}

} // namespace

DummyEffect::DummyEffect()
{
    SetName(kName);
}

DummyEffect::~DummyEffect() = default;

Effect* DummyEffect::Construct()
{
    return new DummyEffect();
}

void DummyEffect::CopyPlaceholderTo(Node* destination) const
{
    // Without a current document the copy refuses and the destination stays untouched.
    auto* placeholder = dynamic_cast<DummyEffect*>(destination);
    if (!placeholder || placeholder == this || !Document::GetCurrent())
        return;
    placeholder->m_storedClassId = m_storedClassId;
    placeholder->m_colour = m_colour;
    // A placeholder's properties exist only because they were read; a new placeholder has
    // none for the values to go to.
    for (uint32_t i = 0; i < GetNumGroups(); ++i) {
        const PropertyGroup* group = GetGroup(i);
        PropertyGroup* target = placeholder->FindGroup(group->GetName());
        if (!target) {
            target = new PropertyGroup(group->GetName());
            placeholder->AddGroup(target);
            target->Release();
        }
        AddMissingContent(*group, *target);
    }
}

bool DummyEffect::CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                         bool copyChildren)
{
    CopyPlaceholderTo(destination);
    return Effect::CopyTo(destination, newGuid, copyLinks, listener, copyChildren);
}

bool DummyEffect::CopyToExisting(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                                 bool copyChildren)
{
    CopyPlaceholderTo(destination);
    return Effect::CopyToExisting(destination, newGuid, copyLinks, listener, copyChildren);
}

bool DummyEffect::CopyToKeepingName(Node* destination, bool newGuid, bool copyLinks,
                                    PropertyCopyListener* listener, bool copyChildren, bool copyDefault)
{
    CopyPlaceholderTo(destination);
    return Effect::CopyToKeepingName(destination, newGuid, copyLinks, listener, copyChildren, copyDefault);
}

} // namespace Orvane::FXBase

#include "FXBase/TreeNode/Iterators/NotifyPropertyChanged.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Property/PropertyResource.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "TreeNode\\Iterators\\NotifyPropertyChanged";
}

void NotifyPropertyChanged::Visit(TreeNode* node)
{
    ORV_ASSERT_AT(kModule, 27, node != 0) << "invalid node";
    if (!node || node->GetTreeNodeType() != kTreeNodeProperty)
        return;
    auto* property = static_cast<Property*>(node);
    if (property->GetPropertyType() != kPropertyResource)
        return;
    const auto* resourceProperty = static_cast<PropertyResource*>(property);
    if ((resourceProperty->GetResourceId() & 0xFFFFu) != (m_resourceId & 0xFFFFu))
        return;

    PropertyManager* manager = property->GetManager();
    if (!manager)
        return;
    if (Node* owner = manager->GetOwnerNode()) {
        owner->OnPropertyChanged(property);
        if (Document* document = Document::GetCurrent()) {
            LayerChangeEvent event(owner->GetLayer(), owner, property);
            document->SendEvent(&event);
        }
    } else if (PropertyModifier* modifier = manager->GetOwnerModifier()) {
        modifier->OnPropertyChanged(property);
    }
}

} // namespace Orvane::FXBase

#include "fwdfx/RigidBodyPropertyGroup.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "fwd/RigidBodyNode.h"
#include "fwd/RigidBodyShape.h"
#include "fwdfx/FwdBaseNode.h"

namespace Orvane::FwdFX {

namespace RigidBodyPropertyNames {
constexpr const char* kMode = "Dynamics Mode";
constexpr const char* kRenderingOnly = "Dynamics Transform For Rendering Only (Faster)";
constexpr const char* kShape = "Rigid Body Shape";
constexpr const char* kRadius = "Rigid Body Sphere Radius";
constexpr const char* kSizeX = "Rigid Body Box Size X";
constexpr const char* kSizeY = "Rigid Body Box Size Y";
constexpr const char* kSizeZ = "Rigid Body Box Size Z";
constexpr const char* kHullMode = "Rigid Body Convex Hull Mode";
} // namespace RigidBodyPropertyNames

void RigidBodyPropertyGroup::AddProperties(FwdBaseNode* owner, const std::string& groupName)
{
    using namespace RigidBodyPropertyNames;
    m_owner = owner;
    m_groupName = groupName;
    if (!owner)
        return;
    owner->AddPropertyInt(groupName, kMode, "1", &m_dynamicsMode);
    owner->AddPropertyInt(groupName, kRenderingOnly, "0", &m_transformForRenderingOnly);
    owner->AddPropertyInt(groupName, kShape, "3", &m_shape);
    owner->AddPropertyFloat(groupName, kRadius, "1.0", &m_sphereRadius);
    owner->AddPropertyFloat(groupName, kSizeX, "1.0", &m_boxSize[0]);
    owner->AddPropertyFloat(groupName, kSizeY, "1.0", &m_boxSize[1]);
    owner->AddPropertyFloat(groupName, kSizeZ, "1.0", &m_boxSize[2]);
    owner->AddPropertyInt(groupName, kHullMode, "4", &m_convexHullMode);
}

void RigidBodyPropertyGroup::SyncEngineNode(FwdBaseNode* owner, Fwd::RigidBodyShape& shape)
{
    using namespace RigidBodyPropertyNames;
    if (owner) {
        owner->BindEnvelopeStr(m_groupName, kRadius, 0, &shape.m_sphereRadius);
        owner->BindEnvelopeStr(m_groupName, kSizeX, 0, &shape.m_boxSizeX);
        owner->BindEnvelopeStr(m_groupName, kSizeY, 0, &shape.m_boxSizeY);
        owner->BindEnvelopeStr(m_groupName, kSizeZ, 0, &shape.m_boxSizeZ);
    }
    shape.m_dynamicsMode = m_dynamicsMode;
    shape.m_shape = m_shape;
    shape.m_applyDynamicsToTransform = m_transformForRenderingOnly == 0 ? 1 : 0;
    shape.m_convexHullMode = m_convexHullMode;
}

bool RigidBodyPropertyGroup::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    using namespace RigidBodyPropertyNames;
    const FXBase::Property* property = request.m_property;
    if (!property)
        return false;
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == kMode || name == kShape || name == kHullMode) {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (name == "Show Rigid Body" || name == kRenderingOnly) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        break;
    case FXBase::kInfoOptions:
        if (name == kMode) {
            AddOptions(request.m_options, {{0, "Static"}, {1, "Kinematic"}, {2, "Dynamic"}, {3, "Disabled"}});
            return true;
        }
        if (name == kShape) {
            AddOptions(request.m_options, {{0, "Sphere"},
                                           {2, "Box"},
                                           {1, "Plane"},
                                           {3, "3D Object (Convex Hull)"},
                                           {4, "3D Object (Use Original Geometry)"}});
            return true;
        }
        if (name == kHullMode) {
            AddOptions(request.m_options, {{0, "10 Faces (Cylinder) X-Axis"},
                                           {1, "10 Faces (Cylinder) Y-Axis"},
                                           {2, "10 Faces (Cylinder) Z-Axis"},
                                           {3, "14 Faces (Capsule) - X-Axis"},
                                           {4, "14 Faces (Capsule) - Y-Axis"},
                                           {5, "14 Faces (Capsule) - Z-Axis"},
                                           {6, "18 Faces (Rounded Box)"}});
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack("758CADC4-212C-43dc-BC58-25A46F00C252");
            return true;
        }
        break;
    case FXBase::kInfoEnabled: {
        // A body outside a simulation has nothing to set.
        const FXBase::PropertyGroup* group = property->GetParentGroup();
        Scenegraph::BaseNode* engineNode = m_owner ? m_owner->GetEngineNode() : nullptr;
        if (group && group->GetName() == m_groupName && engineNode && !Fwd::FindParentRigidBodyRoot(engineNode)) {
            request.m_enabled = false;
            return true;
        }
        if (name == kRadius) {
            request.m_enabled = m_shape == Fwd::RigidBodyShape::kSphere;
            return true;
        }
        if (name == kSizeX || name == kSizeY || name == kSizeZ) {
            request.m_enabled = m_shape == Fwd::RigidBodyShape::kBox;
            return true;
        }
        if (name == kHullMode) {
            request.m_enabled = m_shape == Fwd::RigidBodyShape::kConvexHull;
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace Orvane::FwdFX

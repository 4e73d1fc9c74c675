#pragma once
// The class from which every node type of a document derives. It makes the document
// node concrete: it keeps the node-table row of its class (copied in by the factory that
// creates it), lists the linkable inputs of its engine node and builds the input records
// from them, binds number properties into the envelopes and curves of its engine node,
// and carries the drag objects and view-manipulation operations of interactive views.
//
// Node families that carry a transform declare the group "Transform" ("Position X/Y/Z",
// "Rotation Heading/Pitch/Bank", "Scale X/Y/Z") and bind each, channel 0, to the matching
// envelope of their engine transform node; from then on the engine node evaluates them.
//
// The effect keeps the virtual operations of the node in their order and appends its
// own, in the order below.

#include "FXBase/Application/dragobject/DragObjectManager.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/EffectClassInfo.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class Envelope;
class Matrix4;
class SimpleCurve;
} // namespace Orvane::Core

namespace Orvane::Scenegraph {
class BaseCameraNode;
class RenderContext;
} // namespace Orvane::Scenegraph

namespace Orvane::FXBase {

class PropertyNumber;

class Effect : public Node {
public:
    // Outs of GetCameraProperties.
    static constexpr uint32_t kNumCameraProperties = 10;

    Effect();

    // --- node operations ---------------------------------------------------------------
    int32_t GetNodeKind() const override { return kNodeKindEffect; }
    // Writes the node's Effect element: attributes, time, SaveLinks content, properties,
    // child nodes, child links, input links and the sub-nodes' elements. False (reported)
    // when a part fails; what was written stays.
    bool Save(SaveContext* context) override;
    // Evaluates every property at time 0 so bound members hold their first values, then
    // the node initialisation.
    bool Initialise() override;
    void Process(ProcessContext& context) override;
    void PostProcess(ProcessContext& context) override;
    void GetLinkableNamesOf(std::vector<std::string>& list, ChildNode* childNode, bool onlyUnconnected) override;
    void GetLinkableNames(std::vector<std::string>& list, bool onlyUnconnected) override;
    void BuildInputList(bool onlyUnconnected) override;

    // =====================================================================================
    // Operations added by the effect, in their fixed order.
    // =====================================================================================
    virtual bool IsSoundNode();
    // Extra link elements written between the node's time and its properties; none here.
    virtual bool SaveLinks(SaveContext* context);
    // View manipulation: handles, cameras and transforms moved with the mouse. The
    // bodies come with the interactive view; until then they change nothing.
    virtual void BuildDragObjects();
    virtual void AddRootDragObjects(DragObjectManager* objects, const Core::Matrix4& view,
                                    const Core::Matrix4& projection);
    virtual Scenegraph::BaseCameraNode* GetActiveCamera();
    // The render context the node's layer is drawn with: its root node's
    // (BaseRootNode::GetRenderContext); null outside a layer or without a root node.
    virtual Scenegraph::RenderContext* GetRootRenderContext();
    // Clears the ten outs.
    virtual void GetCameraProperties(Scenegraph::BaseNode* camera, Property* (&out)[kNumCameraProperties]);
    virtual float GetManipulatorScale();
    // A new instance bound to this node (one reference for the caller).
    virtual Node* CreateInstance();
    virtual void NavigateFreeCamera(MouseEvent* event, Scenegraph::BaseCameraNode* camera, const Core::Vector3& pivot,
                                    Property* positionX, Property* positionY, Property* positionZ,
                                    Property* rotationX, Property* rotationY, Property* rotationZ);
    virtual void NavigateOrbitCamera(MouseEvent* event, Scenegraph::BaseCameraNode* camera, void* unused,
                                     Property* pivotX, Property* pivotY, Property* pivotZ, Property* rotationX,
                                     Property* rotationY, Property* distance);
    virtual void NavigateOrthoCamera(MouseEvent* event, Scenegraph::BaseCameraNode* camera, Property* positionX,
                                     Property* positionY, Property* positionZ, Property* zoom);
    virtual void DragTransform(MouseEvent* event);
    // Binds the node's number property of that group and name, channel `channel`, into
    // the envelope (BindPropertyEnvelope); nothing for a missing or non-number property.
    virtual void BindEnvelope(const char* groupName, const char* propertyName, uint32_t channel,
                              Core::Envelope* envelope);
    virtual void BindEnvelopeStr(const std::string& groupName, const std::string& propertyName, uint32_t channel,
                                 Core::Envelope* envelope);
    // Binds the node's number property of that group and name into the curve
    // (BindPropertyGradient); nothing for a missing or non-number property.
    virtual void BindGradient(const char* groupName, const char* propertyName, Core::SimpleCurve* curve);
    virtual void BindGradientStr(const std::string& groupName, const std::string& propertyName,
                                 Core::SimpleCurve* curve);
    // Whether the project loader keeps the groups and properties a file names for this
    // node although it does not declare them (stand-ins for node types not available).
    virtual bool KeepsUnknownProperties() const { return false; }

    // --- project file (tree reader) ------------------------------------------------------------
    // Fills the node (an effect or an instance) from the Effect or Instance element that is
    // the load context's current element: the shared attributes, time, properties, child
    // nodes, links and nested nodes. False (reported) on a failure; what was read stays.
    // The context's current element is the same again when it returns.
    static bool Load(Effect* node, LoadContext* context);

    // --- class info ------------------------------------------------------------------------
    // Copies the row; factories call it once, right after construction. The node's sound
    // source kind follows the class id.
    void SetClassInfo(const EffectClassInfo& info);
    const EffectClassInfo& GetClassInfo() const { return m_classInfo; }
    const std::string& GetClassId() const { return m_classInfo.m_classId; }

    DragObjectManager& GetDragObjects() { return m_dragObjects; }
    // A position kept per node for the layer root node's pointer handling.
    Core::Vector3& GetDragAnchor() { return m_dragAnchor; }

protected:
    ~Effect() override;

private:
    DragObjectManager m_dragObjects;
    Core::Vector3 m_dragAnchor{0.0f, 0.0f, 0.0f};
    EffectClassInfo m_classInfo;
};

// Hands the property's keyframe track (shared, not copied), the channel's current value
// as default, the DMX channel of its Art-Net location (plus the current document's DMX
// offset) and its user range as DMX range to the envelope. Nothing for a missing property
// or envelope, or a channel not below the property's channel count.
void BindPropertyEnvelope(PropertyNumber* property, uint32_t channel, Core::Envelope* envelope);
// Gives the curve the property's current channel pairs (x, y) as points, at most 8; a
// curve of 1 to 7 points continues flat at its last value up to x = 1. Nothing for a
// missing property or curve.
void BindPropertyGradient(PropertyNumber* property, Core::SimpleCurve* curve);

} // namespace Orvane::FXBase

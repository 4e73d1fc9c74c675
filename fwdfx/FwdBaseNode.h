#pragma once
// The base of the framework nodes that carry a 3D transform (nulls, splines, bones,
// objects, cameras, lights...). It declares the "Transform" and "Inherit Transform
// Channels" groups and drives the engine node that the concrete node owns:
//
// - at initialisation and after every property change once initialised, the whole
//   binding is redone: the display name into the engine node's name, the nine transform
//   properties bound into the engine node's transform envelopes (which from then on
//   evaluate the animation themselves), the inheritance mask and the inherit-time flag;
// - every update hands the time range (seconds) and the active bit to the engine node;
// - time, out-of-range and reset-state events reach the engine node's hooks.
//
// Concrete nodes supply GetEngineNode and, in their SyncEngineNode, call the base's first
// and then copy their own settings: into a given target of their own engine kind, else
// into their own engine node.
//
// The free functions below hold what this base and the modifier base share.

#include "FXBase/Effect/Effect.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace Orvane::FXBase {
class Event;
class Node;
class Property;
class PropertyInfoRequest;
class PropertyOptionList;
struct UpdateContext;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

// Appends the (value, label) options in order to an option-list answer.
void AddOptions(FXBase::PropertyOptionList& list, std::initializer_list<std::pair<int32_t, const char*>> options);

// Frames per second of the current document; 100 without one.
double CurrentFrameRate();
// The node's time range in seconds: its first segment start and last segment end over
// the frame rate (an empty range gives INT_MAX / rate to INT_MIN / rate).
double NodeStartSeconds(const FXBase::Node& node);
double NodeEndSeconds(const FXBase::Node& node);
// Event type 0 calls the engine node's OnTimeEvent, types 2 and 8 its OnInactive; other
// types and a missing engine node do nothing.
void ForwardEventToEngine(Scenegraph::BaseNode* engineNode, const FXBase::Event* event);
// The root node's answer to GetRootRenderContext when the node is in a layer whose root
// node has an engine scene; null otherwise.
Scenegraph::RenderContext* RootRenderContextOf(FXBase::Effect& node);
// The root node's manipulator scale when the node is in a layer with a root node; 2.0
// otherwise.
float SceneSizeFactorOf(FXBase::Effect& node);
// The properties that hold the camera's position, rotation and zoom or distance: the
// root's "Perspective Camera" properties for its five built-in views (compared by
// identity), else the "Transform" properties of the layer node whose engine node is the
// camera. All ten outs are cleared first; outs 7 to 9 stay null.
void FindCameraPropertiesOf(FXBase::Effect& node, Scenegraph::BaseNode* camera,
                            FXBase::Property* (&out)[FXBase::Effect::kNumCameraProperties]);

class FwdBaseNode : public FXBase::Effect {
public:
    // Declares the twenty base properties, collapses "Inherit Transform Channels" and
    // names the node "Node".
    FwdBaseNode();

    bool Initialise() override;
    void Update(const FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event* event) override;
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    int32_t GetTransformKind() override { return 1; }
    Scenegraph::RenderContext* GetRootRenderContext() override;
    void GetCameraProperties(Scenegraph::BaseNode* camera,
                             FXBase::Property* (&out)[kNumCameraProperties]) override;
    float GetManipulatorScale() override;
    // The node type's name; concrete nodes answer their own.
    virtual const char* GetTypeName() const { return "Node"; }

    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // Re-evaluates the property; once initialised, re-syncs the own engine node.
    void OnPropertyChanged(FXBase::Property* property) override;

    bool IsInitialised() const { return m_initialised; }

protected:
    ~FwdBaseNode() override;

private:
    // The nine transform envelopes (when the target is a transform node), then the
    // inheritance mask.
    void BindTransform(Scenegraph::BaseNode* target);
    uint32_t BuildInheritanceMask(uint32_t mask) const;

    float m_position[3] = {0.0f, 0.0f, 0.0f};
    // Pitch, heading, bank.
    float m_rotation[3] = {0.0f, 0.0f, 0.0f};
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
    int32_t m_inheritPosition[3] = {1, 1, 1};
    // Heading, pitch, bank.
    int32_t m_inheritRotation[3] = {1, 1, 1};
    int32_t m_inheritScale[3] = {1, 1, 1};
    int32_t m_worldPositionOnly = 0;
    int32_t m_inheritTime = 1;
    bool m_initialised = false;
};

} // namespace Orvane::FwdFX

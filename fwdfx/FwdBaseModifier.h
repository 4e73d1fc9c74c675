#pragma once
// The base of the framework nodes without a transform (post effects, image processing,
// modifiers, generators...). It declares no properties; like the transform-node base it
// hands the time range and active bit to the engine node on every update, forwards time,
// out-of-range and reset-state events to it, and redoes the binding after every property
// change once initialised. A change of the time range or of the active state marks the
// settings of a post-process (else a video-processing) engine node as changed.

#include "FXBase/Effect/Effect.h"

#include <cstdint>

namespace Orvane::FXBase {
class Event;
class Property;
class PropertyInfoRequest;
struct UpdateContext;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

class FwdBaseModifier : public FXBase::Effect {
public:
    // Names the node "Node".
    FwdBaseModifier();

    bool Initialise() override;
    void Update(const FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event* event) override;
    // Evaluates the properties at time 0; the name into a transform node, the
    // settings-changed flag of a post-process node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    Scenegraph::RenderContext* GetRootRenderContext() override;
    void GetCameraProperties(Scenegraph::BaseNode* camera,
                             FXBase::Property* (&out)[kNumCameraProperties]) override;
    float GetManipulatorScale() override;
    // The node type's name; concrete nodes answer their own.
    virtual const char* GetTypeName() const { return "Node"; }

    // Step 0.01; everything else as the effect answers.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // Re-evaluates the property; once initialised, re-syncs the own engine node.
    void OnPropertyChanged(FXBase::Property* property) override;

    bool IsInitialised() const { return m_initialised; }

protected:
    ~FwdBaseModifier() override;

private:
    bool m_initialised = false;
};

} // namespace Orvane::FwdFX

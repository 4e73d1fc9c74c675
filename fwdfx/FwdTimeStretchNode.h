#pragma once
// The "Time Stretch" node type: a modifier that changes the time seen by the nodes it
// drives, running it at a speed or replacing it with an absolute time, plus an offset.

#include "fwdfx/FwdBaseModifier.h"
#include "scenegraph/TimeStretchNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdTimeStretchNode : public FwdBaseModifier {
public:
    FwdTimeStretchNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // Documents that carry the group "Editor Attributes" get its "Time Stretch Enabled"
    // set to 1; then the base initialisation.
    bool Initialise() override;
    // The base update, then the engine node's stretch gate opened: time stretching is on
    // in this program.
    void Update(const FXBase::UpdateContext& context) override;
    // The base sync, then the own engine node: the five envelopes bound, the mode, the
    // modifier enabled and the affects-LWS-only flag.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Time Stretch"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdTimeStretchNode() override;

private:
    int32_t m_timeModificationMode = 0;
    int32_t m_affectsLWSOnly = 0;
    float m_time = 0.0f;
    float m_speed = 1.0f;
    float m_timeOffset = 0.0f;
    float m_timeStretchEnabled = 1.0f;
    float m_previousTimeOffset = 0.0f;
    Scenegraph::TimeStretchNode m_engineNode;
};

} // namespace Orvane::FwdFX

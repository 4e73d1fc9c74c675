#pragma once
// The node of a catalogue row whose node class is not built yet. It carries the row's
// class information (so it saves under the row's class id and colour), keeps whatever
// groups and properties a project file names for it, owns no engine node and initialises
// successfully, so a project that uses such a node type loads, plays (the node draws
// nothing) and saves without loss. Once the real class exists, its row constructs that
// instead.

#include "FXBase/Effect/Effect.h"

namespace Orvane::FXBase {

class StandInEffect : public Effect {
public:
    StandInEffect();

    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    bool KeepsUnknownProperties() const override { return true; }

protected:
    ~StandInEffect() override;
};

} // namespace Orvane::FXBase

#pragma once
// The Capture Sound node type: its audio is the sound device's capture stream.

#include "FXBase/Effect/Effect.h"

namespace Orvane::FXBase {

class CaptureSound : public Effect {
public:
    // The class id the sound pass recognises (letter case counts).
    static constexpr const char* kClassId = "E20618B8-9978-4a0b-8FA7-5CB4194EE463";

    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }

protected:
    ~CaptureSound() override = default;
};

} // namespace Orvane::FXBase

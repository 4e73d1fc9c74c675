#pragma once
// Base of the effect shaders of the device layer: a reference-counted object and nothing
// more. Its destructor runs the reference-count check, so a shader deleted while still
// referenced is reported.
#include "Core/System/RefCounter.h"

namespace Orvane::Core {

class BaseShader : public RefCounter {
public:
    BaseShader() = default;
    ~BaseShader() override;
};

} // namespace Orvane::Core

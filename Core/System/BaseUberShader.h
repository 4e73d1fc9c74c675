#pragma once
// Interface of the engine's uber-shader, which compiles variants of one effect on demand and
// can write the compiled variants out.
#include "Core/System/RefCounter.h"

namespace Orvane::Core {

class Stream;

class BaseUberShader : public RefCounter {
public:
    BaseUberShader() = default;
    ~BaseUberShader() override;

    // Kept for the order of the operations; the engine's uber-shader does nothing here.
    virtual void Reserved() = 0;
    // Writes the compiled variants to the stream.
    virtual void SaveVariants(Stream* stream) = 0;
};

} // namespace Orvane::Core

#pragma once
// The sub-material record that the object loader handler creates for loaded model
// objects. It holds nothing of its own: it lives by its reference count, starting at 1
// with its creator, and is freed when its last reference is released.

#include "Core/System/RefCounter.h"

namespace Orvane::OrvaneResource {

class SubMaterial : public Core::RefCounter {
public:
    SubMaterial();
    ~SubMaterial() override;
};

} // namespace Orvane::OrvaneResource

#pragma once
// The placeholder resource that stands in for a resource whose type is not available;
// resource properties resolve it to null.

#include "FXBase/Resource/Resource.h"

namespace Orvane::FXBase {

class DummyResource : public Resource {
public:
    static constexpr const char* kClassId = "9C0D50C5-7F5B-456B-A8FE-A756B98A8585";

    DummyResource() = default;
    explicit DummyResource(uint32_t id) : Resource(id) {}

    const char* GetClassId() const override { return kClassId; }

protected:
    ~DummyResource() override = default;
};

} // namespace Orvane::FXBase

#pragma once
// A labelled separator between the properties of a group. It has no value, no bound
// member and no evaluation; its value text is its label, which is its name.

#include "FXBase/Property/Property.h"

namespace Orvane::FXBase {

class PropertyDivider : public Property {
public:
    PropertyDivider() = default;

    // The name becomes the label. Answers true.
    bool Create(const std::string& label);

    int32_t GetPropertyType() const override { return kPropertyDivider; }
    uint32_t GetNumChannels() const override { return 1; }
    void Evaluate(float, bool) override {}
    std::string GetValueString() const override { return m_name; }
    void SetValueString(const std::string&) override {}
    void* GetBoundMember() const override { return nullptr; }
};

} // namespace Orvane::FXBase

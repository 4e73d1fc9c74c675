#pragma once
// A reference to a project resource by id: the low 16 bits name a resource of the
// current document's resource manager, the high 16 bits one of its sub-resources (0 for
// the resource itself); 0 means none. Evaluation resolves the id and stores the resource
// pointer (no reference taken: the resource manager owns the resource) into the owner's
// member. Not animated.

#include "FXBase/Property/Property.h"

#include <string>

namespace Orvane::FXBase {

class Resource;

class PropertyResource : public Property {
public:
    PropertyResource() = default;

    // Name, default text, id = the default's integer value, bound member. Answers true.
    bool Create(const std::string& name, const std::string& defaultValue, Resource** member);

    int32_t GetPropertyType() const override { return kPropertyResource; }
    uint32_t GetNumChannels() const override { return 1; }
    // With `applyModifiers` and a bound member, stores the resolved resource (or null).
    void Evaluate(float time, bool applyModifiers) override;
    // The id in decimal.
    std::string GetValueString() const override;
    // The id = the text's integer value (0 when it is not a number).
    void SetValueString(const std::string& text) override;
    void* GetBoundMember() const override { return m_boundResource; }

    void GetResourceId(int32_t* id) const;
    uint32_t GetResourceId() const { return m_resourceId; }
    void SetResourceId(uint32_t id) { m_resourceId = id; }
    // The resource the id resolves to, without touching the bound member. Null for id 0, an
    // unknown id or sub-resource, a placeholder resource, or without a current document.
    Resource* GetResource() const;

private:
    friend class Property;

    uint32_t m_resourceId = 0;
    Resource** m_boundResource = nullptr;
};

} // namespace Orvane::FXBase

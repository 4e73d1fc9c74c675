#pragma once
// A text property (a label, a file name, a script, the text of a text node), copied into
// a string member of the owner at evaluation. Not animated: evaluation ignores the track
// and the modifier chain.

#include "FXBase/Property/Property.h"

#include <string>

namespace Orvane::FXBase {

class PropertyString : public Property {
public:
    PropertyString() = default;

    // Name, default text, current text = the default, bound member. Answers true; may be
    // called again and then overwrites.
    bool Create(const std::string& name, const std::string& defaultValue, std::string* member);

    int32_t GetPropertyType() const override { return kPropertyString; }
    uint32_t GetNumChannels() const override { return 1; }
    // With `applyModifiers`, copies the text into the bound string.
    void Evaluate(float time, bool applyModifiers) override;
    std::string GetValueString() const override { return m_text; }
    // Stores the text with each pair of consecutive carriage returns collapsed into one.
    void SetValueString(const std::string& text) override;
    void* GetBoundMember() const override { return m_boundString; }

    // Copies the text into `out` and answers it.
    std::string& GetValue(std::string& out) const;
    const std::string& GetText() const { return m_text; }

private:
    friend class Property;

    std::string m_text;
    std::string* m_boundString = nullptr;
};

} // namespace Orvane::FXBase

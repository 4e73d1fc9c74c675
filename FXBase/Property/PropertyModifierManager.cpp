#include "FXBase/Property/PropertyModifierManager.h"

#include "Core/System/Log.h"
#include "FXBase/Property/PropertyModifier.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Property\\PropertyModifierManager";
}

PropertyModifierManager::~PropertyModifierManager()
{
    std::vector<PropertyModifier*> chain;
    chain.swap(m_chain);
    for (PropertyModifier* modifier : chain)
        delete modifier;
}

void PropertyModifierManager::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT_AT(kModule, 178, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    for (PropertyModifier* modifier : m_chain)
        modifier->Accept(iterator);
}

PropertyModifier* PropertyModifierManager::GetModifier(uint32_t index) const
{
    ORV_ASSERT_AT(kModule, 64, index < GetNumModifiers()) << "index out of bounds";
    if (index >= GetNumModifiers())
        return nullptr;
    return m_chain[index];
}

bool PropertyModifierManager::AddModifier(PropertyModifier* modifier)
{
    if (!modifier) {
        ORV_LOG_AT(2, kModule, 42, "false") << "invalid modifier";
        return false;
    }
    m_chain.push_back(modifier);
    modifier->SetOwnerManager(this);
    return true;
}

bool PropertyModifierManager::DetachModifier(PropertyModifier* modifier)
{
    auto it = std::find(m_chain.begin(), m_chain.end(), modifier);
    if (it == m_chain.end())
        return false;
    m_chain.erase(it);
    modifier->SetOwnerManager(nullptr);
    return true;
}

bool PropertyModifierManager::RemoveModifier(PropertyModifier* modifier)
{
    if (!DetachModifier(modifier))
        return false;
    delete modifier;
    return true;
}

bool PropertyModifierManager::MoveModifier(PropertyModifier* modifier, PropertyModifier* anchor, bool before)
{
    if (!modifier || !anchor) {
        ORV_LOG_AT(2, kModule, 194, "false") << "invalid param";
        return false;
    }
    // An anchor outside the chain would lose the modifier, and the modifier as its own
    // anchor would be listed twice: both leave the chain as it is.
    if (anchor == modifier || std::find(m_chain.begin(), m_chain.end(), anchor) == m_chain.end())
        return false;

    std::vector<PropertyModifier*> chain;
    chain.reserve(m_chain.size() + 1);
    for (PropertyModifier* entry : m_chain) {
        if (entry == anchor) {
            if (before) {
                chain.push_back(modifier);
                chain.push_back(anchor);
            } else {
                chain.push_back(anchor);
                chain.push_back(modifier);
            }
        } else if (entry != modifier) {
            chain.push_back(entry);
        }
    }
    m_chain.swap(chain);
    modifier->SetOwnerManager(this);
    return true;
}

float PropertyModifierManager::ApplyModifiers(const UpdateContext& context, float value) const
{
    for (PropertyModifier* modifier : m_chain)
        value = modifier->ModifyValue(context, value);
    return value;
}

} // namespace Orvane::FXBase

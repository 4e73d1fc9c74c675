#pragma once
// The creators of nodes, importers and modifiers by class id. One factory manager exists
// per process, shared by reference counting; it holds the registered factories in order.
//
// A factory lists its modifier classes through a catalogue function answering (query,
// index): query 0 the class id of entry `index` (null past the last entry), 1 its name,
// 2 its description, 3 its category (texts as const char*), 4 a newly constructed
// modifier of that class (a PropertyModifier*).
//
// A factory's node table holds one row per node type it creates: the type's class info
// and the function that constructs a node of it.

#include "Core/System/RefCounter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::FXBase {

class Effect;
class PropertyModifier;
struct EffectClassInfo;

using ModifierCatalogue = void* (*)(int32_t query, int32_t index);
// Constructs a new node of one type; the caller holds its first reference.
using EffectConstructor = Effect* (*)();

enum ModifierCatalogueQuery : int32_t {
    kCatalogueClassId = 0,
    kCatalogueName = 1,
    kCatalogueDescription = 2,
    kCatalogueCategory = 3,
    kCatalogueConstruct = 4,
};

class Factory {
public:
    struct ModifierEntry {
        std::string m_classId;
        std::string m_name;
        std::string m_category;
        std::string m_description;
    };

    // Lists the catalogue's entries from index 0 until a class id comes back null. A null
    // catalogue lists nothing.
    explicit Factory(ModifierCatalogue modifierCatalogue = nullptr);
    virtual ~Factory();

    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    uint32_t GetNumModifiers() const { return static_cast<uint32_t>(m_modifiers.size()); }
    const ModifierEntry& GetModifierEntry(uint32_t index) const { return m_modifiers[index]; }
    // A new modifier of the class whose id matches exactly, or null when this factory does
    // not list it.
    PropertyModifier* CreatePropertyModifier(std::string_view classId) const;

    // --- node table ----------------------------------------------------------------------
    // Appends a row; a null constructor is refused.
    bool AddEffectClass(const EffectClassInfo& info, EffectConstructor construct);
    uint32_t GetNumEffects() const { return static_cast<uint32_t>(m_effects.size()); }
    // The row's class info; null beyond the count.
    const EffectClassInfo* GetEffectInfo(uint32_t index) const;
    // Whether some row's class id equals the text exactly.
    bool HasEffect(std::string_view classId) const;
    // A new node of the first row whose class id equals the text exactly, given the row
    // through SetClassInfo, the row's name and, when set, its colour and shape; one
    // reference for the caller. Null when no row has the class id.
    Effect* CreateEffect(std::string_view classId) const;

private:
    struct EffectRow;

    ModifierCatalogue m_modifierCatalogue;
    std::vector<ModifierEntry> m_modifiers;
    std::vector<std::unique_ptr<EffectRow>> m_effects;
};

class FactoryManager : public Core::RefCounter {
public:
    // The process's instance, or null before one exists.
    static FactoryManager* GetInstance() { return m_instance; }
    // The instance with a reference for the caller; constructed and initialised when none
    // exists.
    static FactoryManager* Acquire();

    // Becomes the process's instance when there is none.
    FactoryManager();

    // Registers the system's factories; false when factories are already registered.
    bool Initialise();
    // Takes ownership of the factory and appends it.
    void AddFactory(std::unique_ptr<Factory> factory);
    uint32_t GetNumFactories() const { return static_cast<uint32_t>(m_factories.size()); }

    // Asks each factory in order whose modifier catalogue holds exactly that class id.
    // Null when none does.
    PropertyModifier* CreatePropertyModifier(std::string_view classId) const;
    // Asks each factory in order whose node table holds exactly that class id (letter case
    // counts) until one makes the node; one reference for the caller. Null when none does.
    Effect* CreateEffect(std::string_view classId) const;

protected:
    ~FactoryManager() override;

private:
    static FactoryManager* m_instance;

    std::vector<std::unique_ptr<Factory>> m_factories;
};

} // namespace Orvane::FXBase

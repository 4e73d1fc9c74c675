#pragma once
// The creators of nodes, resource importers and property modifiers by class id.
//
// A factory wraps up to three catalogues: functions of (query, index) that describe one
// type per index, from index 0 up to the first index whose class id is null. Text queries
// answer a pointer to a static C string, the colour query an integer in the pointer, the
// construct query a new object owned by the caller:
//
//   query   node catalogue            importer and modifier catalogues
//   0       class id                  class id
//   1       name                      name
//   2       description               description
//   3       category path             category
//   4       colour (0xRRGGBB)         construct (a new importer or modifier)
//   5       construct (a new node)    -
//
// Setting a catalogue copies its rows into the factory's table at once. Class ids are
// matched in two layers: the factory manager compares them byte for byte with the
// factories' tables, a factory compares them with its catalogue ignoring ASCII letter case.
//
// One factory manager exists per process (reference counted, shared by the application,
// every document and every node bin); it owns its factories and walks them in the order
// they were added. Main thread only.

#include "Core/System/RefCounter.h"
#include "FXBase/Effect/EffectClassInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Core {
class BaseRenderDevice;
class XmlDocument;
class XmlNode;
} // namespace Orvane::Core

namespace Orvane::FXBase {

class Effect;
class Factory;
class PropertyModifier;
class ResourceImporter;

using CatalogueFunction = void* (*)(int32_t query, int32_t index);
using ModifierCatalogue = CatalogueFunction;
// Constructs a new node of one type; the caller holds its first reference.
using EffectConstructor = Effect* (*)();
// Creates a new render device owned by the caller; null on failure.
using RenderDeviceCreator = Core::BaseRenderDevice* (*)();
using ExtensionCallback = intptr_t (*)(Factory* factory, intptr_t a, intptr_t b, intptr_t c);

enum CatalogueQuery : int32_t {
    kCatalogueClassId = 0,
    kCatalogueName = 1,
    kCatalogueDescription = 2,
    kCatalogueCategory = 3,
    kCatalogueColour = 4,
    // Importer and modifier catalogues construct with query 4, node catalogues with 5.
    kCatalogueConstruct = 4,
    kCatalogueConstructNode = 5,
};

// Describes one importer type; description comes before category.
struct ImporterClassInfo {
    std::string m_classId;
    std::string m_name;
    std::string m_description;
    std::string m_category;
};

// Describes one modifier type, strings in the order of EffectClassInfo.
struct ModifierClassInfo {
    std::string m_classId;
    std::string m_name;
    std::string m_category;
    std::string m_description;
};

class Factory {
public:
    using ModifierEntry = ModifierClassInfo;

    // A factory with the modifier catalogue set when one is given.
    explicit Factory(CatalogueFunction modifierCatalogue = nullptr);
    virtual ~Factory();

    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // Forgets the catalogues, the render-device creator and the extension callback and
    // empties the tables; name, plug-in file name and the enabled flag stay.
    void Clear();

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetPluginFileName(const std::string& fileName) { m_pluginFileName = fileName; }
    const std::string& GetPluginFileName() const { return m_pluginFileName; }
    // A disabled factory creates nothing.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // --- catalogues ----------------------------------------------------------------------------
    // Store the catalogue and append its rows to the table (a second call appends them
    // again); true.
    bool SetEffectCatalogue(CatalogueFunction catalogue);
    bool SetResourceImporterCatalogue(CatalogueFunction catalogue);
    bool SetPropertyModifierCatalogue(CatalogueFunction catalogue);

    // --- render device and extension -----------------------------------------------------------
    void SetRenderDeviceCreator(RenderDeviceCreator creator) { m_renderDeviceCreator = creator; }
    bool HasRenderDeviceCreator() const { return m_renderDeviceCreator != nullptr; }
    // The creator's new device, or null without a creator.
    Core::BaseRenderDevice* CreateRenderDevice() const;
    void SetExtensionCallback(ExtensionCallback callback) { m_extension = callback; }
    // The callback's answer, 0 without one.
    intptr_t CallExtension(intptr_t a, intptr_t b, intptr_t c);

    // --- creation --------------------------------------------------------------------------------
    // A new object of the first catalogue row whose class id equals the text ignoring
    // letter case; null when disabled, when no row matches or when the row constructs
    // nothing (logged). A new node takes the table record's name, its colour when not 0
    // and its shape when not -1; the caller holds its first reference.
    Effect* CreateEffect(std::string_view classId) const;
    ResourceImporter* CreateResourceImporter(std::string_view classId) const;
    PropertyModifier* CreatePropertyModifier(std::string_view classId) const;

    // --- tables ----------------------------------------------------------------------------------
    // Out-of-range indices are reported and answer null.
    uint32_t GetNumEffects() const { return static_cast<uint32_t>(m_effectInfos.size()); }
    const EffectClassInfo* GetEffectInfo(uint32_t index) const;
    uint32_t GetNumResourceImporters() const { return static_cast<uint32_t>(m_importerInfos.size()); }
    const ImporterClassInfo* GetResourceImporterInfo(uint32_t index) const;
    uint32_t GetNumPropertyModifiers() const { return static_cast<uint32_t>(m_modifierInfos.size()); }
    const ModifierClassInfo* GetPropertyModifierInfo(uint32_t index) const;
    // Copy the first record whose class id equals the text exactly; false when none does.
    bool FindEffectInfo(std::string_view classId, EffectClassInfo& record) const;
    bool FindResourceImporterInfo(std::string_view classId, ImporterClassInfo& record) const;
    bool FindPropertyModifierInfo(std::string_view classId, ModifierClassInfo& record) const;
    // Whether some node record's class id equals the text exactly.
    bool HasEffect(std::string_view classId) const;

    // Applies one Factory element of a factory settings document to the node table: each
    // child overrides name, groupName, colour and nodeShape of every record of its classId.
    bool ApplyClassOverrides(Core::XmlNode* element);

    // --- classes registered without a catalogue ---------------------------------------------
    // Appends a node record together with the function that constructs its class; such a
    // row is created like a catalogue row (letter case ignored) when no catalogue row
    // matches. A null constructor is refused.
    bool AddEffectClass(const EffectClassInfo& info, EffectConstructor construct);

    // Former names of the modifier table accessors.
    uint32_t GetNumModifiers() const { return GetNumPropertyModifiers(); }
    const ModifierEntry& GetModifierEntry(uint32_t index) const { return m_modifierInfos[index]; }

private:
    struct DirectEffect;

    // Applies the node-table record of the catalogue's class id to a new node.
    void ApplyEffectRecord(Effect* effect, std::string_view classId) const;
    // The first catalogue index whose class id equals the text ignoring case; -1 for none.
    static int32_t FindCatalogueIndex(CatalogueFunction catalogue, std::string_view classId);

    std::string m_name;
    std::string m_pluginFileName;
    CatalogueFunction m_effectCatalogue = nullptr;
    CatalogueFunction m_importerCatalogue = nullptr;
    CatalogueFunction m_modifierCatalogue = nullptr;
    std::vector<EffectClassInfo> m_effectInfos;
    std::vector<ImporterClassInfo> m_importerInfos;
    std::vector<ModifierClassInfo> m_modifierInfos;
    RenderDeviceCreator m_renderDeviceCreator = nullptr;
    ExtensionCallback m_extension = nullptr;
    bool m_enabled = true;
    std::vector<std::unique_ptr<DirectEffect>> m_directEffects;
};

class FactoryManager : public Core::RefCounter {
public:
    // The process's instance, or null while none exists.
    static FactoryManager* GetInstance() { return m_instance; }
    // The instance with a reference for the caller; created and initialised when none
    // exists (with no factories: the application adds those).
    static FactoryManager* Acquire();

    // Becomes the process's instance; a second manager is reported and does not.
    FactoryManager();

    // True while no factory has been added; otherwise reported, false.
    bool Initialise();
    // Appends the factory and owns it; null is reported and refused.
    bool AddFactory(Factory* factory);
    bool AddFactory(std::unique_ptr<Factory> factory) { return AddFactory(factory.release()); }
    // Removes and deletes the factory; false when it is not listed.
    bool RemoveFactory(Factory* factory);
    void RemoveAllFactories();
    uint32_t GetNumFactories() const { return static_cast<uint32_t>(m_factories.size()); }
    // Null (reported) for an index out of range.
    Factory* GetFactory(uint32_t index) const;

    // Walk every factory's table in order for a record whose class id equals the text
    // exactly and let that factory create the object; a null answer goes on with the
    // following records and factories. Null when none creates it; nothing is logged here.
    Effect* CreateEffect(std::string_view classId) const;
    ResourceImporter* CreateResourceImporter(std::string_view classId) const;
    PropertyModifier* CreatePropertyModifier(std::string_view classId) const;
    bool HasEffect(std::string_view classId) const;

    // Append a copy of every record of every factory, in order; true.
    bool GetEffectInfos(std::vector<EffectClassInfo>& records) const;
    bool GetResourceImporterInfos(std::vector<ImporterClassInfo>& records) const;
    bool GetPropertyModifierInfos(std::vector<ModifierClassInfo>& records) const;

    // Appends the plug-in files that provide the class ids, always with "fxbase.dll", each
    // once and in ascending byte order; true.
    bool GetRequiredPluginFiles(const std::vector<std::string>& classIds, std::vector<std::string>& files) const;
    // Applies every Factory element of the document's root to the factories of its name.
    bool ApplyFactorySettings(Core::XmlDocument* document);

protected:
    ~FactoryManager() override;

private:
    static FactoryManager* m_instance;

    std::vector<Factory*> m_factories;
};

// Creation by class id as a document does it: each enabled factory in order is asked
// directly (letter case ignored) until one makes the object. A new node gets a fresh GUID,
// one time segment 0..500, its properties evaluated at time 0 and its initialisation; a
// node that fails to initialise is reported, released and not returned. Null (reported)
// when no factory makes it.
Effect* CreateEffectWithFactories(const FactoryManager* factories, std::string_view classId);
ResourceImporter* CreateResourceImporterWithFactories(const FactoryManager* factories, std::string_view classId);

} // namespace Orvane::FXBase

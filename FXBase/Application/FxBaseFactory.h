#pragma once
// The framework factory's catalogues: 61 node types (sound, audio effects, feeds, text
// strings, input and value modifiers, comments and regions, time and logic nodes, and the
// group, layer instance and placeholder nodes), 5 resource importer types and no
// modifier types. The application fills the first factory with them and adds it before
// the effect-side factory, so lookups try the framework types first.

#include <cstdint>

namespace Orvane::FXBase {

class Factory;

// Registers the node, importer and modifier catalogues below, in this order (each is
// enumerated at once); answers the result of the last registration (true). Sets no
// render-device creator.
bool InitFxBaseFactory(Factory& factory);
// "FX-Base Plugin Factory"; registration does not use it.
const char* GetFxBaseFactoryName();

// Catalogue functions (see FactoryManager.h): rows 0..60, and rows 0..4; every other
// index or query answers null. The modifier catalogue answers null everywhere.
void* FxBaseNodeCatalogue(int32_t query, int32_t index);
void* FxBaseImporterCatalogue(int32_t query, int32_t index);
void* FxBaseModifierCatalogue(int32_t query, int32_t index);

} // namespace Orvane::FXBase

#pragma once
// The effect-side factory: the renderer's 615 node types, its 36 resource importer types,
// no modifier types, and the render-device creator. The application adds it to the
// factory manager after the framework factory.

#include <cstdint>

namespace Orvane::Core {
class BaseRenderDevice;
}

namespace Orvane::FXBase {
class Factory;
}

namespace Orvane::FwdFX {

// Registers FwdNodeCatalogue, FwdImporterCatalogue and a modifier catalogue that answers
// null everywhere, in this order (each is enumerated at once), then sets
// CreateFwdRenderDevice as the render-device creator; answers the result of the modifier
// registration (true).
bool FillFwdFactory(FXBase::Factory& factory);
// The same registration under the name the framework's start-up uses.
bool InitFwdFactory(FXBase::Factory& factory);

// A new Fwd::RenderDevice owned by the caller.
Core::BaseRenderDevice* CreateFwdRenderDevice();

// Catalogue functions (see FXBase/Application/FactoryManager.h): node rows 0..614 and
// importer rows 0..35; every other index or query answers null.
void* FwdNodeCatalogue(int32_t query, int32_t index);
void* FwdImporterCatalogue(int32_t query, int32_t index);
void* FwdModifierCatalogue(int32_t query, int32_t index);

} // namespace Orvane::FwdFX

#include "FXBase/Application/FxBaseFactory.h"

#include "FXBase/Application/FactoryManager.h"

// The node and importer catalogues are generated from their data files
// (catalogues/*.tsv) at build time.

namespace Orvane::FXBase {

bool InitFxBaseFactory(Factory& factory)
{
    factory.SetEffectCatalogue(&FxBaseNodeCatalogue);
    factory.SetResourceImporterCatalogue(&FxBaseImporterCatalogue);
    return factory.SetPropertyModifierCatalogue(&FxBaseModifierCatalogue);
}

const char* GetFxBaseFactoryName()
{
    return "FX-Base Plugin Factory";
}

void* FxBaseModifierCatalogue(int32_t /*query*/, int32_t /*index*/)
{
    return nullptr;
}

} // namespace Orvane::FXBase

#include "fwdfx/FwdFactory.h"

#include "FXBase/Application/FactoryManager.h"
#include "fwd/RenderDevice.h"

#include <new>

// The node and importer catalogues are generated from their data files
// (catalogues/*.tsv) at build time.

namespace Orvane::FwdFX {

bool FillFwdFactory(FXBase::Factory& factory)
{
    factory.SetEffectCatalogue(&FwdNodeCatalogue);
    factory.SetResourceImporterCatalogue(&FwdImporterCatalogue);
    const bool result = factory.SetPropertyModifierCatalogue(&FwdModifierCatalogue);
    factory.SetRenderDeviceCreator(&CreateFwdRenderDevice);
    return result;
}

bool InitFwdFactory(FXBase::Factory& factory)
{
    return FillFwdFactory(factory);
}

Core::BaseRenderDevice* CreateFwdRenderDevice()
{
    return new (std::nothrow) Fwd::RenderDevice();
}

void* FwdModifierCatalogue(int32_t /*query*/, int32_t /*index*/)
{
    return nullptr;
}

} // namespace Orvane::FwdFX

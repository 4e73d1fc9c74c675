// The project file: the application's load into a fresh document with the player's node
// and importer factories (settings pass, full pass, then the resources are finished).
#include "fuzz/FuzzTarget.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/ProjectLoad.h"
#include "fuzz/PlayerFactories.h"

ORVANE_FUZZ_TARGET(project)
{
    Orvane::Fuzz::UsePlayerFactories();
    Orvane::FXBase::Document document;
    if (!document.Initialise())
        return false;
    const bool loaded = Orvane::FXBase::LoadProject(&document, reinterpret_cast<const char*>(data), size);
    Orvane::FXBase::Document::SetCurrent(nullptr);
    return loaded;
}

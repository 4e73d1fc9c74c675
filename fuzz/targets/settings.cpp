// The settings reader: the settings-only pass of the project reader, which the player runs
// before anything else of a project. The pass ends its parse on purpose after the
// settings, so a text counts as accepted when it was read without a complaint.
#include "fuzz/FuzzTarget.h"

#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LoadContext.h"
#include "fuzz/PlayerFactories.h"

ORVANE_FUZZ_TARGET(settings)
{
    Orvane::Fuzz::UsePlayerFactories();
    Orvane::FXBase::Document document;
    if (!document.Initialise())
        return false;
    Orvane::FXBase::LoadContext context;
    const size_t before = Orvane::Fuzz::GetLogCount();
    Orvane::FXBase::LoadDocumentXml(&context, &document, reinterpret_cast<const char*>(data), size,
                                    Orvane::FXBase::DocXmlInterface::kModeSettingsOnly);
    return Orvane::Fuzz::GetLogCount() == before;
}

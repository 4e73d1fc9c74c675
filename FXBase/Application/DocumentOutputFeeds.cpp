#include "FXBase/Application/Document.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/SaveContext.h"

namespace Orvane::FXBase {

void Document::SaveOutputFeeds(SaveContext* context) const
{
    if (!context || !context->GetStream())
        return;
    m_outputFeedManager->WriteElement(*context->GetStream());
}

} // namespace Orvane::FXBase

#include "resource/BaseObjectLoaderHandler.h"

namespace Orvane::OrvaneResource {

BaseObjectLoaderHandler::~BaseObjectLoaderHandler() = default;

void BaseObjectLoaderHandler::Clear()
{
    m_missingFileNames.clear();
    m_missingTextureNames.clear();
}

} // namespace Orvane::OrvaneResource

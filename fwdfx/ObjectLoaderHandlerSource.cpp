#include "fwdfx/ObjectLoaderHandlerSource.h"

#include "fwd/ObjectLoaderHandler.h"

namespace Orvane::FwdFX {

namespace {

OrvaneResource::BaseObjectLoaderHandler* AcquireSharedHandler()
{
    return Fwd::ObjectLoaderHandler::Acquire();
}

LoaderHandlerCreator g_creator = &AcquireSharedHandler;

} // namespace

OrvaneResource::BaseObjectLoaderHandler* CreateLoaderHandler()
{
    return g_creator();
}

LoaderHandlerCreator SetLoaderHandlerCreator(LoaderHandlerCreator creator)
{
    LoaderHandlerCreator previous = g_creator;
    g_creator = creator ? creator : &AcquireSharedHandler;
    return previous;
}

} // namespace Orvane::FwdFX

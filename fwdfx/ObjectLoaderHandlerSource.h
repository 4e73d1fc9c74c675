#pragma once
// Where the object and scene resources get their loader handler: by default the renderer's
// process-wide shared handler (with a reference for the caller, made when there is none).
// The creation function can be replaced, so that the resources can load through another
// handler (a plain CPU one in tests).

namespace Orvane::OrvaneResource {
class BaseObjectLoaderHandler;
}

namespace Orvane::FwdFX {

using LoaderHandlerCreator = OrvaneResource::BaseObjectLoaderHandler* (*)();

// The handler, with one reference for the caller.
OrvaneResource::BaseObjectLoaderHandler* CreateLoaderHandler();
// Replaces the creation function (null restores the shared renderer handler); answers the
// one it replaced.
LoaderHandlerCreator SetLoaderHandlerCreator(LoaderHandlerCreator creator);

} // namespace Orvane::FwdFX

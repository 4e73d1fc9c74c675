#pragma once
// The sub-resources that mesh and scene resources publish after each load: an object
// resource per object they share through the loader handler and an image per texture the
// loaded data uses, so that nodes can refer to them. Every rebuild makes them afresh; only
// their ids carry over, from placeholders of the same file name left by the project file.

#include <string>
#include <vector>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::OrvaneResource {
class BaseObjectLoaderHandler;
class Object;
} // namespace Orvane::OrvaneResource

namespace Orvane::FwdFX {

struct NewSubResource {
    FXBase::Resource* m_resource = nullptr; // one reference, handed over
    std::string m_fileName;                 // what placeholders are matched by
};

// An object resource bound to the shared entry, made through a fresh object importer whose
// "Filename" is the file name; it takes its own handler reference and the caller's use of
// the entry. Nothing without an entry.
void AppendObjectSubResource(std::vector<NewSubResource>& list, const std::string& fileName,
                             OrvaneResource::Object** entry, OrvaneResource::BaseObjectLoaderHandler* handler);
// An image for each texture the handler supplies, in order; names it gives none for are
// skipped.
void AppendImageSubResources(std::vector<NewSubResource>& list, const std::vector<std::string>& textureFiles,
                             OrvaneResource::BaseObjectLoaderHandler* handler);
// Gives each new sub-resource its id (see the .cpp), releases the parent's current
// sub-resources and makes the new ones its list.
void ReplaceSubResources(FXBase::Resource& parent, std::vector<NewSubResource>& fresh);

} // namespace Orvane::FwdFX

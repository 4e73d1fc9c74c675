#pragma once
// The interface the application implements and a document keeps as its host: loading
// progress and the loading-screen resources reach the application through it.

namespace Orvane::FXBase {

class Resource;

class ResourceCallback {
public:
    virtual ~ResourceCallback() = default;
    // Once the project's resources have all been finished (after the full load of the
    // document that has this host); the document is then the current one.
    virtual void OnResourcesLoaded() {}
    // After each resource (and, with null and 1.0, after each node the loader adds);
    // progress runs 0 to 1.
    virtual void OnLoadProgress(Resource* resource, float progress) = 0;
    // The resources to show while loading.
    virtual void SetLoadingScreenResource(Resource* resource) = 0;
    virtual void SetLoadingScreenResource2(Resource* resource) = 0;
};

} // namespace Orvane::FXBase

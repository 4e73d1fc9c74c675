#pragma once
// The loader-handler base: what the model readers are given to create the objects they
// fill (through ObjectLoader) and to report names they could not find. The renderer's
// handler derives from it.
//
// A resource points the handler at its importer's options just before a load and clears
// the pointer afterwards; the readers take their options from there. Main thread only.

#include "Core/System/RefCounter.h"
#include "resource/Object.h"
#include "resource/SharedEntry.h"

#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

struct ObjectLoadOptions;

class BaseObjectLoaderHandler : public Core::RefCounter, public ObjectLoader {
public:
    BaseObjectLoaderHandler() = default;
    ~BaseObjectLoaderHandler() override;
    BaseObjectLoaderHandler(const BaseObjectLoaderHandler&) = delete;
    BaseObjectLoaderHandler& operator=(const BaseObjectLoaderHandler&) = delete;

    // Empties both name lists; resources call it before each load.
    void Clear();

    // The options of the load in progress (not owned), or null.
    const ObjectLoadOptions* m_importSettings = nullptr;
    // Files (objects, point caches) and textures that a load could not find.
    std::vector<std::string> m_missingFileNames;
    std::vector<std::string> m_missingTextureNames;
};

} // namespace Orvane::OrvaneResource

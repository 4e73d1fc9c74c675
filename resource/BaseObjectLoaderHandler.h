#pragma once
// The loader-handler base: what the model readers are given to create the objects they
// fill (through ObjectLoader) and to report names they could not find. The renderer's
// handler derives from it.
//
// A resource points the handler at its importer's options just before a load and clears
// the pointer afterwards; the readers take their options from there. Main thread only.

#include "Core/System/RefCounter.h"
#include "resource/Object.h"
#include "resource/PointLevelAnimation.h"

#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class BaseMorph;
struct ObjectLoadOptions;

class BaseObjectLoaderHandler : public Core::RefCounter, public ObjectLoader {
public:
    BaseObjectLoaderHandler() = default;
    ~BaseObjectLoaderHandler() override;
    BaseObjectLoaderHandler(const BaseObjectLoaderHandler&) = delete;
    BaseObjectLoaderHandler& operator=(const BaseObjectLoaderHandler&) = delete;

    // A new, empty morph target for a layer, of the renderer's kind; the caller owns it.
    // None here: a layer record's morphs are then stepped over.
    virtual BaseMorph* CreateMorph(ObjectLayer* /*layer*/) { return nullptr; }
    // A new, empty point-level animation of the renderer's kind; the caller owns it.
    virtual PointLevelAnimation* CreatePointLevelAnimation() { return new PointLevelAnimation(); }

    // Empties both name lists; resources call it before each load.
    void Clear();

    // The options of the load in progress (not owned), or null.
    const ObjectLoadOptions* m_importSettings = nullptr;
    // Files (objects, point caches) and textures that a load could not find.
    std::vector<std::string> m_missingFileNames;
    std::vector<std::string> m_missingTextureNames;
};

// One loaded file shared by its users: the key it was created under and every path under
// which it was asked for.
class SharedEntry : public Core::RefCounter {
public:
    SharedEntry() = default;
    ~SharedEntry() override;

    // Appends a copy of the name.
    void AddUserName(const std::string& name) { m_names.push_back(name); }

    std::string m_key;
    std::vector<std::string> m_names;
};

} // namespace Orvane::OrvaneResource

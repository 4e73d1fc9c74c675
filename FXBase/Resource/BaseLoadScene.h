#pragma once
// The LightWave scene importer ("Lightwave Scene"): holds the import options, moves them
// between its properties and its options record, loads the scene into a resource made by
// the subclass (CreateResourceObject) and keeps what the loader handler could not find.
// Its message lists are never emptied: repeated loads add to them.

#include "FXBase/Resource/ResourceImporter.h"
#include "resource/ObjectLoadOptions.h"

#include <string>
#include <vector>

namespace Orvane::FXBase {

class BaseSceneResource;

class BaseLoadScene : public ResourceImporter {
public:
    // "Filename", "Compress Textures", "Fix Up Rotation Keys", "Retain Vertex Data",
    // "Triangulate", "Scene Scale" ("1") in the unnamed group.
    BaseLoadScene();

    // Makes the resource and loads "Filename" into it (an empty name gives the unloaded
    // resource). A scene that does not load is logged ("unable to load lightwave scene: "
    // and the name) and gives none.
    bool CreateResource(Resource** resource) override;
    // Nothing before a scene was loaded; then the scene's file name and its files (each
    // object's file name and textures, then each point cache).
    void GetFiles(std::vector<std::string>& files) override;
    void GetFileList(std::vector<std::string>& files, bool inDocumentFolder) override;
    // Writes the compiled scene beside the project (project folder + the scene's directory
    // and name + ".lwc") and lists it, then the scene's files that are not objects
    // (".lwo"). A scene directory that leads outside the project folder ("..") is refused
    // with a log line: nothing is written and the compiled scene is not listed.
    void GetDocumentFileList(std::vector<std::string>& files) override;
    // ".lws", any letter case.
    bool AcceptsExtension(const std::string& extension) override;
    void GetLoadErrors(std::vector<std::string>& errors) override;
    // The files the loads could not find.
    void GetLoadMessages(std::vector<std::string>& messages) override;

    // A new, unloaded resource bound to this importer, with one reference for the caller.
    virtual BaseSceneResource* CreateResourceObject() = 0;

    void ReadOptions();
    void WriteOptions();
    OrvaneResource::ObjectLoadOptions& GetOptions() { return m_options; }

protected:
    ~BaseLoadScene() override = default;

private:
    // The loaded scene resource, or null (with the assertion for a scene without a name at
    // that line).
    const BaseSceneResource* LoadedScene(int line) const;
    void ListFiles(std::vector<std::string>& files, const std::string& basePath, int line) const;

    OrvaneResource::ObjectLoadOptions m_options;
    std::vector<std::string> m_loadErrors;
    std::vector<std::string> m_missingFiles;
};

} // namespace Orvane::FXBase

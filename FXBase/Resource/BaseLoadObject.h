#pragma once
// The mesh object importer ("3D Object"): LightWave objects, Wavefront OBJ and SVG shape
// files (the renderer's file dialog also offers Cinema 4D and FBX files, which the loader
// handler reads as single objects). It holds the import options, moves them between its
// properties and its options record, loads the file into a resource made by the subclass
// (CreateResourceObject) and keeps what the loader handler could not find.

#include "FXBase/Resource/ResourceImporter.h"
#include "resource/ObjectLoadOptions.h"

#include <string>
#include <vector>

namespace Orvane::FXBase {

class BaseObjectResource;

class BaseLoadObject : public ResourceImporter {
public:
    // "Filename", "Compress Textures", "Retain Vertex Data" ("1"), "Flip UVs",
    // "Triangulate", "Scene Scale" ("1"), "Flip X Axis", "Flip Z Axis", "Fix Up Rotation
    // Keys", "Axis Convert", "Flatten Scene" in the unnamed group.
    BaseLoadObject();

    // Makes the resource and loads "Filename" into it (an empty name gives the unloaded
    // resource). A file that does not load is logged ("unable to load Lightwave LWO
    // object: " and the name) and gives none; the handler's messages are kept either way.
    bool CreateResource(Resource** resource) override;
    // "Filename" when not empty, then the held object's texture files.
    void GetFiles(std::vector<std::string>& files) override;
    // As GetFiles, the texture files resolved against the project folder when asked.
    void GetFileList(std::vector<std::string>& files, bool inDocumentFolder) override;
    // As GetFiles, resolved against the project folder.
    void GetDocumentFileList(std::vector<std::string>& files) override;
    // ".lwo", ".obj", ".svg", any letter case.
    bool AcceptsExtension(const std::string& extension) override;
    // The handler's error messages of the last load.
    void GetLoadErrors(std::vector<std::string>& errors) override;
    // The files the last load could not find.
    void GetLoadMessages(std::vector<std::string>& messages) override;

    // A new, unloaded resource bound to this importer, with one reference for the caller.
    virtual BaseObjectResource* CreateResourceObject() = 0;

    void ReadOptions();
    void WriteOptions();
    OrvaneResource::ObjectLoadOptions& GetOptions() { return m_options; }

protected:
    ~BaseLoadObject() override = default;

private:
    void ListFiles(std::vector<std::string>& files, const std::string& basePath) const;

    OrvaneResource::ObjectLoadOptions m_options;
    std::vector<std::string> m_loadErrors;
    std::vector<std::string> m_missingFiles;
};

} // namespace Orvane::FXBase

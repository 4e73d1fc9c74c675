#pragma once
// A LightWave scene: its file name, the scene nodes it made, the objects it loaded through
// the loader handler (each a shared entry, with its file name) and the MDD point caches it
// loaded. This build reads no scene text yet: Load fails with one log line naming the file,
// and the contents come from AddSceneObject, AddMDDFile and AddSceneNode. Everything else
// (releasing, listing the files) works on whatever the scene holds. Main thread only.

#include "resource/SharedEntry.h"

#include <string>
#include <vector>

namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
class Object;

class LwsParser {
public:
    LwsParser() = default;
    // Asserts "m_sceneNodes.size() == 0" and "m_sceneObjects.size() == 0" when the contents
    // were not released; what is left is then let go of without a handler.
    virtual ~LwsParser();
    LwsParser(const LwsParser&) = delete;
    LwsParser& operator=(const LwsParser&) = delete;

    // Reads the scene and loads its objects and caches through the handler. Here: the file
    // name is kept, one log line names the file, false.
    virtual bool Load(const std::string& path, BaseObjectLoaderHandler* handler);
    // Writes the parsed scene in compiled form. False here: there is nothing parsed.
    virtual bool SaveCompiled(const std::string& path);

    const std::string& GetFilename() const { return m_fileName; }

    // Loads an object of the scene through the handler and keeps its entry; on failure the
    // message "Error: while loading scene ..." goes to the handler's load messages and the
    // path to its missing files. False then.
    bool AddSceneObject(const std::string& path, BaseObjectLoaderHandler* handler);
    // Loads a point cache of the scene through the handler; false when none was had.
    bool AddMDDFile(const std::string& path, BaseObjectLoaderHandler* handler);
    // Takes over a scene node.
    void AddSceneNode(Scenegraph::BaseNode* node);

    // Deletes the nodes, gives every object and point cache back to the handler and empties
    // the lists.
    void ReleaseContents(BaseObjectLoaderHandler* handler);

    // Each object's file name followed by its texture files, then each point cache's name.
    void GetFiles(std::vector<std::string>& list, const std::string& basePath) const;
    void GetObjectFiles(std::vector<std::string>& list) const;
    void GetObjectTextureFiles(std::vector<std::string>& list) const;

protected:
    struct SceneObject {
        std::string m_fileName;
        Object** m_entry;
    };
    struct SceneCache {
        std::string m_fileName;
        MDDFileEntry* m_entry;
    };

    std::string m_fileName;
    std::vector<Scenegraph::BaseNode*> m_sceneNodes; // owned
    std::vector<SceneObject> m_sceneObjects;
    std::vector<SceneCache> m_mddFiles;
};

} // namespace Orvane::OrvaneResource

#pragma once
// What the converted Cinema 4D, FBX and Alembic scenes share: the reader's success flag,
// the merged object the scene's meshes became (a counted reference, and the handler's
// shared entry of it when it registered one), the object's texture files, the end time and
// the frame rate. The scene readers derive from it through C4DFile, FBXFile and ABCFile.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class Object;

class SceneFile {
public:
    SceneFile() = default;
    // Lets go of the merged object.
    virtual ~SceneFile();
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    // Appends the merged object's texture files (nothing without one). Names are listed as
    // the materials hold them; basePath is the folder the caller resolves them against.
    virtual void GetTextureFiles(std::vector<std::string>& list, const std::string& basePath) const;

    // Takes a reference on the object and drops the one held before.
    void SetObject(Object* object);
    Object* GetObject() const { return m_object; }

    // The source path of the loaded scene; empty until a load succeeds.
    const std::string& GetPath() const { return m_path; }

    bool m_success = false;
    Object** m_objectEntry = nullptr; // the handler's shared slot of the merged object, or null
    double m_endTime = 0.0;          // seconds
    double m_frameRate = 25.0;       // frames per second

protected:
    std::string m_path;

private:
    Object* m_object = nullptr;
};

} // namespace Orvane::OrvaneResource

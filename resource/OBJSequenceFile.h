#pragma once
// A numbered series of Wavefront OBJ files read as one animated object: the chosen file's
// trailing number gives the first frame and the digit count, the frames follow number by
// number in the same folder (a gap of more than 5,000 numbers ends the series), each is read
// with the OBJ reader, and one object is built: the first frame's mesh with a point-level
// animation of every frame's positions and polygons. The object is registered with the
// loader handler under the chosen path. Main thread only.

#include "resource/SceneFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;

class OBJSequenceFile : public SceneFile {
public:
    // Numbers tried past the last readable frame before the series ends.
    static constexpr uint32_t kMaxGap = 5000;

    OBJSequenceFile() = default;
    // Gives back the registered object.
    ~OBJSequenceFile() override;

    // Reads the series the file at path belongs to and registers its object with the handler
    // (whose import settings must be set; retainVertexData overrides theirs). Unless rebuild
    // is set the handler's object cache for the path is tried first. False when the name has
    // no trailing number, no frame reads, or the object cannot be built.
    bool Load(BaseObjectLoaderHandler* handler, const std::string& path, bool retainVertexData, bool rebuild);

    // The object's texture files, then every frame file in frame order.
    void GetFiles(std::vector<std::string>& list, const std::string& basePath) const;

    uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_frameFiles.size()); }
    const std::vector<std::string>& GetFrameFiles() const { return m_frameFiles; }

    // The frame-file name pattern of a path: the folder and name before the trailing digits,
    // the number, its digit count and the extension (with its dot). False without digits
    // right before the extension.
    static bool SplitNumberedName(const std::string& path, std::string& prefix, uint32_t& number, uint32_t& digits,
                                  std::string& extension);

private:
    std::vector<std::string> m_frameFiles;
    BaseObjectLoaderHandler* m_handler = nullptr; // the handler the object was registered with
};

} // namespace Orvane::OrvaneResource

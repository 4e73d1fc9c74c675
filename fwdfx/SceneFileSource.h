#pragma once
// Where the Cinema 4D, FBX and Alembic scene resources get their converted scenes: by
// default the plain bridge classes, which report that no reader of the format is installed
// and fail their loads. A scene reader (or a test) installs its own creation functions here.

namespace Orvane::OrvaneResource {
class ABCFile;
class C4DFile;
class FBXFile;
} // namespace Orvane::OrvaneResource

namespace Orvane::FwdFX {

struct SceneFileCreators {
    OrvaneResource::C4DFile* (*m_c4d)() = nullptr;
    OrvaneResource::FBXFile* (*m_fbx)() = nullptr;
    OrvaneResource::ABCFile* (*m_abc)() = nullptr;
};

// A new, empty converted scene; the caller owns it.
OrvaneResource::C4DFile* CreateC4DFile();
OrvaneResource::FBXFile* CreateFBXFile();
OrvaneResource::ABCFile* CreateABCFile();

// Replaces the creation functions (a null member restores the plain bridge class of that
// format); answers the ones it replaced.
SceneFileCreators SetSceneFileCreators(const SceneFileCreators& creators);

} // namespace Orvane::FwdFX

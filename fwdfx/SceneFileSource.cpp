#include "fwdfx/SceneFileSource.h"

#include "resource/ABCFile.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"

namespace Orvane::FwdFX {

namespace {

OrvaneResource::C4DFile* CreatePlainC4DFile() { return new OrvaneResource::C4DFile(); }
OrvaneResource::FBXFile* CreatePlainFBXFile() { return new OrvaneResource::FBXFile(); }
OrvaneResource::ABCFile* CreatePlainABCFile() { return new OrvaneResource::ABCFile(); }

SceneFileCreators g_sceneFileCreators{&CreatePlainC4DFile, &CreatePlainFBXFile, &CreatePlainABCFile};

} // namespace

OrvaneResource::C4DFile* CreateC4DFile() { return g_sceneFileCreators.m_c4d(); }
OrvaneResource::FBXFile* CreateFBXFile() { return g_sceneFileCreators.m_fbx(); }
OrvaneResource::ABCFile* CreateABCFile() { return g_sceneFileCreators.m_abc(); }

SceneFileCreators SetSceneFileCreators(const SceneFileCreators& creators)
{
    const SceneFileCreators previous = g_sceneFileCreators;
    g_sceneFileCreators.m_c4d = creators.m_c4d ? creators.m_c4d : &CreatePlainC4DFile;
    g_sceneFileCreators.m_fbx = creators.m_fbx ? creators.m_fbx : &CreatePlainFBXFile;
    g_sceneFileCreators.m_abc = creators.m_abc ? creators.m_abc : &CreatePlainABCFile;
    return previous;
}

} // namespace Orvane::FwdFX

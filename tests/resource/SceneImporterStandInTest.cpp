// Scene files and the Alembic writer without their importer libraries: scene caches are
// never taken, and an Alembic export fails loudly without leaving a file behind.

#include "resource/ABCFile.h"
#include "resource/AlembicWriter.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"
#include "resource/FileSignature.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace SceneImporterStandInTests {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

template <class SceneFile>
void ExpectCacheRefused()
{
    TempFolder folder;
    std::ofstream(folder.Native("ship.fbx.scenecache.001")) << "cache bytes";
    SceneFile scene;
    Res::FileSignatureRecord signature{1, 2, 3};
    EXPECT_FALSE(scene.LoadFromCache(folder.Path("ship.fbx.scenecache.001"), folder.Path("ship.fbx"), nullptr,
                                     signature));
    EXPECT_TRUE(scene.GetPath().empty());
}

TEST(SceneImporterStandIn, SceneCachesAreNeverTaken)
{
    ExpectCacheRefused<Res::FBXFile>();
    ExpectCacheRefused<Res::ABCFile>();
    ExpectCacheRefused<Res::C4DFile>();
}

TEST(SceneImporterStandIn, AlembicExportFailsAndWritesNothing)
{
    TempFolder folder;
    LogCapture log;
    {
        Res::AlembicWriter writer;
        EXPECT_FALSE(writer.OpenArchive(folder.Path("frames.abc")));
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(writer.AddPolyMesh("Mesh1"));
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const int32_t indices[3] = {0, 1, 2};
        const int32_t faceCounts[1] = {3};
        EXPECT_FALSE(writer.WritePolyMeshSample("Mesh1", positions, nullptr, nullptr, indices, faceCounts, 3, 3, 1,
                                                false));
        writer.Finish();
    }
    EXPECT_TRUE(log.Contains("Alembic export is unavailable"));
    struct stat info{};
    EXPECT_NE(::stat(folder.Native("frames.abc").c_str(), &info), 0);
}

} // namespace SceneImporterStandInTests

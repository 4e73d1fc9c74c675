#pragma once
// The renderer's object loader handler: the one process-wide factory and sharing point of
// renderer-side objects that model readers, resources and some renderer nodes use. Here
// only what the renderer nodes need of it so far: obtaining the current handler and the
// shared default texture. Loading, sharing of objects, textures and point caches, and the
// factory operations grow from here.
//
// There is one handler at a time. A user takes the current handler with Acquire (a new one
// is made when none exists, and its constructor makes it the current one) and gives it back
// with Release; the destructor clears the current-handler pointer, so the next user after
// the last release gets a fresh, empty handler. Main thread only.

#include "fwd/MeshGeometry.h" // complete, for the covariant factory below
#include "resource/BaseObjectLoaderHandler.h"

#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class MeshGeometry;

class ObjectLoaderHandler : public OrvaneResource::BaseObjectLoaderHandler {
public:
    // The reserved name of the generated default texture.
    static constexpr const char* kDefaultTextureName = "_generated_default_texture_";

    // Makes itself the current handler.
    ObjectLoaderHandler();
    // Releases the default texture and clears the current handler when it is this one.
    ~ObjectLoaderHandler() override;

    ObjectLoaderHandler(const ObjectLoaderHandler&) = delete;
    ObjectLoaderHandler& operator=(const ObjectLoaderHandler&) = delete;

    // The current handler with one more reference, or a new one (which is then current).
    static ObjectLoaderHandler* Acquire();
    // The current handler without a reference, or null.
    static ObjectLoaderHandler* GetCurrent();

    // The 1 x 1 opaque white texture (B8G8R8A8_UNORM, shader resource only), made on first
    // use and kept by the handler; the caller receives a reference of its own. Null when
    // there is no render device or the texture cannot be made (tried again next call).
    virtual D3D11::Texture* GetDefaultTexture();

    // Objects loaded through the handler get the renderer's layers (Fwd::ObjectLayer).
    OrvaneResource::ObjectLayer* CreateLayer() override;

    // The layers' mesh parts are the renderer's (Fwd::Mesh).
    OrvaneResource::Mesh* CreateMesh() override;

    // A new, empty mesh geometry with the next process-wide unique id (the first is 1; ids
    // are never reused). The caller owns it.
    MeshGeometry* CreateMeshGeometry() override;

    // Morphs and point-level animations of the renderer's kind (Fwd::Morph,
    // Fwd::PointLevelAnimation), which make their GPU buffers when prepared.
    OrvaneResource::BaseMorph* CreateMorph(OrvaneResource::ObjectLayer* layer) override;
    OrvaneResource::PointLevelAnimation* CreatePointLevelAnimation() override;

    // A new engine node of the kind of an imported scene node, with the source's data
    // copied in: instancer, object, light, camera, bone, MDD node, spline deformer, spline,
    // else a plain transform node; null for a source that is no transform node. The
    // caller owns it.
    static Scenegraph::BaseNode* CreateSceneNode(Scenegraph::BaseNode* source);

private:
    D3D11::Texture* m_defaultTexture = nullptr;

    static ObjectLoaderHandler* s_current;
};

} // namespace Orvane::Fwd

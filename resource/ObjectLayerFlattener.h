#pragma once
// Flattening an imported scene: every mesh object node under a root bakes its world
// transform into the retained vertex and polygon data of the layer it draws, and all of
// them merge into one new layer of one new object, with one mesh part and one new
// material per source material in use. Only retained data counts: a layer adds vertices
// when it has vertex records, and polygons, parts and materials only when it also has
// polygons. Main thread only.

#include <utility>
#include <vector>

namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
class Object;
class ObjectLayer;
class ObjectNode;

// The new object (one reference for the caller) and its one layer (owned by the object).
using FlattenedObject = std::pair<Object*, ObjectLayer*>;

// Evaluates the world transforms under the root and merges the drawn layers of its object
// nodes into a new object made through the handler. `source` is the scene's shared object,
// whose material list the layers' polygons and parts refer to. Both halves of the result
// are null when the handler makes no object or layer.
void FlattenObjectLayers(FlattenedObject& out, Object* source, Scenegraph::BaseNode* root,
                         BaseObjectLoaderHandler& handler);

// Depth first, a node before its children, children in child order: appends each mesh
// object node that draws a layer.
void CollectObjectNodes(Scenegraph::BaseNode* node, std::vector<ObjectNode*>& out);

} // namespace Orvane::OrvaneResource

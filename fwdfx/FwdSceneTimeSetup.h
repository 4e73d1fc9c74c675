#pragma once
// How scene-like resources (OBJ sequences, Cinema 4D, FBX and Alembic scenes) set up an
// "Imported 3D Scene" node: the resource id, the loop end and the locked frame rate.

namespace Orvane::FXBase {
class Node;
class Resource;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

// Nothing unless the node owns its data and is an "Imported 3D Scene" node. Then, each only
// when the node has the property: "3D Scene" := the resource's id; with timing, "Loop End"
// := the end time as "%f", raised to 0.1 when it is not above 0.1, and "Locked Frame
// Rate" := the frame rate rounded to the nearest whole number.
void SetupSceneTimeNode(const FXBase::Resource& resource, FXBase::Node* node, bool hasTiming, float endTime,
                        double frameRate);

} // namespace Orvane::FwdFX

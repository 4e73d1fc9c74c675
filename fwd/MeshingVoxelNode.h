#pragma once
// The voxel node of procedural meshing: here the brick-mapped voxel grid it produces, as
// the voxel renderers and the curl-noise affector read it. Nothing builds the grid yet; a
// producer (or a test) fills the record. The affector replaces the position texture each
// frame; every other field is only read.

#include "Core/Math/Matrix.h"
#include "scenegraph/Node.h"

namespace Orvane::D3D11 {
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

// The grid record; every resource is borrowed, none owned by the record.
struct VoxelGrid {
    D3D11::VolumeTexture* m_voxelTexture = nullptr;         // "VOXELTEXTURE"
    D3D11::VolumeTexture* m_brickIndexTexture = nullptr;    // "BRICKINDEXTEXTURE"
    D3D11::StructuredBuffer* m_brickMapBuffer = nullptr;    // "BRICKMAPBUFFER"
    Core::Matrix4 m_gridToWorld;                            // "GRIDTOWORLD"
    Core::Matrix4 m_worldToGrid;                            // "WORLDTOGRID"
    // One RGBA16F texel per voxel, the grid's size ("VOXELPOSITIONTEXTURE"); borrowed from
    // the render-target cache, replaced by the affector with each advection step.
    D3D11::VolumeTexture* m_voxelPositionTexture = nullptr;
    D3D11::Texture* m_rayMarchTarget = nullptr;             // "RAYMARCHTARGET", or null
};

// Holds the grid record; its type id is the transform node's.
class MeshingVoxelNode : public Scenegraph::Node {
public:
    VoxelGrid m_voxelGrid;
};

} // namespace Orvane::Fwd

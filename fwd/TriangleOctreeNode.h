#pragma once
// The scene node that holds a triangle octree for shared use, and the targets that lighting
// nodes read from it and hand back to it.
//
// The octree keeps its world-to-grid transform (the inverse of the box that [-1, 1]^3 maps
// onto); building its bricks and binding them to an effect come with the ray tracer, so
// Bind sets nothing yet. The node's cell G-buffer supplies a normal target and a world-
// position target; neither is owned by the node. The voxel composite target and the
// accumulated indirect light target are borrowed from the device's render-target cache by
// the lighting node that fills them: the node keeps them between frames, Set* hands over
// the new ones (the caller gives back the old ones it took with Get*), and the node gives
// back whatever it still holds when it is destroyed.
//
// Main thread only.

#include "Core/Math/Matrix.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class BaseShader;

class TriangleOctree {
public:
    // Binds the octree's levels, bricks, cells, triangles and grid transforms on the
    // effect. The octree holds no GPU structure yet, so nothing is bound.
    void Bind(BaseShader& effect) const;

    const Core::Matrix4& GetWorldToGridTransform() const { return m_worldToGrid; }
    void SetWorldToGridTransform(const Core::Matrix4& worldToGrid) { m_worldToGrid = worldToGrid; }

private:
    Core::Matrix4 m_worldToGrid;
};

class TriangleOctreeNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::TriangleOctreeNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    TriangleOctreeNode();
    ~TriangleOctreeNode() override;

    TriangleOctreeNode(const TriangleOctreeNode&) = delete;
    TriangleOctreeNode& operator=(const TriangleOctreeNode&) = delete;

    uint64_t GetTypeId() const override;

    TriangleOctree& GetOctree() { return m_octree; }
    const TriangleOctree& GetOctree() const { return m_octree; }

    // The cell G-buffer's targets ("NORMALBUFFER", "WORLDPOSITIONBUFFER"); not owned.
    D3D11::RenderTarget* GetNormalTarget() const { return m_normalTarget; }
    D3D11::RenderTarget* GetWorldPositionTarget() const { return m_worldPositionTarget; }
    void SetNormalTarget(D3D11::RenderTarget* target) { m_normalTarget = target; }
    void SetWorldPositionTarget(D3D11::RenderTarget* target) { m_worldPositionTarget = target; }

    // "VOXELCOMPOSITEBUFFER" and "ACCUMULATEDINDIRECTLIGHTTARGET": borrowed targets the node
    // holds between frames (see the file comment).
    D3D11::RenderTarget* GetVoxelCompositeTarget() const { return m_voxelCompositeTarget; }
    D3D11::RenderTarget* GetAccumulatedLightTarget() const { return m_accumulatedLightTarget; }
    void SetVoxelCompositeTarget(D3D11::RenderTarget* target) { m_voxelCompositeTarget = target; }
    void SetAccumulatedLightTarget(D3D11::RenderTarget* target) { m_accumulatedLightTarget = target; }

    // Gives the voxel composite and accumulated light targets back to the cache.
    void ReleaseLightTargets();

private:
    TriangleOctree m_octree;
    D3D11::RenderTarget* m_normalTarget = nullptr;
    D3D11::RenderTarget* m_worldPositionTarget = nullptr;
    D3D11::RenderTarget* m_voxelCompositeTarget = nullptr;
    D3D11::RenderTarget* m_accumulatedLightTarget = nullptr;
};

} // namespace Orvane::Fwd

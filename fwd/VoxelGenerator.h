#pragma once
// Sparse voxels of an object layer, built on the GPU with the shared "VoxelGeneratorShader"
// effect. The layer's bounding box (grown by a margin) is divided into width x height x
// depth cells and processed as depth slices, eight at a time: the layer is rasterised into
// an array of eight R32_FLOAT slices, then each slice's occupied texels are appended to a
// voxel list and gathered into a quadtree of 16-byte cells (four child addresses) whose
// root is the slice's header. Finally every slice's voxels and cells are joined, in slice
// order, into one voxel buffer and one cell-address buffer that starts with the `depth`
// slice headers. Voxel and cell addresses written by the GPU are the running totals, so they
// are final addresses in the joined buffers.
//
// The voxel and cell counts of each slice are read back synchronously (two stalls per
// slice); builds happen only when the layer or the grid size changes. Main thread only.

#include "Core/Math/Matrix.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RawBuffer;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class ObjectLayer;
class RenderContext;

class VoxelGenerator {
public:
    // Slices rasterised per pass, the array size of the slice textures.
    static constexpr uint32_t kSlicesPerGroup = 8;
    // Texels of the slice textures that hold no surface.
    static constexpr float kEmptySlice = 100000.0f;
    static constexpr uint32_t kGroupSize = 64;

    // Takes the shared effect and quad (made by the first generator) and makes the counter
    // buffers.
    VoxelGenerator();
    ~VoxelGenerator();
    VoxelGenerator(const VoxelGenerator&) = delete;
    VoxelGenerator& operator=(const VoxelGenerator&) = delete;

    // Gives the result buffers back and releases the shared effect and quad (the last user
    // clears them) and the counter buffers. Safe to call twice.
    void Release();

    // Builds the structure of the layer; width and height both become the larger of the
    // two. The previous result is given back first.
    void Generate(RenderContext& context, ObjectLayer* layer, uint32_t width, uint32_t height, uint32_t depth,
                  float margin);

    // Compacts rasterised slice k (its array slot set as "SLICEOFFSET"); both outputs are
    // null when the slice holds no voxel or the effect lacks a compaction pass.
    void BuildSlice(D3D11::StructuredBuffer*& voxels, D3D11::StructuredBuffer*& cells, RenderContext& context,
                    uint32_t slice);

    // Quadtree levels of a slice of the given width: 1 + the halvings until it is 1 or less.
    static uint32_t LevelCount(uint32_t width);

    D3D11::StructuredBuffer* m_voxelBuffer = nullptr;       // 8-byte voxels, slice after slice
    D3D11::StructuredBuffer* m_cellAddressBuffer = nullptr; // slice headers, then 16-byte cells
    D3D11::StructuredBuffer* m_sliceHeaderBuffer = nullptr; // one root per slice
    uint32_t m_levelCount = 0;
    uint32_t m_voxelTotal = 0;
    uint32_t m_cellTotal = 0;
    D3D11::RawBuffer* m_counterBuffer = nullptr;          // owned
    D3D11::StructuredBuffer* m_counterReadback = nullptr; // owned, staging
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 0;
    const ObjectLayer* m_objectLayer = nullptr; // not owned
    BaseGeometry* m_quadGeometry = nullptr;
    BaseShader* m_shader = nullptr;
    Core::Matrix4 m_sdfTransform; // layer space to the unit grid cube

private:
    // The current count of an append buffer's counter (a blocking read).
    uint32_t ReadCounter(D3D11::StructuredBuffer& buffer);
    void GiveBackResult();
};

// Voxelises the first object connected to "Object" whenever its current layer or the grid
// size changes; draws nothing itself. Its type id is the transform node's.
class VoxelGeometryNode : public Scenegraph::Node {
public:
    VoxelGeometryNode();
    ~VoxelGeometryNode() override;

    // "Object", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    Scenegraph::NodeInput& GetObjectInput() { return m_objectInput; }
    VoxelGenerator* GetGenerator() const { return m_generator; }

    uint32_t m_gridWidth = 128;         // grid width and height
    uint32_t m_gridDepth = 128;
    BaseShader* m_shader = nullptr;     // the framework node's "Shader"; not read here
    const ObjectLayer* m_lastLayer = nullptr;

private:
    Scenegraph::NodeInput m_objectInput{"Object", 1000};
    VoxelGenerator* m_generator = nullptr;
};

} // namespace Orvane::Fwd

#pragma once
// The render-context base: the transform context plus the camera, the derived matrices
// that shaders consume (filled by their semantic names), a per-draw state record, fog and
// depth-of-field values and the lists used while a view is traversed. The renderer's
// per-view context derives from it. Render jobs keep copies of a context.
//
// Fields without a meaning here belong to the renderer, which sets and reads them; the
// values given are the ones the base sets.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"
#include "scenegraph/TransformContext.h"

#include <cstdint>

namespace Orvane::Core {
class BaseNode;
class BaseTexture;
} // namespace Orvane::Core

namespace Orvane::Scenegraph {

// Per-draw values; the renderer resets them before each node's draw submission.
struct DrawState {
    // Index in m_switches of the flip flag.
    static constexpr uint32_t kSwitchFlip = 0;

    DrawState() { Reset(); }

    // Every value except the clone-UV deltas and stride, which only the render-context
    // reset sets.
    void Reset();

    float m_growTime;               // "growtime"
    float m_growBackTime;           // "growbacktime"
    float m_maxSubdivisionDistance; // 10
    float m_minSubdivisionDistance; // 0
    int32_t m_materialIndex;        // "materialindex"
    int32_t m_secondMaterialIndex;  // -1
    uint8_t m_switches[8];          // 0, 0, 1, 0, 1, 0, 0, 1; the first is the flip flag
    float m_compositeAlpha;         // 1
    float m_objectValue;            // 1
    void* m_parameterSet;           // null
    // Set by the render-context reset only: clone-UV scale, offset and crop deltas, and
    // the clone-UV stride (2^28).
    float m_cloneUVDeltas[8] = {};
    uint32_t m_cloneUVStride = 0x10000000u;
    float m_uvOutputScale[2];       // 1, 1
    float m_uvOutputOffset[2];      // 0, 0
    int32_t m_uvChannel;            // 0
    int32_t m_diffuseUVChannel;     // 0
    Core::BaseTexture* m_materialSelectTexture; // null
    float m_materialSelectThreshold; // 0
    float m_hardness;               // 10; the material-select hardness
    Core::Matrix4 m_falloffTransform;
    float m_falloffPower;           // 1
    int32_t m_falloffMode;          // 0
};

// The camera part of a render context, as SaveCamera records it.
struct CameraState {
    Core::Matrix4 m_view;
    Core::Matrix4 m_projection;
    Core::Vector3 m_eyePosition;
    float m_cameraNear = 0.1f;
    float m_cameraFar = 1000.0f;
    Core::BaseNode* m_cameraNode = nullptr;
};

// The parent stack of a traversal: the nodes from the root down to the parent of the node
// being processed. It grows like the growable array (16 entries, then doubling) and keeps
// its storage when entries are popped or cleared, so a traversal allocates nothing once
// the stack has reached its depth.
class NodeStack {
public:
    void PushBack(Core::BaseNode* node)
    {
        if (m_count < m_nodes.GetCount())
            *m_nodes.At(m_count) = node;
        else
            m_nodes.PushBack(node);
        ++m_count;
    }
    // Removes the top entry; nothing when the stack is empty.
    void PopBack()
    {
        if (m_count > 0)
            --m_count;
    }
    void Clear() { m_count = 0; }
    uint32_t GetCount() const { return m_count; }
    // Address of entry index (0 is the bottom); the caller keeps the index below the count.
    Core::BaseNode* const* At(uint32_t index) const { return m_nodes.At(index); }
    // The top entry, or null when the stack is empty.
    Core::BaseNode* Top() const { return m_count ? *m_nodes.At(m_count - 1) : nullptr; }

private:
    // Entries up to the deepest level reached; the first m_count are in use.
    Core::DynamicArray<Core::BaseNode*> m_nodes;
    uint32_t m_count = 0;
};

// One entry of the instance table: a node reached along one path of the hierarchy.
struct InstanceEntry {
    Core::Matrix4 m_world;    // the node's world matrix on this path
    uint32_t m_pathStart = 0; // index of the path's first node in the node-path array
    uint32_t m_pathLength = 0; // parent stack entries + the node
    float m_time = 0.0f;
    float m_deltaTime = 0.0f;
};

class RenderContext : public TransformContext {
public:
    RenderContext();

    // Before each view or temporal sub-sample: matrices, draw state, camera and lists
    // back to their starting values (array storage is kept).
    void Reset();
    // The transform matrices, the further matrix and the clip box transform to identity,
    // clip-box flag and motion blur scale 0.
    void ResetMatrices();

    // After the camera matrices changed: view-projection, previous view-projection and the
    // inverses of view and view-projection.
    void UpdateViewProjectionMatrices();
    // After the world matrix changed: inverse world, normal matrix and the world-view and
    // world-view-projection matrices of this and the previous frame, with their inverses.
    void UpdateWorldMatrices();

    void SaveCamera(CameraState& record) const;
    // Copies the camera back and recomputes every derived matrix.
    void RestoreCamera(const CameraState& record);

    // Appends the parent stack and then the node to the node-path array and an instance
    // entry for that path (the node's world matrix, context time and delta time); answers
    // the entry's index.
    static uint32_t AddInstance(RenderContext& context, Core::BaseNode& node);

    // --- data ------------------------------------------------------------------------
    float m_motionBlurVelocityScale = 0.0f; // "motionblurvelocityscale"
    int32_t m_objectIndex = 1;              // "objectindex"
    Core::Matrix4 m_rendererMatrix;         // reset with the transform matrices
    Core::Matrix4 m_clipBoxTransform;       // "CLIPBOXTRANSFORM"
    // Non-zero while a clip box is in force (set by the clip-box node for its subtree).
    int32_t m_clipBoxFlag = 0;
    uint64_t m_reserved0 = 0;
    Core::Matrix4 m_view;                   // "view"
    Core::Matrix4 m_projection;             // "projection"
    Core::Matrix4 m_previousView;           // "previousview"
    Core::Matrix4 m_previousProjection;     // "prevprojection", kept by the renderer
    Core::Vector3 m_eyePosition;            // "eyeposition"
    DrawState m_drawState;
    float m_reservedScale0 = 1.0f;
    NodeStack m_parentStack;                           // nodes above the one traversed
    Core::BaseNode* m_currentNode = nullptr;
    Core::DynamicArray<Core::BaseNode*> m_nodePaths;   // paths of the recorded instances
    Core::DynamicArray<InstanceEntry> m_instances;     // instance entries of this view
    void* m_rendererPointers[3] = {nullptr, nullptr, nullptr};
    // The lightmap texture object nodes give their meshes as baked lightmap; set for a
    // subtree by the baked-lightmap node (null: none).
    Core::BaseTexture* m_projectedLightmap = nullptr;
    float m_fogNear = 0.0f;                 // "fognear"
    float m_fogFar = 1000.0f;               // "fogfar"
    // Set by the renderer; neutral until then ("tonemapvalue", reciprocal taken).
    float m_toneMapValue = 1.0f;
    uint32_t m_reserved1 = 0;
    float m_fogColour[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // "fogcolour"
    float m_dofDistance = 0.0f;             // "dofdistance"
    float m_dofSpread = 0.0f;               // "dofspread"
    float m_dofParams[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // "dofparams"
    float m_subPixelJitter[2] = {0.0f, 0.0f};
    uint8_t m_rendererFlag = 0;
    uint32_t m_rendererWords[4] = {0, 1, 1, 0};
    float m_cameraNear = 0.1f;              // "CAMERANEAR"
    float m_cameraFar = 1000.0f;            // "CAMERAFAR"
    float m_reservedScale1 = 1.0f;
    Core::BaseNode* m_cameraNode = nullptr; // node that supplied the camera
    uint32_t m_reservedWords[2] = {0, 1};
    Core::Matrix4 m_worldView;                     // "worldview"
    Core::Matrix4 m_worldViewProjection;           // "worldviewprojection"
    Core::Matrix4 m_viewProjection;                // "viewprojection"
    Core::Matrix4 m_extraCameraMatrix;             // reset with the camera matrices
    Core::Matrix4 m_previousWorldView;             // "previousworldview"
    Core::Matrix4 m_previousWorldViewProjection;   // "previousworldviewprojection"
    Core::Matrix4 m_previousViewProjection;        // "previousviewprojection"
    Core::Matrix4 m_inverseWorld;                  // "worldinverse"
    Core::Matrix4 m_normalMatrix;                  // "worldinversetranspose"
    Core::Matrix4 m_inverseView;                   // "viewinverse"
    Core::Matrix4 m_inverseWorldView;              // "worldviewinverse"
    Core::Matrix4 m_inverseViewProjection;         // "viewprojectioninverse"
    Core::Matrix4 m_inverseWorldViewProjection;    // "worldviewprojectioninverse"
    uint64_t m_reserved2 = 0;
};

} // namespace Orvane::Scenegraph

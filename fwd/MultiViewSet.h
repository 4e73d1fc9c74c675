#pragma once
// One set of up to 12 views drawn in one pass (stereo eyes, cube faces, multi-projection
// cameras). The render context holds two: the views as the camera defines them for the
// frame, and the active set that shaders read; render layers keep one of their own.
//
// A count of 0 or 1 means no multi-view rendering: shaders then use the context's single
// projection. The set is flat so that saving and restoring it are plain copies.

#include "Core/Math/Matrix.h"

#include <cstdint>

namespace Orvane::Scenegraph {
class BaseCameraNode;
}

namespace Orvane::Fwd {

struct MultiViewSet {
    static constexpr uint32_t kMaxViews = 12;

    // Direct3D viewport order.
    struct Viewport {
        float m_x = 0.0f;
        float m_y = 0.0f;
        float m_width = 0.0f;
        float m_height = 0.0f;
        float m_minDepth = 0.0f;
        float m_maxDepth = 0.0f;
    };

    MultiViewSet() { Reset(); }

    // No views: identity matrices, eye positions (0, 0, 0, 1), per-view words 0, near 0.01,
    // far 200, no cameras, and the count, cube switch, following word and view size 0.
    // The viewports are left as they are.
    void Reset();

    // Copy a whole set: cameras, matrices, viewports, eye positions, per-view words,
    // near and far distances and the trailing words.
    static void Save(MultiViewSet& destination, const MultiViewSet& source) { destination = source; }
    static void Restore(MultiViewSet& destination, const MultiViewSet& source) { destination = source; }

    Scenegraph::BaseCameraNode* m_cameras[kMaxViews];
    Core::Matrix4 m_viewTransforms[kMaxViews];          // "MULTIVIEWTRANSFORMS"
    Core::Matrix4 m_previousViewTransforms[kMaxViews];
    Core::Matrix4 m_inverseViewTransforms[kMaxViews];   // "MULTIVIEWINVERSETRANSFORMS"
    Core::Matrix4 m_projections[kMaxViews];             // "MULTIPROJECTIONS"
    Core::Matrix4 m_previousProjections[kMaxViews];
    Core::Matrix4 m_viewProjections[kMaxViews];         // "MULTIVIEWPROJECTIONS"
    Viewport m_viewports[kMaxViews];                    // x, y give "CURRENTMULTIVIEWOFFSET"
    float m_eyePositions[kMaxViews][4];                 // "MULTIVIEWEYEPOSITIONS"
    int32_t m_viewWords[kMaxViews];                     // per-view index value
    float m_near[kMaxViews];
    float m_far[kMaxViews];
    int32_t m_count;                                    // "NUMMULTIVIEWPORTS"
    int32_t m_cube;                                     // 1 when the six views are cube faces
    int32_t m_reserved;
    int32_t m_viewWidth;                                // pixels
    int32_t m_viewHeight;
};

} // namespace Orvane::Fwd

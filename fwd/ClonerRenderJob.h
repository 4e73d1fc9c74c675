#pragma once
// The render job of a cloner: it keeps its own copy of the clone instance data that the
// cloner handed to its children, the view it was queued for and a matrix, so that the
// instances can be worked on after the traversal has moved on.

#include "Core/Math/Matrix.h"
#include "fwd/CloneInstanceData.h"

#include <cstdint>

namespace Orvane::Fwd {

class ClonerRenderJob {
public:
    // Copies the instance data, the view index and the matrix into the job.
    static void SetInstances(ClonerRenderJob& job, const CloneInstanceData& instanceData, int32_t viewIndex,
                             const Core::Matrix4& matrix);

    CloneInstanceData m_instanceData;
    int32_t m_viewIndex = 0;
    Core::Matrix4 m_matrix;
};

} // namespace Orvane::Fwd

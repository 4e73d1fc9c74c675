#include "fwd/ClonerRenderJob.h"

namespace Orvane::Fwd {

void ClonerRenderJob::SetInstances(ClonerRenderJob& job, const CloneInstanceData& instanceData, int32_t viewIndex,
                                   const Core::Matrix4& matrix)
{
    job.m_instanceData = instanceData;
    job.m_viewIndex = viewIndex;
    job.m_matrix = matrix;
}

} // namespace Orvane::Fwd

#include "scenegraph/RenderJob.h"

#include "Core/System/Log.h"

namespace Orvane::Scenegraph {

namespace {
constexpr const char* kModule = "RenderJob";
constexpr int kLineReleaseUsage = 32;
} // namespace

RenderJob::RenderJob() = default;

RenderJob::~RenderJob() = default;

void RenderJob::AddUsage() { ++m_usageRefCount; }

uint32_t RenderJob::ReleaseUsage()
{
    ORV_ASSERT_AT(kModule, kLineReleaseUsage, m_usageRefCount > 0);
    if (m_usageRefCount > 0)
        --m_usageRefCount;
    return m_usageRefCount;
}

int32_t RenderJob::GetPriority() const { return kDefaultPriority; }

} // namespace Orvane::Scenegraph

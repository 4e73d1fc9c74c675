#include "Core/System/RefCounter.h"

#include "Core/System/Log.h"

namespace Orvane::Core {

namespace {
constexpr const char* kModule = "System\\RefCounter";
// Lines that the records of this module carry.
constexpr int kLineDestructor = 26;
constexpr int kLineAddRef = 31;
constexpr int kLineRelease = 38;
} // namespace

RefCounter::~RefCounter()
{
    ORV_ASSERT_AT(kModule, kLineDestructor, m_refCount==0)
        << "deleting refcount object with more then 0 references";
}

void RefCounter::ReportAddRefOnZero()
{
    // Called only when the count is 0: the record names the check that failed.
    ORV_LOG_AT(2, kModule, kLineAddRef, "m_refCount>0") << "adding refcount on 0 refcount object";
}

void RefCounter::ReportReleaseOnZero()
{
    ORV_LOG_AT(2, kModule, kLineRelease, "m_refCount>0") << "object is allready released";
}

} // namespace Orvane::Core

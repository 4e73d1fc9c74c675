#pragma once
// Intrusive reference count for shared objects. The creator holds the first reference;
// every further holder takes one with AddRef and gives it back with Release; the last
// Release deletes the object through its virtual destructor. Misuse is reported as an
// assertion record and never stops the program.
//
// The count is plain arithmetic without a lock: one object's count must not be changed
// by two threads at the same time.

#include <cstdint>

namespace Orvane::Core {

class RefCounter {
public:
    RefCounter() = default;
    // A copy is a new object with its own single reference; assignment keeps the count.
    RefCounter(const RefCounter&) {}
    RefCounter& operator=(const RefCounter&) { return *this; }
    virtual ~RefCounter();

    // Answers the count before the increment.
    uint32_t AddRef()
    {
        if (m_refCount == 0)
            ReportAddRefOnZero();
        return m_refCount++;
    }

    // Answers the count after the decrement; 0 when the object was deleted (the caller
    // must not touch it after that). Only a decrement that reaches exactly 0 deletes: a
    // release on 0 is reported, wraps and keeps the object.
    uint32_t Release()
    {
        if (m_refCount == 0)
            ReportReleaseOnZero();
        if (--m_refCount == 0) {
            delete this;
            return 0;
        }
        return m_refCount;
    }

    uint32_t GetRefCount() const { return m_refCount; }

private:
    friend struct RefCounterTestAccess; // lets tests reach counts that only misuse produces

    // Out of line so the hot paths stay a compare and an increment or decrement.
    static void ReportAddRefOnZero();
    static void ReportReleaseOnZero();

    uint32_t m_refCount = 1;
};

} // namespace Orvane::Core

#include "Core/System/RefCounter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace Orvane::Core {

// Sets a count that only misuse (a use after the last release) would produce.
struct RefCounterTestAccess {
    static void SetCount(RefCounter& object, uint32_t count) { object.m_refCount = count; }
};

namespace {

struct Base : RefCounter {
    ~Base() override { ++baseDestroyed; }
    static inline int baseDestroyed = 0;
};

struct Derived : Base {
    ~Derived() override { ++derivedDestroyed; }
    static inline int derivedDestroyed = 0;
};

class RefCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Base::baseDestroyed = 0;
        Derived::derivedDestroyed = 0;
    }

    // Exactly one assertion record of this module with the given line, expression and text.
    static void ExpectSingleAssert(const Orvane::Test::LogCapture& cap, int line, const char* expression, const char* text)
    {
        const auto records = cap.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].file, "System\\RefCounter");
        EXPECT_EQ(records[0].line, line);
        EXPECT_EQ(records[0].expression, expression);
        EXPECT_EQ(records[0].text, text);
    }
};

TEST_F(RefCounterTest, LastReleaseDestroysTheMostDerivedObjectOnce)
{
    Orvane::Test::LogCapture cap;
    RefCounter* object = new Derived;
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(object->AddRef(), 1u);
    EXPECT_EQ(object->GetRefCount(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(Derived::derivedDestroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(Derived::derivedDestroyed, 1);
    EXPECT_EQ(Base::baseDestroyed, 1);
    EXPECT_TRUE(cap.Records().empty());
}

TEST_F(RefCounterTest, AddRefOnZeroReportsAndStillIncrements)
{
    Derived object;
    RefCounterTestAccess::SetCount(object, 0);
    Orvane::Test::LogCapture cap;
    EXPECT_EQ(object.AddRef(), 0u);
    EXPECT_EQ(object.GetRefCount(), 1u);
    ExpectSingleAssert(cap, 31, "m_refCount>0", "adding refcount on 0 refcount object");
    RefCounterTestAccess::SetCount(object, 0); // let the stack object end quietly
}

TEST_F(RefCounterTest, ReleaseOnZeroReportsAndDoesNotDelete)
{
    Derived object;
    RefCounterTestAccess::SetCount(object, 0);
    Orvane::Test::LogCapture cap;
    EXPECT_NE(object.Release(), 0u);
    EXPECT_EQ(Derived::derivedDestroyed, 0);
    ExpectSingleAssert(cap, 38, "m_refCount>0", "object is allready released");
    RefCounterTestAccess::SetCount(object, 0);
}

TEST_F(RefCounterTest, DeletingWithReferencesLeftReportsAndStillDestroys)
{
    Base* object = new Derived;
    Orvane::Test::LogCapture cap;
    delete object;
    ExpectSingleAssert(cap, 26, "m_refCount==0", "deleting refcount object with more then 0 references");
    EXPECT_EQ(Derived::derivedDestroyed, 1);
    EXPECT_EQ(Base::baseDestroyed, 1);
}

TEST_F(RefCounterTest, CopyStartsWithItsOwnSingleReference)
{
    Derived original;
    original.AddRef();
    Derived copy(original);
    EXPECT_EQ(copy.GetRefCount(), 1u);
    copy = original;
    EXPECT_EQ(copy.GetRefCount(), 1u);
    RefCounterTestAccess::SetCount(original, 0);
    RefCounterTestAccess::SetCount(copy, 0);
}

} // namespace
} // namespace Orvane::Core

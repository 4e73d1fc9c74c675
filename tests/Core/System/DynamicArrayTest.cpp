#include "Core/System/DynamicArray.h"

#include <gtest/gtest.h>

#include <string>

namespace Orvane::Core {
namespace {

TEST(DynamicArrayTest, NewArrayIsEmpty)
{
    DynamicArray<int*> array;
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_EQ(array.GetBuffer(), nullptr);
    EXPECT_TRUE(array.IsOwned());
}

TEST(DynamicArrayTest, GrowsTo16ThenDoubles)
{
    DynamicArray<int> array;
    for (int i = 0; i < 33; ++i) {
        array.PushBack(i);
        const uint32_t expected = i < 16 ? 16u : (i < 32 ? 32u : 64u);
        ASSERT_EQ(array.GetCapacity(), expected) << "after push " << (i + 1);
    }
    ASSERT_EQ(array.GetCount(), 33u);
    for (uint32_t i = 0; i < array.GetCount(); ++i)
        EXPECT_EQ(*array.At(i), static_cast<int>(i));
}

TEST(DynamicArrayTest, ReserveGivesExactCapacityAndKeepsElements)
{
    int a = 1, b = 2, c = 3;
    DynamicArray<int*> array;
    array.PushBack(&a);
    array.PushBack(&b);
    array.PushBack(&c);
    array.Reserve(5);
    EXPECT_EQ(array.GetCapacity(), 5u);
    ASSERT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(*array.At(0), &a);
    EXPECT_EQ(*array.At(1), &b);
    EXPECT_EQ(*array.At(2), &c);
    // Growth from a capacity set by Reserve doubles it.
    array.PushBack(&a);
    array.PushBack(&a);
    array.PushBack(&a);
    EXPECT_EQ(array.GetCapacity(), 10u);
}

TEST(DynamicArrayTest, ReserveBelowTheCountCutsTheCount)
{
    DynamicArray<std::string> array;
    for (const char* s : {"a", "b", "c", "d"})
        array.PushBack(s);
    array.Reserve(2);
    EXPECT_EQ(array.GetCapacity(), 2u);
    ASSERT_EQ(array.GetCount(), 2u);
    EXPECT_EQ(*array.At(1), "b");
    array.Reserve(0);
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetBuffer(), nullptr);
}

TEST(DynamicArrayTest, ClearKeepsBufferAndFreeStartsAfresh)
{
    DynamicArray<std::string> array;
    for (int i = 0; i < 20; ++i)
        array.PushBack(std::string(40, static_cast<char>('a' + i))); // heap-held strings: leaks would show
    const std::string* buffer = array.GetBuffer();
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 32u);
    EXPECT_EQ(array.GetBuffer(), buffer);

    array.PushBack("x");
    array.Free();
    EXPECT_EQ(array.GetBuffer(), nullptr);
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 0u);
    array.PushBack("y");
    EXPECT_EQ(array.GetCapacity(), 16u);
    EXPECT_EQ(array.GetCount(), 1u);
    EXPECT_EQ(*array.At(0), "y");
}

TEST(DynamicArrayTest, PushingAnElementOfTheArrayItselfWhileGrowing)
{
    DynamicArray<std::string> array;
    for (int i = 0; i < 16; ++i)
        array.PushBack(std::string(30, static_cast<char>('a' + i)));
    array.PushBack(*array.At(3)); // the source lives in the buffer that growth replaces
    ASSERT_EQ(array.GetCount(), 17u);
    EXPECT_EQ(*array.At(16), std::string(30, 'd'));
}

TEST(DynamicArrayTest, WrappedForeignBufferIsNeitherFreedNorWritten)
{
    int foreign[4] = {10, 11, 12, 13};
    {
        DynamicArray<int> array;
        array.Wrap(foreign, 4, 4);
        EXPECT_FALSE(array.IsOwned());
        EXPECT_EQ(*array.At(2), 12);
        array.PushBack(14); // beyond the wrapped capacity: copies into an owned buffer
        EXPECT_TRUE(array.IsOwned());
        EXPECT_NE(array.GetBuffer(), foreign);
        EXPECT_EQ(array.GetCapacity(), 8u);
        ASSERT_EQ(array.GetCount(), 5u);
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(*array.At(i), static_cast<int>(10 + i));
        *array.At(0) = 99;
    }
    EXPECT_EQ(foreign[0], 10);
    EXPECT_EQ(foreign[3], 13);

    // Free on a wrapped buffer lets go of it without freeing (ASan would report a
    // delete[] of stack memory).
    DynamicArray<int> array;
    array.Wrap(foreign, 2, 4);
    array.Free();
    EXPECT_EQ(array.GetBuffer(), nullptr);
    EXPECT_TRUE(array.IsOwned());
}

TEST(DynamicArrayTest, CopiesOwnTheirElements)
{
    DynamicArray<std::string> source;
    source.PushBack("one");
    source.PushBack("two");
    DynamicArray<std::string> copy(source);
    *copy.At(0) = "changed";
    EXPECT_EQ(*source.At(0), "one");
    ASSERT_EQ(copy.GetCount(), 2u);

    // Arrays as elements of arrays (records holding lists) copy deeply on growth.
    DynamicArray<DynamicArray<std::string>> nested;
    for (int i = 0; i < 17; ++i)
        nested.PushBack(source);
    EXPECT_EQ(*nested.At(16)->At(1), "two");
    EXPECT_EQ(*nested.At(0)->At(0), "one");

    DynamicArray<std::string> moved(std::move(copy));
    EXPECT_EQ(*moved.At(0), "changed");
    EXPECT_EQ(copy.GetCount(), 0u);
    EXPECT_EQ(copy.GetBuffer(), nullptr);
}

} // namespace
} // namespace Orvane::Core

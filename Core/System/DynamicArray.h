#pragma once
// The system's own growable array. Growth runs 16, 32, 64, ... (Reserve gives exactly
// what is asked). The buffer is allocated as an array of the element type, so element
// types with constructors and destructors are built and destroyed with the buffer;
// elements are copied by assignment.
//
// An array may wrap a buffer that belongs to someone else (Wrap): such a buffer is
// never freed or written by the growth; the first growth copies the elements into a
// buffer of the array's own.

#include <cstdint>
#include <utility>

namespace Orvane::Core {

template <typename T>
class DynamicArray {
public:
    DynamicArray() = default;
    ~DynamicArray() { Free(); }

    // Copies own their elements (the copy never shares or wraps the source's buffer).
    DynamicArray(const DynamicArray& other) { CopyFrom(other); }
    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other) {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    DynamicArray(DynamicArray&& other) noexcept { TakeFrom(other); }
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other) {
            Free();
            TakeFrom(other);
        }
        return *this;
    }

    // Allocates exactly n elements and copies the first min(count, n) into them; a
    // smaller n cuts the count. The old buffer is freed when owned; the array owns the
    // new one.
    void Reserve(uint32_t n) { Reallocate(n, nullptr); }

    void PushBack(const T& element)
    {
        if (m_count >= m_capacity) {
            // The element may live in the current buffer: it is stored before that
            // buffer is freed.
            Reallocate(m_capacity == 0 ? 16u : m_capacity * 2u, &element);
            return;
        }
        m_buffer[m_count++] = element;
    }

    // Address of element index; the caller keeps the index below the count.
    T* At(uint32_t index) { return m_buffer + index; }
    const T* At(uint32_t index) const { return m_buffer + index; }

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    T* GetBuffer() { return m_buffer; }
    const T* GetBuffer() const { return m_buffer; }
    bool IsOwned() const { return m_notOwned == 0; }

    // Count 0; buffer and capacity kept.
    void Clear() { m_count = 0; }

    // Frees the buffer when owned (destroying the elements). Count and capacity return
    // to 0 so that a reused array starts afresh.
    void Free()
    {
        if (m_notOwned == 0)
            delete[] m_buffer;
        m_buffer = nullptr;
        m_count = 0;
        m_capacity = 0;
        m_notOwned = 0;
    }

    // Uses a buffer of `capacity` elements that belongs to the caller, of which the
    // first `count` are in use. The buffer must outlive its use by the array; the array
    // never frees it and leaves it untouched when it grows.
    void Wrap(T* buffer, uint32_t count, uint32_t capacity)
    {
        Free();
        m_buffer = buffer;
        m_count = count < capacity ? count : capacity;
        m_capacity = capacity;
        m_notOwned = buffer ? 1 : 0;
    }

private:
    // New buffer of n elements holding the first min(count, n) elements and, when
    // `append` is given and room is left, a copy of *append behind them.
    void Reallocate(uint32_t n, const T* append)
    {
        T* buffer = n ? new T[n] : nullptr;
        const uint32_t keep = m_count < n ? m_count : n;
        for (uint32_t i = 0; i < keep; ++i)
            buffer[i] = m_buffer[i];
        uint32_t count = keep;
        if (append && count < n)
            buffer[count++] = *append;
        if (m_notOwned == 0)
            delete[] m_buffer;
        m_buffer = buffer;
        m_count = count;
        m_capacity = n;
        m_notOwned = 0;
    }

    void CopyFrom(const DynamicArray& other)
    {
        if (other.m_count == 0)
            return;
        m_buffer = new T[other.m_count];
        for (uint32_t i = 0; i < other.m_count; ++i)
            m_buffer[i] = other.m_buffer[i];
        m_count = other.m_count;
        m_capacity = other.m_count;
    }

    void TakeFrom(DynamicArray& other)
    {
        m_buffer = std::exchange(other.m_buffer, nullptr);
        m_count = std::exchange(other.m_count, 0u);
        m_capacity = std::exchange(other.m_capacity, 0u);
        m_notOwned = std::exchange(other.m_notOwned, 0);
    }

    T* m_buffer = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    int32_t m_notOwned = 0;
};

} // namespace Orvane::Core

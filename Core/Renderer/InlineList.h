#pragma once
// A small list whose first N entries live inside the owner; entry i >= N lives at
// position i - N of a heap array that is allocated with N entries when the first entry
// beyond the inline ones arrives and doubles whenever it is full. Clearing keeps the
// heap array for the next fill. Entries are copied by assignment.
//
// Engine nodes hold many such lists (time bars, connections, accepted types) and most of
// them never leave the inline part, so the common case allocates nothing.

#include <cstdint>

namespace Orvane::Core {

template <typename T, uint32_t N>
class InlineList {
public:
    InlineList() = default;
    ~InlineList() { delete[] m_heap; }

    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;

    void PushBack(const T& entry)
    {
        if (m_count < N) {
            m_inline[m_count++] = entry;
            return;
        }
        const uint32_t heapIndex = m_count - N;
        if (!m_heap) {
            m_heap = new T[N];
            m_heapCapacity = N;
        } else if (heapIndex >= m_heapCapacity) {
            // Copy before freeing: the entry may live in the old array.
            const T copy = entry;
            T* heap = new T[m_heapCapacity * 2];
            for (uint32_t i = 0; i < m_heapCapacity; ++i)
                heap[i] = m_heap[i];
            delete[] m_heap;
            m_heap = heap;
            m_heapCapacity *= 2;
            m_heap[heapIndex] = copy;
            ++m_count;
            return;
        }
        m_heap[heapIndex] = entry;
        ++m_count;
    }

    // The caller keeps the index below the count.
    T& At(uint32_t index) { return index < N ? m_inline[index] : m_heap[index - N]; }
    const T& At(uint32_t index) const { return index < N ? m_inline[index] : m_heap[index - N]; }

    // Removes entry i, moving every later entry up one place.
    void RemoveAt(uint32_t index)
    {
        if (index >= m_count)
            return;
        for (uint32_t i = index; i + 1 < m_count; ++i)
            At(i) = At(i + 1);
        --m_count;
    }

    // Count 0; the heap array stays allocated.
    void Clear() { m_count = 0; }

    uint32_t GetCount() const { return m_count; }
    // Entries the list can hold without allocating: N inline plus the heap capacity.
    uint32_t GetCapacity() const { return N + m_heapCapacity; }
    // Capacity of the heap array (0 while there is none).
    uint32_t GetHeapCapacity() const { return m_heapCapacity; }
    bool IsOnHeap(uint32_t index) const { return index >= N; }

private:
    // The count comes first: walks over many owners read it far more often than the
    // entries, and it then shares a cache line with the fields before the list.
    uint32_t m_count = 0;
    uint32_t m_heapCapacity = 0;
    T* m_heap = nullptr;
    T m_inline[N] = {};
};

// Four entries inline (accepted type ids, time bars).
template <typename T>
using InlineList4 = InlineList<T, 4>;

} // namespace Orvane::Core

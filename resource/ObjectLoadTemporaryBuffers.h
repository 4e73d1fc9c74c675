#pragma once
// The scratch pools of the model conversions. Converting a layer makes many small records
// per point, corner and map value; they come from paged pools shared by all conversions,
// emptied between layers and never freed item by item, so a load allocates memory in large
// pages and the next layer reuses the same pages. One instance lives while at least one
// conversion holds a reference to it.
//
// Also here: the polygon-list allocation and the two tangent-frame routines that the polygon
// passes and the scene bridges use.
//
// Process-wide and unguarded: conversions run one at a time on the loading thread.

#include "Core/System/DynamicArray.h"
#include "Core/System/RefCounter.h"
#include "resource/ImportRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

// A pool of items of one kind in pages of 1,024. Item i lives on page i / 1024, slot
// i mod 1024, so items never move once made. Pages start value-initialised (zeroed for the
// plain records); a reused slot keeps what it held before, and callers fill it.
template <typename T>
class PagedItemBuffer {
public:
    static constexpr uint32_t kPageItems = 1024;

    PagedItemBuffer() = default;
    ~PagedItemBuffer() { Free(); }
    PagedItemBuffer(const PagedItemBuffer&) = delete;
    PagedItemBuffer& operator=(const PagedItemBuffer&) = delete;

    T* AllocateItem()
    {
        const uint32_t page = m_numItems / kPageItems;
        if (page == m_pages.GetCount())
            m_pages.PushBack(new T[kPageItems]());
        T* item = *m_pages.At(page) + m_numItems % kPageItems;
        ++m_numItems;
        return item;
    }
    // The item of a number below the count (callers check).
    T* GetItem(uint32_t index) const { return *m_pages.At(index / kPageItems) + index % kPageItems; }
    uint32_t GetNumItems() const { return m_numItems; }
    uint32_t GetNumPages() const { return m_pages.GetCount(); }
    // Count 0; the pages stay and are reused.
    void Reset() { m_numItems = 0; }
    // Frees every page and, when owned, the page array.
    void Free()
    {
        for (uint32_t i = 0; i < m_pages.GetCount(); ++i)
            delete[] *m_pages.At(i);
        m_pages.Free();
        m_numItems = 0;
    }

private:
    Core::DynamicArray<T*> m_pages;
    uint32_t m_numItems = 0;
};

class ObjectLoadTemporaryBuffers : public Core::RefCounter {
public:
    // Registers itself as the live instance (a second live instance is reported and replaces
    // the first as the registered one).
    ObjectLoadTemporaryBuffers();
    ~ObjectLoadTemporaryBuffers() override;
    ObjectLoadTemporaryBuffers(const ObjectLoadTemporaryBuffers&) = delete;
    ObjectLoadTemporaryBuffers& operator=(const ObjectLoadTemporaryBuffers&) = delete;

    // The live instance with one reference for the caller, made when there is none. The
    // caller releases it when its conversion ends; the last release destroys it.
    static ObjectLoadTemporaryBuffers* GetInstance();
    // The registered instance, null when none (no reference added).
    static ObjectLoadTemporaryBuffers* GetRegistered() { return m_instance; }

    // Empties the five pools and the work queue; pages stay allocated.
    void Reset();

    // Vertex instance by its number; null (after a report) for a number at or past the
    // pool's count.
    MeshVertex* GetVertexInstance(uint32_t idx) const;

    // The bone-name table of a conversion: starts with one empty name; names are appended
    // only while additions are allowed.
    void BeginBoneNameTable();

    PagedItemBuffer<MapLink> m_mapLinkBuffer;
    PagedItemBuffer<ImportCorner> m_cornerBuffer;
    PagedItemBuffer<MeshVertex> m_vertexInstanceBuffer;
    PagedItemBuffer<NeighbourLink> m_neighbourBuffer;
    PagedItemBuffer<WeightBlock> m_weightBlockBuffer;
    // The work queue of the fertilizer-time flood.
    Core::DynamicArray<ImportPoint*> m_workQueue;

    std::vector<std::string> m_boneNames{std::string()};
    bool m_allowBoneNameAdditions = true;

private:
    static ObjectLoadTemporaryBuffers* m_instance;
};

// A triangle corner for the tangent routine: its position and its corner record (which
// holds texture pair 0, the tangent and the bitangent).
struct TangentCorner {
    float m_position[3];
    ImportCorner* m_corner;
};

// Tangent and bitangent of one triangle from texture pair 0, stored into all three corner
// records (a corner shared by several triangles keeps the last frame). Nothing happens when
// two of the corners are the same record.
void ComputeTriangleTangents(const TangentCorner& a, const TangentCorner& b, const TangentCorner& c);

// The tangent made perpendicular to the normal (unit length unless it came out zero) with
// its handedness in w: -1 when (n x t) . b > 0, else +1.
void OrthogonaliseTangent(float out[4], const float n[3], const float t[3], const float b[3]);

} // namespace Orvane::OrvaneResource

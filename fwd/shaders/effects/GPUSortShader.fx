// Counting sort of key/value elements into cells of 2^CellBitShift consecutive keys: the
// elements are counted per cell, the counts are reduced and scanned into cell end offsets
// in three levels (16,384, 256 and 4 values for the usual table), and every element is then
// scattered into its cell's range. Keys of one cell keep the arbitrary order of the
// scatter's atomics. The key 0xFFFFFFFF, and any key whose cell lies outside the table,
// takes no part. All kernels run 64 threads per group.
#include "ShaderSharedStructures.h"

#define SORT_GROUP_SIZE 64
#define SORT_INVALID_KEY 0xFFFFFFFF

uint NumCells : NUMCELLS;
uint NumSortElements : NUMSORTELEMENTS;
uint CellBitShift : CELLBITSHIFT;

StructuredBuffer<SortElement> KeyValueBuffer : KEYVALUEBUFFER;
RWStructuredBuffer<SortElement> RWKeyValueBuffer : RWKEYVALUEBUFFER;
StructuredBuffer<uint> CellCountBuffer : CELLCOUNTBUFFER;
RWStructuredBuffer<uint> RWCellCountBuffer : RWCELLCOUNTBUFFER;
StructuredBuffer<uint> CellOffsetBuffer : CELLOFFSETBUFFER;
RWStructuredBuffer<uint> RWCellOffsetBuffer : RWCELLOFFSETBUFFER;
StructuredBuffer<uint> CellIndexBuffer : CELLINDEXBUFFER;
RWStructuredBuffer<uint> RWCellIndexBuffer : RWCELLINDEXBUFFER;

groupshared uint SharedValues[SORT_GROUP_SIZE];

// The element's cell, or false when it takes no part.
bool ElementCell(uint key, out uint cell)
{
    cell = key >> CellBitShift;
    return key != SORT_INVALID_KEY && cell < NumCells;
}

[numthreads(SORT_GROUP_SIZE, 1, 1)]
void GenerateCellCountsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumSortElements)
        return;
    uint cell;
    if (ElementCell(KeyValueBuffer[id.x].m_key, cell))
        InterlockedAdd(RWCellCountBuffer[cell], 1);
}

// Group g sums entries 64g .. 64g+63 of the level below NumCells.
[numthreads(SORT_GROUP_SIZE, 1, 1)]
void CountElementsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint3 id : SV_DispatchThreadID)
{
    SharedValues[thread.x] = id.x < NumCells ? CellCountBuffer[id.x] : 0;
    GroupMemoryBarrierWithGroupSync();
    for (uint stride = SORT_GROUP_SIZE / 2; stride > 0; stride >>= 1) {
        if (thread.x < stride)
            SharedValues[thread.x] += SharedValues[thread.x + stride];
        GroupMemoryBarrierWithGroupSync();
    }
    if (thread.x == 0)
        RWCellCountBuffer[group.x] = SharedValues[0];
}

// Inclusive prefix sum of the group's 64 values in SharedValues.
void ScanGroup(uint t)
{
    for (uint offset = 1; offset < SORT_GROUP_SIZE; offset <<= 1) {
        GroupMemoryBarrierWithGroupSync();
        uint add = t >= offset ? SharedValues[t - offset] : 0;
        GroupMemoryBarrierWithGroupSync();
        SharedValues[t] += add;
    }
    GroupMemoryBarrierWithGroupSync();
}

// The top level: one group, each entry below NumCells becomes the sum of entries 0..i.
[numthreads(SORT_GROUP_SIZE, 1, 1)]
void GenerateCellAddresses0CS(uint3 thread : SV_GroupThreadID)
{
    uint t = thread.x;
    SharedValues[t] = t < NumCells ? RWCellCountBuffer[t] : 0;
    ScanGroup(t);
    if (t < NumCells)
        RWCellCountBuffer[t] = SharedValues[t];
}

// A lower level: the group's inclusive sums on top of entry g-1 of the scanned level above.
[numthreads(SORT_GROUP_SIZE, 1, 1)]
void GenerateCellAddressesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID, uint3 id : SV_DispatchThreadID)
{
    uint t = thread.x;
    SharedValues[t] = id.x < NumCells ? RWCellCountBuffer[id.x] : 0;
    ScanGroup(t);
    uint base = group.x > 0 ? CellCountBuffer[group.x - 1] : 0;
    if (id.x < NumCells)
        RWCellCountBuffer[id.x] = base + SharedValues[t];
}

// Each taking element goes to its cell's start plus the slot its atomic increment took.
[numthreads(SORT_GROUP_SIZE, 1, 1)]
void GenerateCellIndicesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumSortElements)
        return;
    SortElement element = KeyValueBuffer[id.x];
    uint cell;
    if (!ElementCell(element.m_key, cell))
        return;
    uint start = cell > 0 ? CellOffsetBuffer[cell - 1] : 0;
    uint slot;
    InterlockedAdd(RWCellCountBuffer[cell], 1, slot);
    RWKeyValueBuffer[start + slot] = element;
}

// Orders the keys inside each cell of the scattered result (one thread per cell); the
// counting sort does not need it.
[numthreads(SORT_GROUP_SIZE, 1, 1)]
void BitonicSortElementsInCellsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumCells)
        return;
    uint start = id.x > 0 ? CellOffsetBuffer[id.x - 1] : 0;
    uint end = CellOffsetBuffer[id.x];
    for (uint i = start + 1; i < end; i++) {
        SortElement element = RWKeyValueBuffer[i];
        uint j = i;
        while (j > start && RWKeyValueBuffer[j - 1].m_key > element.m_key) {
            RWKeyValueBuffer[j] = RWKeyValueBuffer[j - 1];
            j--;
        }
        RWKeyValueBuffer[j] = element;
    }
}

technique11 GenerateCellCounts { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellCountsCS())); } }
technique11 CountElements { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountElementsCS())); } }
technique11 GenerateCellAddresses0 { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellAddresses0CS())); } }
technique11 GenerateCellAddresses { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellAddressesCS())); } }
technique11 GenerateCellIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateCellIndicesCS())); } }
technique11 BitonicSortElementsInCells { pass P0 { SetComputeShader(CompileShader(cs_5_0, BitonicSortElementsInCellsCS())); } }

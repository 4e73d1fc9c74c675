#pragma once
// Shared pieces of the LightWave reader's sources: arena allocation of zeroed records
// and the chunk readers of surfaces, clips and envelopes.

#include "resource/lightwave/LWLibAllocator.h"
#include "resource/lightwave/LwoFile.h"
#include "resource/lightwave/LwoStream.h"

#include <cstring>
#include <type_traits>

namespace Orvane::OrvaneResource {

// count zeroed records from the arena; null for none, when there is no arena, or when
// the request exceeds what the arena can serve in one piece.
template <typename T>
T* LwoAllocate(uint64_t count = 1)
{
    static_assert(std::is_trivially_copyable_v<T>, "arena records are plain data");
    if (count == 0 || count > 0x7FFFFFFFull / sizeof(T))
        return nullptr;
    const uint64_t bytes = count * sizeof(T);
    void* memory = LWLibAllocator::Allocate(static_cast<int32_t>(bytes));
    if (memory != nullptr)
        std::memset(memory, 0, bytes);
    return static_cast<T*>(memory);
}

// Walks the sub-chunks (ID4, U2 size) from the stream's position to end, calling
// handle(id, size, subEnd) with the stream at each one's data; reading resumes at the
// data start plus the size, so a short sub-chunk may have taken bytes that follow it.
template <typename Handler>
void ForEachSubChunk(LwoStream& stream, uint32_t end, Handler&& handle)
{
    while (stream.GetPosition() < end) {
        const uint32_t id = stream.ReadID4();
        const uint16_t size = stream.ReadU2();
        const uint32_t start = stream.GetPosition();
        handle(id, size, stream.EndOf(start, size));
        stream.SetPosition(static_cast<uint64_t>(start) + size);
    }
}

// The bytes from the stream's position to end as an arena copy (null for none).
uint8_t* ReadRestAsData(LwoStream& stream, uint32_t end, int32_t& length);

// Arena copy of a text (null stays null).
char* LwoCopyText(const char* text);

// The file's lists grow at their tails while reading.
struct LwoReadContext {
    LwoFile* m_file = nullptr;
    LwoSurface* m_lastSurface = nullptr;
    LwoClip* m_lastClip = nullptr;
    LwoEnvelope* m_lastEnvelope = nullptr;

    void AppendSurface(LwoSurface* surface);
    void AppendClip(LwoClip* clip);
    void AppendEnvelope(LwoEnvelope* envelope);
};

// A surface with the defaults of a new one (colour 0.78431, diffuse 1, glossiness 0.4,
// bump 1, refraction index 1, one side).
LwoSurface* CreateLwoSurface(const char* name);

// Chunk readers: the stream stands at the chunk's data, end is the chunk's end clamped
// to the data. Embedded clips of a surface's node graph join the file's clips at once.
LwoSurface* ReadLwoSurface(LwoStream& stream, uint32_t end, LwoReadContext& context);
LwoClip* ReadLwoClip(LwoStream& stream, uint32_t end);
LwoEnvelope* ReadLwoEnvelope(LwoStream& stream, uint32_t end);

} // namespace Orvane::OrvaneResource

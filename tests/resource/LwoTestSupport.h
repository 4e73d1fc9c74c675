#pragma once
// Helpers for the LightWave reader tests: an in-memory file-access hook (each read gets
// an exactly sized heap copy, so the sanitizer sees any read outside the file), a read
// that owns its arena, and a builder of LWO2 files on top of the writer's chunk buffer.

#include "resource/lightwave/LWLibAllocator.h"
#include "resource/lightwave/LwoChunkBuffer.h"
#include "resource/lightwave/LwoFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace Orvane::Test {

using OrvaneResource::LwoId;

class LwoMemoryFiles {
public:
    static std::vector<uint8_t>& Bytes()
    {
        static std::vector<uint8_t> bytes;
        return bytes;
    }
    static int& Acquired()
    {
        static int count = 0;
        return count;
    }
    static bool Hook(const char*, int32_t mode, uint8_t** data, uint32_t* size)
    {
        if (mode == OrvaneResource::kLwoAccessAcquire) {
            const std::vector<uint8_t>& bytes = Bytes();
            *data = new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)];
            if (!bytes.empty())
                std::memcpy(*data, bytes.data(), bytes.size());
            *size = static_cast<uint32_t>(bytes.size());
            ++Acquired();
            return true;
        }
        if (mode == OrvaneResource::kLwoAccessRelease) {
            delete[] *data;
            *data = nullptr;
            --Acquired();
            return true;
        }
        return false;
    }
};

// One read with its own arena; the model is freed before the arena goes.
class LwoRead {
public:
    explicit LwoRead(const std::vector<uint8_t>& bytes, const char* path = "\\objects\\test.lwo")
    {
        LwoMemoryFiles::Bytes() = bytes;
        OrvaneResource::LwoFileAccess = &LwoMemoryFiles::Hook;
        m_ok = OrvaneResource::ReadLwoFile(path, &m_file);
        OrvaneResource::LwoFileAccess = nullptr;
    }
    ~LwoRead() { OrvaneResource::FreeLwoFile(m_file); }
    LwoRead(const LwoRead&) = delete;
    LwoRead& operator=(const LwoRead&) = delete;

    bool Ok() const { return m_ok; }
    const OrvaneResource::LWLibAllocator& Arena() const { return m_allocator; }
    OrvaneResource::LwoFile* File() const { return m_file; }
    OrvaneResource::LwoLayer* Layer(int index = 0) const
    {
        OrvaneResource::LwoLayer* layer = m_file->m_layers;
        while (layer != nullptr && index-- > 0)
            layer = layer->m_next;
        return layer;
    }
    OrvaneResource::LwoSurface* Surface(const std::string& name) const
    {
        for (OrvaneResource::LwoSurface* s = m_file->m_surfaces; s != nullptr; s = s->m_next) {
            if (s->m_name != nullptr && name == s->m_name)
                return s;
        }
        return nullptr;
    }

private:
    // One read (and arena) at a time.
    struct NoOtherArena {
        NoOtherArena() { EXPECT_EQ(OrvaneResource::LWLibAllocator::GetInstance(), nullptr); }
    } m_noOtherArena;
    OrvaneResource::LWLibAllocator m_allocator;
    OrvaneResource::LwoFile* m_file = nullptr;
    bool m_ok = false;
};

// An LWO2 form built chunk by chunk with the writer's element encodings.
class LwoBuilder {
public:
    LwoBuilder()
    {
        m_buffer.BeginChunk(LwoId("FORM"));
        m_buffer.WriteID4(LwoId("LWO2"));
    }
    OrvaneResource::LwoChunkBuffer& Buffer() { return m_buffer; }

    LwoBuilder& Begin(const char (&id)[5])
    {
        m_buffer.BeginChunk(LwoId(id));
        return *this;
    }
    LwoBuilder& End()
    {
        m_buffer.EndChunk();
        return *this;
    }
    // A sub-chunk: ID4 and a U2 size filled in by EndSub (no pad byte).
    LwoBuilder& Sub(const char (&id)[5])
    {
        m_buffer.WriteID4(LwoId(id));
        m_subStarts.push_back(m_buffer.GetSize());
        m_buffer.WriteU2(0);
        return *this;
    }
    LwoBuilder& EndSub()
    {
        const uint32_t at = m_subStarts.back();
        m_subStarts.pop_back();
        m_patches.push_back({at, m_buffer.GetSize() - at - 2});
        return *this;
    }
    LwoBuilder& U2(uint16_t v)
    {
        m_buffer.WriteU2(v);
        return *this;
    }
    LwoBuilder& U4(uint32_t v)
    {
        m_buffer.WriteU4(v);
        return *this;
    }
    LwoBuilder& ID(const char (&id)[5])
    {
        m_buffer.WriteID4(LwoId(id));
        return *this;
    }
    LwoBuilder& F4(float v)
    {
        m_buffer.WriteF4(v);
        return *this;
    }
    LwoBuilder& F4s(std::initializer_list<float> values)
    {
        for (float v : values)
            m_buffer.WriteF4(v);
        return *this;
    }
    LwoBuilder& VX(uint32_t v)
    {
        m_buffer.WriteVX(v);
        return *this;
    }
    LwoBuilder& S0(const char* text)
    {
        m_buffer.WriteS0(text);
        return *this;
    }
    LwoBuilder& Raw(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            m_buffer.WriteBytes(&b, 1);
        return *this;
    }

    // Common chunks.
    LwoBuilder& Layer(uint16_t number, const char* name = "")
    {
        return Begin("LAYR").U2(number).U2(0).F4s({0, 0, 0}).S0(name).End();
    }
    LwoBuilder& Points(std::initializer_list<float> xyz)
    {
        Begin("PNTS");
        for (float v : xyz)
            F4(v);
        return End();
    }
    // Polygons given as corner lists.
    LwoBuilder& Faces(std::initializer_list<std::initializer_list<uint32_t>> polygons, const char (&type)[5] = "FACE")
    {
        Begin("POLS").ID(type);
        for (const auto& polygon : polygons) {
            U2(static_cast<uint16_t>(polygon.size()));
            for (uint32_t index : polygon)
                VX(index);
        }
        return End();
    }
    LwoBuilder& Tags(std::initializer_list<const char*> tags)
    {
        Begin("TAGS");
        for (const char* tag : tags)
            S0(tag);
        return End();
    }
    LwoBuilder& PolygonTags(const char (&type)[5], std::initializer_list<std::pair<uint32_t, uint16_t>> pairs)
    {
        Begin("PTAG").ID(type);
        for (const auto& pair : pairs)
            VX(pair.first).U2(pair.second);
        return End();
    }

    std::vector<uint8_t> Bytes()
    {
        m_buffer.EndChunk();
        std::vector<uint8_t> bytes(m_buffer.GetData(), m_buffer.GetData() + m_buffer.GetSize());
        for (const auto& patch : m_patches) {
            bytes[patch.first] = static_cast<uint8_t>(patch.second >> 8);
            bytes[patch.first + 1] = static_cast<uint8_t>(patch.second);
        }
        return bytes;
    }

private:
    OrvaneResource::LwoChunkBuffer m_buffer;
    std::vector<uint32_t> m_subStarts;
    std::vector<std::pair<uint32_t, uint32_t>> m_patches;
};

} // namespace Orvane::Test

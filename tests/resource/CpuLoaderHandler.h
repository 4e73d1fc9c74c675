#pragma once
// A loader handler for tests: plain resource-side layers, parts, geometries, morphs and
// point-level animations (no GPU), with a note of each morph and animation it makes, in
// order. Also the byte helpers the record tests share.

#include "Core/System/MemStream.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/ObjectLayer.h"
#include "resource/PointLevelAnimation.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::Test {

class CpuMorph : public OrvaneResource::BaseMorph {
public:
    void Prepare() override { ++m_prepared; }
    int m_prepared = 0;
};

class CpuLoaderHandler : public OrvaneResource::BaseObjectLoaderHandler {
public:
    OrvaneResource::ObjectLayer* CreateLayer() override { return new OrvaneResource::ObjectLayer(); }
    OrvaneResource::MeshGeometry* CreateMeshGeometry() override
    {
        return m_makeGeometries ? new OrvaneResource::MeshGeometry() : nullptr;
    }
    OrvaneResource::BaseMorph* CreateMorph(OrvaneResource::ObjectLayer*) override
    {
        m_made.push_back("morph");
        return new CpuMorph();
    }
    OrvaneResource::PointLevelAnimation* CreatePointLevelAnimation() override
    {
        m_made.push_back("animation");
        return new OrvaneResource::PointLevelAnimation();
    }

    bool m_makeGeometries = true;
    std::vector<std::string> m_made;
};

using Bytes = std::vector<uint8_t>;

// The bytes a writer puts into a memory stream.
template <typename WriteFn>
Bytes Written(WriteFn&& write)
{
    Core::MemStream stream;
    write(stream);
    const uint8_t* data = stream.GetData();
    return Bytes(data, data + stream.GetSize());
}

// A reading stream over exactly the given bytes (borrowed: keep them alive).
inline void ReadFrom(Core::MemStream& stream, Bytes& bytes)
{
    stream.Attach(bytes.data(), bytes.size(), 0);
}

template <typename T>
T At(const Bytes& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T>
void SetAt(Bytes& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

} // namespace Orvane::Test

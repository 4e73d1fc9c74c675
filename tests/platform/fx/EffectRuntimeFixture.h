#pragma once
// Fixture of the run-time effect tests: effects compiled from source and made on the test
// device, vertex-less quads into small targets, and compute output buffers read back.
#include "FxTestSupport.h"
#include "platform/gpu/RenderFixture.h"

#include "platform/fx/Effect.h"

#include <cstring>
#include <memory>

namespace Orvane::Test {

class EffectRuntimeTest : public RenderTest {
protected:
    void TearDown() override
    {
        if (Ctx())
            Ctx()->ClearState();
        m_effects.clear();
        RenderTest::TearDown();
    }

    Fx::Effect* Load(const std::string& name, const std::string& source)
    {
        std::vector<uint8_t> bytes;
        std::string errors;
        EXPECT_TRUE(Fx::CompileEffect(name, source.data(), source.size(), bytes, errors)) << errors;
        std::unique_ptr<Fx::Effect> effect = Fx::Effect::Create(bytes.data(), bytes.size(), 0, Dev(), &errors);
        EXPECT_NE(effect, nullptr) << errors;
        m_effects.push_back(std::move(effect));
        return m_effects.back().get();
    }

    // Applies pass 0 of the technique; false when the technique or the apply fails.
    bool Apply(Fx::Effect* effect, const char* technique, uint32_t pass = 0)
    {
        Fx::Technique* t = effect->GetTechniqueByName(technique);
        EXPECT_TRUE(t->IsValid()) << technique;
        return t->IsValid() && t->GetPassByIndex(pass)->Apply(0, Ctx());
    }

    // Six vertices from SV_VertexID, no vertex buffers.
    void DrawQuad(Fx::Effect* effect, const char* technique)
    {
        Ctx()->IASetInputLayout(nullptr);
        Ctx()->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ASSERT_TRUE(Apply(effect, technique));
        Ctx()->Draw(6, 0);
    }

    void Dispatch(Fx::Effect* effect, const char* technique, uint32_t groups = 1)
    {
        ASSERT_TRUE(Apply(effect, technique));
        Ctx()->Dispatch(groups, 1, 1);
    }

    // A read-write structured buffer and its view, filled with `fill` bytes.
    Gpu::UnorderedAccessView* OutputBuffer(uint32_t count, uint32_t stride, Gpu::Buffer** buffer = nullptr,
                                           uint32_t uavFlags = 0, uint8_t fill = 0)
    {
        std::vector<uint8_t> initial(static_cast<size_t>(count) * stride, fill);
        Gpu::Buffer* b = StructuredBuffer(count, stride, Gpu::BIND_UNORDERED_ACCESS | Gpu::BIND_SHADER_RESOURCE,
                                          initial.data());
        Gpu::UnorderedAccessViewDesc desc;
        desc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
        desc.Buffer.FirstElement = 0;
        desc.Buffer.NumElements = count;
        desc.Buffer.Flags = uavFlags;
        Gpu::UnorderedAccessView* view = nullptr;
        EXPECT_EQ(Dev()->CreateUnorderedAccessView(b, &desc, &view), Gpu::S_OK);
        if (buffer)
            *buffer = b;
        return Own(view);
    }

    template <typename T>
    std::vector<T> ReadBuffer(Gpu::Buffer* buffer)
    {
        const std::vector<uint8_t> bytes = ReadSubresource(buffer, 0);
        std::vector<T> values(bytes.size() / sizeof(T));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }

    std::vector<std::unique_ptr<Fx::Effect>> m_effects;
};

// Corners of a full-target quad (clockwise, so the default culling keeps it) and a vertex
// shader that draws it.
inline const char* QuadVertexSource()
{
    return R"(
static const float2 QuadCorners[6] = {
    float2(-1, 1), float2(1, 1), float2(-1, -1), float2(1, 1), float2(1, -1), float2(-1, -1)
};
float4 QuadVS(uint id : SV_VertexID) : SV_Position { return float4(QuadCorners[id % 6], 0, 1); }
)";
}

} // namespace Orvane::Test

// The GPU benchmark: its trimmed mean and samples, its names, the scenes it builds, and
// one whole run on the headless device.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/RenderTargetCache.h"
#include "fwd/Benchmark.h"
#include "fwd/FieldFluidAffectorNode.h"
#include "fwd/FieldNode.h"
#include "fwd/FieldPrimitiveEmitterNode.h"
#include "fwd/FieldRenderNode.h"
#include "fwd/LightNode.h"
#include "fwd/ParticleGPUCurlNoiseAffectorNode.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderDevice.h"
#include "fwd/Scene.h"
#include "scenegraph/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::BenchmarkTests {
namespace {

using Fwd::Benchmark;
using Scenegraph::Node;

float TransformValue(Scenegraph::BaseNode* node, uint32_t channel)
{
    return static_cast<Node*>(node)->GetTransformEnvelope(channel)->GetDefaultValue();
}

TEST(BenchmarkMath, TrimmedMeanLeavesOutTheExtremes)
{
    struct Case {
        std::vector<double> samples;
        double mean;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 100}, 3.0},
        {{100, 4, 1, 3, 2}, 3.0},
        // Samples equal to an extreme drop with it.
        {{1, 1, 2, 5, 5}, 2.0},
        // Nothing strictly between the extremes: the mean of all samples.
        {std::vector<double>(10, 0.25), 0.25},
        {{1, 3, 1, 3}, 2.0},
        {{4}, 4.0},
        {{}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.samples));
        EXPECT_DOUBLE_EQ(Benchmark::TrimmedMean(c.samples.data(), static_cast<uint32_t>(c.samples.size())), c.mean);
    }
}

TEST(BenchmarkMath, SampleIsTicksOverFrequencyPerFrame)
{
    Orvane::Test::LogCapture log;
    EXPECT_DOUBLE_EQ(Benchmark::SampleSeconds(100, 1100, 1000), 1.0 / 50.0);
    // The difference is taken as an unsigned value, across a wrap of the counter.
    EXPECT_DOUBLE_EQ(Benchmark::SampleSeconds(UINT64_MAX - 499, 500, 1000), 1.0 / 50.0);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(Benchmark::SampleSeconds(100, 1100, 0), 0.0);
    EXPECT_TRUE(log.Contains("frequency is 0"));
}

// The values the placeholders start with, and the envelopes they list after the transform.
TEST(BenchmarkNodes, PlaceholderDefaultsAndEnvelopeNames)
{
    Fwd::Primitive3DNode primitive;
    EXPECT_EQ(primitive.FindEnvelope("Subdivisions X"), &primitive.m_subdivisionsX);
    EXPECT_EQ(primitive.FindEnvelope("Subdivisions Y"), &primitive.m_subdivisionsY);
    EXPECT_EQ(primitive.m_subdivisionsX.GetDefaultValue(), 20.0f);
    EXPECT_EQ(primitive.m_subdivisionsY.GetDefaultValue(), 20.0f);

    Fwd::LightNode light;
    EXPECT_EQ(light.FindEnvelope("Brightness"), &light.m_brightness);
    EXPECT_EQ(light.FindEnvelope("Shadow Softness"), &light.m_shadowSoftness);
    EXPECT_NE(light.FindEnvelope("Position X"), nullptr);
    EXPECT_EQ(light.m_brightness.GetDefaultValue(), 1.0f);
    EXPECT_EQ(light.m_shadowSoftness.GetDefaultValue(), 0.0f);
    EXPECT_EQ(light.m_lightType, 2);
    EXPECT_FALSE(light.m_castsShadows);

    Fwd::ParticleGPUCurlNoiseAffectorNode curl;
    EXPECT_EQ(curl.FindEnvelope("Curl Noise Amount"), &curl.m_curlNoiseAmount);
    EXPECT_EQ(curl.m_curlNoiseAmount.GetDefaultValue(), 10.0f);

    Fwd::FieldNode field;
    EXPECT_EQ(field.m_resolution[0], 128);
    EXPECT_EQ(field.m_resolution[1], 128);
    EXPECT_EQ(field.m_resolution[2], 1);
    EXPECT_EQ(field.m_mode, 0);
    Fwd::FieldPrimitiveEmitterNode emitter;
    EXPECT_EQ(emitter.FindEnvelope("Radius Inner"), &emitter.m_radiusInner);

    Fwd::ParticleGPUNode particles;
    EXPECT_EQ(particles.GetParticleCount(), 0u);
    particles.Reset(64);
    EXPECT_EQ(particles.GetParticleCount(), 64u);
}

class BenchmarkTest : public Test::FwdGpuTest {
public:
    std::unique_ptr<D3D11::RenderDevice> NewDevice() const override { return std::make_unique<Fwd::RenderDevice>(); }
};

TEST_F(BenchmarkTest, NamesAndCount)
{
    Benchmark benchmark;
    EXPECT_EQ(benchmark.GetCategoryCount(), 3);
    EXPECT_EQ(benchmark.GetCategoryName(0), "Lighting");
    EXPECT_EQ(benchmark.GetCategoryName(1), "Particles");
    EXPECT_EQ(benchmark.GetCategoryName(2), "Fields");
    EXPECT_EQ(benchmark.GetCategoryName(3), "");
    EXPECT_EQ(benchmark.GetCategoryName(-1), "");
    EXPECT_EQ(benchmark.GetCategoryScore(3), 0.0);
}

TEST_F(BenchmarkTest, LightingSceneHoldsCameraPrimitivesAndLights)
{
    Benchmark benchmark;
    benchmark.BuildLightingScene();
    const auto& nodes = benchmark.GetNodes();
    ASSERT_EQ(nodes.GetCount(), 25u);
    Node* root = benchmark.GetScene()->GetRoot();
    EXPECT_EQ(root->GetEndTime(), 30000.0);
    EXPECT_EQ(root->GetNumChildren(), 25u);

    auto* camera = dynamic_cast<Scenegraph::CameraNode*>(*nodes.At(0));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(TransformValue(camera, Node::kPositionZ), -5.0f);
    EXPECT_EQ(benchmark.GetScene()->FindFirstCamera(), camera);

    for (uint32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto* primitive = dynamic_cast<Fwd::Primitive3DNode*>(*nodes.At(1 + i));
        ASSERT_NE(primitive, nullptr);
        EXPECT_EQ(TransformValue(primitive, Node::kPositionX), static_cast<float>(i) - 5.0f);
        EXPECT_EQ(primitive->m_subdivisionsX.GetDefaultValue(), 60.0f);
        EXPECT_EQ(primitive->m_subdivisionsY.GetDefaultValue(), 60.0f);
    }
    int32_t areaLights = 0;
    int32_t shadowSpots = 0;
    for (uint32_t i = 11; i < 25; ++i) {
        auto* light = dynamic_cast<Fwd::LightNode*>(*nodes.At(i));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->m_brightness.GetDefaultValue(), 2.0f);
        EXPECT_EQ(light->GetEndTime(), 30000.0);
        if (light->m_lightType == 3 && !light->m_castsShadows && TransformValue(light, Node::kPositionZ) == -1.5f)
            ++areaLights;
        if (light->m_lightType == 2 && light->m_castsShadows && light->m_shadowSoftness.GetDefaultValue() == 1.0f &&
            TransformValue(light, Node::kPositionZ) == -3.0f)
            ++shadowSpots;
    }
    EXPECT_EQ(areaLights, 10);
    EXPECT_EQ(shadowSpots, 4);
    EXPECT_FLOAT_EQ(TransformValue(*nodes.At(11), Node::kRotationHeading), static_cast<float>(M_PI / 4.0));
    EXPECT_FLOAT_EQ(TransformValue(*nodes.At(24), Node::kPositionX), -0.2f);
}

TEST_F(BenchmarkTest, ParticleAndFieldScenes)
{
    Benchmark benchmark;
    benchmark.BuildParticlesScene();
    ASSERT_EQ(benchmark.GetNodes().GetCount(), 2u);
    auto* particles = dynamic_cast<Fwd::ParticleGPUNode*>(*benchmark.GetNodes().At(1));
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->GetParticleCount(), 1048576u);

    // A new scene replaces the last one with its nodes.
    benchmark.BuildFieldsScene();
    const auto& nodes = benchmark.GetNodes();
    ASSERT_EQ(nodes.GetCount(), 6u);
    EXPECT_EQ(benchmark.GetScene()->GetRoot()->GetNumChildren(), 2u);
    auto* field = dynamic_cast<Fwd::FieldNode*>(*nodes.At(1));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_resolution[0], 256);
    EXPECT_EQ(field->m_resolution[1], 256);
    EXPECT_EQ(field->m_resolution[2], 256);
    EXPECT_EQ(field->m_mode, 1);
    ASSERT_EQ(field->GetNumChildren(), 4u);
    auto* emitter = dynamic_cast<Fwd::FieldPrimitiveEmitterNode*>(field->GetChild(0));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->m_mode, 1);
    EXPECT_EQ(emitter->m_radiusInner.GetDefaultValue(), 0.5f);
    auto* curl = dynamic_cast<Fwd::ParticleGPUCurlNoiseAffectorNode*>(field->GetChild(1));
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl->m_curlNoiseAmount.GetDefaultValue(), 0.1f);
    auto* fluid = dynamic_cast<Fwd::FieldFluidAffectorNode*>(field->GetChild(2));
    ASSERT_NE(fluid, nullptr);
    EXPECT_EQ(fluid->m_mode, 1);
    EXPECT_NE(dynamic_cast<Fwd::FieldRenderNode*>(field->GetChild(3)), nullptr);
    benchmark.ClearScene();
    EXPECT_EQ(benchmark.GetScene(), nullptr);
    EXPECT_EQ(benchmark.GetNodes().GetCount(), 0u);
}

TEST_F(BenchmarkTest, WithoutOutputTargetsRunMeasuresNothing)
{
    Benchmark benchmark;
    benchmark.Run();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(benchmark.GetCategoryScore(i), 0.0);
    EXPECT_EQ(benchmark.GetTotalScore(), 0.0);
    EXPECT_EQ(benchmark.GetScene(), nullptr);
}

TEST_F(BenchmarkTest, RunOnTheHeadlessDeviceMeasuresEveryTest)
{
    m_device->EnsureOutputTargets(64, 64);
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    std::unique_ptr<Core::Benchmark> benchmark(m_device->CreateBenchmark());
    ASSERT_NE(dynamic_cast<Benchmark*>(benchmark.get()), nullptr);
    benchmark->Run();
    double total = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(benchmark->GetCategoryScore(i), 0.0);
        EXPECT_TRUE(std::isfinite(benchmark->GetCategoryScore(i)));
        total += benchmark->GetCategoryScore(i);
    }
    EXPECT_DOUBLE_EQ(benchmark->GetTotalScore(), total);
    // Every borrowed target went back, and the scene is gone.
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
    EXPECT_EQ(static_cast<Benchmark*>(benchmark.get())->GetScene(), nullptr);
}

} // namespace
} // namespace Orvane::BenchmarkTests

#pragma once
// The GPU benchmark: three synthetic scenes built from engine nodes in code (lit geometry,
// GPU particles, volumetric fields), each rendered off screen in ten samples of fifty
// 1920 x 1080 frames between two GPU time stamps. A test's result is the trimmed mean of its
// samples in seconds per frame; the total is their sum. The render device creates it;
// nothing in the player runs it.

#include "Core/System/Benchmark.h"
#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::D3D11 {
class TimeStampQuery;
}

namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class RenderContext;
class RenderManager;
class Scene;

class Benchmark : public Core::Benchmark {
public:
    static constexpr int32_t kTestLighting = 0;
    static constexpr int32_t kTestParticles = 1;
    static constexpr int32_t kTestFields = 2;
    static constexpr int32_t kTestCount = 3;
    static constexpr uint32_t kSamplesPerTest = 10;
    static constexpr uint32_t kFramesPerSample = 50;
    static constexpr double kFrameDuration = 0.02;
    static constexpr uint32_t kTargetWidth = 1920;
    static constexpr uint32_t kTargetHeight = 1080;
    static constexpr uint32_t kParticleCount = 1048576;
    // Every node stays active this long, in seconds.
    static constexpr double kActiveEndTime = 30000.0;

    // Creates the start and end time stamps.
    Benchmark();
    // Clears the scene and releases both time stamps.
    ~Benchmark() override;

    // Runs the three tests and stores their results. Without either of the device's output
    // targets nothing runs and the results stay as they were.
    void Run() override;
    // 3.
    int32_t GetCategoryCount() override;
    // The stored result of the test (seconds per frame); 0 for an index out of range.
    double GetCategoryScore(int32_t category) override;
    double GetTotalScore() override;
    // "Lighting", "Particles", "Fields"; empty for any other index.
    std::string GetCategoryName(int32_t category) override;

    // The mean of the samples strictly between the smallest and the largest. When none lies
    // between them (equal samples, or only two values) the mean of all samples; 0 for none.
    static double TrimmedMean(const double* samples, uint32_t count);
    // Seconds per frame of one sample: the time-stamp difference (as an unsigned 64-bit
    // value) over the frequency over the frame count. A frequency of 0 gives 0, with a
    // warning.
    static double SampleSeconds(uint64_t startTicks, uint64_t endTicks, uint64_t frequency);

    // --- the scenes (each replaces the current one) ------------------------------------------
    void BuildLightingScene();
    void BuildParticlesScene();
    void BuildFieldsScene();
    // Destroys the current scene and its nodes.
    void ClearScene();
    // One sample of the current scene, in seconds per frame (0 without a scene, a device
    // or a target).
    double MeasureScene();

    Scene* GetScene() const { return m_scene; }
    // The nodes made for the current scene, in creation order.
    const Core::DynamicArray<Scenegraph::BaseNode*>& GetNodes() const { return m_nodes; }

private:
    // Builds, measures kSamplesPerTest times and clears; answers the trimmed mean.
    double RunTest(void (Benchmark::*build)(), bool prepareNodes);
    // A new scene with its root active for the whole run, and a camera at Position Z -5.
    void BeginScene();
    // Records the node, makes it active for the whole run and adds it to the parent's
    // children unless it is already one of them.
    template <class T>
    T* AddNode(Scenegraph::BaseNode* parent);
    void TellNodesInactive();

    // The calls into the renderer scene, kept together.
    static Scene* CreateRendererScene();
    void PrepareSceneNodes();
    void RenderSceneView(RenderContext& context, RenderManager& renderManager, double time);

    D3D11::TimeStampQuery* m_start = nullptr;
    D3D11::TimeStampQuery* m_end = nullptr;
    Scene* m_scene = nullptr;
    Core::DynamicArray<Scenegraph::BaseNode*> m_nodes;
    RenderManager* m_renderManager = nullptr;
    double m_results[kTestCount] = {0.0, 0.0, 0.0};
};

} // namespace Orvane::Fwd

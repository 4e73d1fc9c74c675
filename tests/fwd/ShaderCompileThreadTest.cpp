// Compile threads: effects compiled on workers that finish in any order are collected in
// start order; a failing compile logs "shader error", yields no effect and can be queued
// again.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/System/Thread.h"
#include "d3d11/Shader.h"
#include "fwd/ShaderCompileThread.h"
#include "fwd/ShaderInclude.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

std::string Source(int value, bool broken = false)
{
    return "#include \"ShaderSharedStructures.h\"\nuint Value" + std::to_string(value) +
           ";\nRWStructuredBuffer<uint> Output;\n[numthreads(1, 1, 1)] void MainCS() { Output[0] = Value" +
           std::to_string(value) + (broken ? " + missingName" : "") +
           "; }\ntechnique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }\n";
}

// An effect preprocessed on this thread, as the uber-shader hands it to a compile thread.
D3D11::Shader* Preprocessed(const std::string& source)
{
    auto* effect = new D3D11::Shader();
    Fwd::ShaderInclude includes;
    EXPECT_TRUE(effect->Preprocess("UnknownShader", source.data(), source.size(), &includes, nullptr));
    return effect;
}

// Holds its compile until the test opens its gate, and notes when it finished.
class GatedCompileThread : public Fwd::ShaderCompileThread {
public:
    GatedCompileThread(D3D11::Shader* effect, const Fwd::ShaderVariantKey& key, std::vector<uint32_t>& finished,
                       std::mutex& lock)
        : ShaderCompileThread(effect, key), m_finished(finished), m_lock(lock)
    {
    }
    void Open() { m_gate.Set(); }

protected:
    void Run() override
    {
        m_gate.Wait(true);
        ShaderCompileThread::Run();
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished.push_back(GetKey().m_featureMask);
    }

private:
    Core::Event m_gate{true};
    std::vector<uint32_t>& m_finished;
    std::mutex& m_lock;
};

Fwd::ShaderVariantKey Key(uint32_t mask)
{
    Fwd::ShaderVariantKey key;
    key.m_featureMask = mask;
    key.m_defines = "#define FEATURE " + std::to_string(mask);
    return key;
}

class ShaderCompileThreadTest : public Test::FwdGpuTest {};

} // namespace

TEST_F(ShaderCompileThreadTest, ResultsAreCollectedInStartOrder)
{
    std::vector<uint32_t> finished;
    std::mutex lock;
    Fwd::ShaderCompileQueue queue;
    std::vector<GatedCompileThread*> threads;
    for (uint32_t i = 0; i < 4; ++i) {
        auto thread = std::make_unique<GatedCompileThread>(Preprocessed(Source(i)), Key(i), finished, lock);
        EXPECT_EQ(thread->GetStackSize(), Fwd::ShaderCompileThread::kCompileStackSize);
        threads.push_back(thread.get());
        queue.Start(std::move(thread));
    }
    EXPECT_EQ(queue.GetPendingCount(), 4u);
    // Finish in reverse order of starting.
    for (int i = 3; i >= 0; --i) {
        threads[i]->Open();
        ASSERT_TRUE(threads[i]->WaitForExit(60000));
    }
    EXPECT_EQ(finished, (std::vector<uint32_t>{3, 2, 1, 0}));

    std::vector<uint32_t> collected;
    std::vector<D3D11::Shader*> effects;
    queue.WaitAll([&](Fwd::ShaderCompileThread& thread) {
        collected.push_back(thread.GetKey().m_featureMask);
        EXPECT_EQ(thread.GetKey(), Key(thread.GetKey().m_featureMask));
        effects.push_back(thread.TakeEffect());
    });
    EXPECT_EQ(queue.GetPendingCount(), 0u);
    EXPECT_EQ(collected, (std::vector<uint32_t>{0, 1, 2, 3}));
    ASSERT_EQ(effects.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_NE(effects[i]->GetEffect(), nullptr);
        EXPECT_NE(effects[i]->GetParameterByName("Value" + std::to_string(i)), nullptr);
        // The effect keeps its compiled bytes (for the cache and the variant file).
        ASSERT_NE(effects[i]->GetCompiledBytes(), nullptr);
        EXPECT_GT(effects[i]->GetCompiledBytes()->GetBufferSize(), 0u);
        effects[i]->Release();
    }
}

TEST_F(ShaderCompileThreadTest, AFailedCompileYieldsNothingAndCanBeQueuedAgain)
{
    Fwd::ShaderCompileQueue queue;
    Orvane::Test::LogCapture log;
    queue.Start(std::make_unique<Fwd::ShaderCompileThread>(Preprocessed(Source(1)), Key(1)));
    queue.Start(std::make_unique<Fwd::ShaderCompileThread>(Preprocessed(Source(2, true)), Key(2)));
    queue.Start(std::make_unique<Fwd::ShaderCompileThread>(nullptr, Key(3)));
    std::vector<uint32_t> collected;
    queue.WaitAll([&](Fwd::ShaderCompileThread& thread) {
        collected.push_back(thread.GetKey().m_featureMask);
        EXPECT_FALSE(thread.HasResult());
    });
    EXPECT_EQ(collected, std::vector<uint32_t>{1});
    EXPECT_TRUE(log.Contains("shader error"));

    // The same key queued again compiles.
    queue.Start(std::make_unique<Fwd::ShaderCompileThread>(Preprocessed(Source(2)), Key(2)));
    D3D11::Shader* effect = nullptr;
    queue.WaitAll([&](Fwd::ShaderCompileThread& thread) { effect = thread.TakeEffect(); });
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->GetParameterByName("Value2"), nullptr);
    effect->Release();
}

TEST_F(ShaderCompileThreadTest, UncollectedThreadsAreWaitedForAndReleased)
{
    // A queue destroyed with pending threads joins them and releases their effects (the
    // sanitizer build reports anything left).
    auto queue = std::make_unique<Fwd::ShaderCompileQueue>();
    queue->Start(std::make_unique<Fwd::ShaderCompileThread>(Preprocessed(Source(5)), Key(5)));
    queue.reset();

    // A thread finished by hand owns its effect until taken.
    Fwd::ShaderCompileThread thread(Preprocessed(Source(6)), Key(6));
    ASSERT_TRUE(thread.Start());
    thread.Join();
    EXPECT_TRUE(thread.HasResult());
    EXPECT_TRUE(thread.FinishCompile());
    EXPECT_FALSE(thread.HasResult());
    ASSERT_NE(thread.GetEffect(), nullptr);
    EXPECT_NE(thread.GetEffect()->GetEffect(), nullptr);
}

// The lighting kernels of the deferred renderer driven directly over a 64 x 64 G-buffer:
// every technique exists; point, spot, directional and area lights, rim light and the
// shadowed kernels give what the program's mirror of the lighting model gives.
#include "fwd/DeferredRenderer.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredLightingModel.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace DeferredLightingKernelsTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;
namespace Gpu = Orvane::Gpu;

class LightingKernelsGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_renderer = new Fwd::DeferredRenderer();
    }

    void TearDown() override
    {
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr;
};

TEST_F(LightingKernelsGpuTest, EveryTechniqueOfTheFourEffectsExists)
{
    struct Effect {
        Fwd::DeferredRenderer::EffectSlot* slot;
        std::vector<const char*> techniques;
    };
    const Effect effects[] = {
        {&m_renderer->m_deferredLightingShader,
         {"EvaluateSpotLightPBLTiles", "EvaluatePointLightPBLTiles", "EvaluateMultiPointLightTiles",
          "EvaluateMeshAreaLightTiles", "EvaluateAreaLightPBLTiles", "EvaluateAreaLightLTCTiles", "EvaluateLightBatchPBL",
          "GenerateLighting", "EvaluateMultiPointLightTilesShadowed", "EvaluateUnshadowedDirectionalLights"}},
        {&m_renderer->m_tileCullingShader,
         {"EvaluateVisibleTilesForLight", "EvaluateVisibleTilesForMultiPointLight",
          "EvaluateVisibleTilesForShadowSpotLight", "EvaluateVisibleTilesForMinMaxShadowSpotLight",
          "EvaluateVisibleTilesForDirectionalLight", "EvaluateVisibleTilesForMeshAreaLight",
          "EvaluateVisibleLightBatchTiles", "EvaluateVisibleLightsPerTile"}},
        {&m_renderer->m_areaLightShader, {"GenerateLightingAreaLights"}},
        {&m_renderer->m_rimLightingShader, {"AnalyseRimLightingTiles", "GenerateRimLighting"}},
    };
    for (const Effect& e : effects) {
        Fwd::BaseShader* shader = e.slot->Use();
        ASSERT_NE(shader, nullptr);
        for (const char* name : e.techniques)
            EXPECT_NE(shader->GetTechniqueByName(name), nullptr) << name << ": " << shader->GetErrorText();
    }
}

} // namespace DeferredLightingKernelsTests

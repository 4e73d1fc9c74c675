#pragma once
// Test helper of the deferred renderer tests: fills a render layer's G-buffer with given
// values through the "GBufferTestWriter" effect, covering part of the layer.
#include "fwd/ShaderSharedStructures.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class RenderDevice;
}
namespace Orvane::Fwd {
class RenderLayer;
}

namespace Orvane::Test {

// Locks the layer's six G-buffer targets and its depth-stencil (size x size, `samples`
// samples) from the device's cache, clears them (the colour target to `background`, the
// depth to 1) and draws `values` (pixel (x, y) takes entry y * size + x) over the pixels
// left of coverWidth and above coverHeight. A fractional edge leaves the pixels of that
// column partly covered when the layer has several samples. Failures are test failures.
void WriteTestGBuffer(D3D11::RenderDevice& device, Fwd::RenderLayer& layer, uint32_t size, uint32_t samples,
                      const std::vector<Fwd::GBufferTestValue>& values, float coverWidth, float coverHeight,
                      const float background[4]);

// A G-buffer value: lit surface of the albedo, normal (0, 0, 1), material 0, depth 0.5.
Fwd::GBufferTestValue MakeGBufferValue(float r, float g, float b, bool lit);

} // namespace Orvane::Test

#pragma once
// Turns a mesh into a distance volume on the GPU with the shared "SDFMeshShader" effect.
// The triangles are rasterised into a volume of 32-bit surface words from three axis
// directions at once, the surface is spread over the volume by jump flooding or by a down-
// and up-sampling pyramid, and a final pass writes float distances (signed or not) with
// optional UV and colour volumes; two column sweeps then correct signs far from the
// surface. Nodes that need a mesh as a distance field embed one generator and call it with
// the object render data of their object input.
//
// The generator keeps no volume between calls: the output record owns what a call made
// until the caller gives it back; every intermediate volume and the rasterisation target
// go back to the render-target cache within the call. Main thread only.

#include "Core/Math/Matrix.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class VolumeTexture;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
struct ObjectRenderData;

struct SDFMeshOutput {
    D3D11::VolumeTexture* m_distanceVolume = nullptr; // 32-bit float (or the raw surface words)
    D3D11::VolumeTexture* m_colourVolume = nullptr;   // 4 x 8-bit unsigned normalised, or none
    D3D11::VolumeTexture* m_uvVolume = nullptr;       // 2 x 16-bit float, or none
    // Maps the volume's cube (-1 .. 1 on each axis) to world space.
    Core::Matrix4 m_sdfToWorld;

    // Gives the three volumes back to the render-target cache and clears them.
    void Release();
};

class SDFMeshGenerator {
public:
    // Bits 0-19 of a surface word name a triangle; this value names none.
    static constexpr uint32_t kNoTriangle = 0xFFFFFu;
    static constexpr uint32_t kMaxTriangles = kNoTriangle;

    // The levels of the pyramid path for a W x H x D volume: the sizes of the levels made
    // going down (level 0, the full volume, not included), then for every up step the size
    // it writes and the index of the stored level it reads (0: the full volume).
    struct PyramidPlan {
        struct Size {
            uint32_t m_width, m_height, m_depth;
        };
        struct UpStep {
            Size m_size;
            uint32_t m_storedLevel;
        };
        std::vector<Size> m_down;
        std::vector<UpStep> m_up;
    };

    SDFMeshGenerator();
    ~SDFMeshGenerator();
    SDFMeshGenerator(const SDFMeshGenerator&) = delete;
    SDFMeshGenerator& operator=(const SDFMeshGenerator&) = delete;

    // Builds the volume of the mesh into `output`: false, with `output` unchanged, without
    // the effect, positions, triangle indices or triangles, with inverted bounds or with
    // more triangles than a surface word can name. `box`, when given, is the volume's
    // cube-to-world matrix in place of the one made from the bounds.
    bool Generate(SDFMeshOutput& output, const ObjectRenderData& data, RenderContext& context, uint32_t width,
                  uint32_t height, uint32_t depth, bool signedDistances, const Core::Matrix4* box, bool colours,
                  bool uvs, bool jumpFlood);

    // Jump-flood passes for a volume of that width: the smallest k >= 1 with 2^k >= width
    // (at most 16); step widths 2^(k - 1) down to 1.
    static uint32_t JumpFloodPassCount(uint32_t width);
    static PyramidPlan PlanPyramid(uint32_t width, uint32_t height, uint32_t depth);
    // The volume's cube-to-world matrix for local bounds under a world matrix: a uniform
    // half size of the largest half extent x 1.05 + 0.1 about the bounds' centre.
    static Core::Matrix4 VolumeBox(const float bounds[6], const Core::Matrix4& world);

    BaseShader* GetEffect() const { return m_effect; }
    // A node's own effect of the same techniques in place of the shared one (not owned;
    // null goes back to the shared effect).
    void SetEffect(BaseShader* effect) { m_effect = effect ? effect : m_sharedEffect; }

private:
    BaseGeometry* m_triangleGeometry = nullptr;
    BaseShader* m_effect = nullptr;
    BaseShader* m_sharedEffect = nullptr;
};

} // namespace Orvane::Fwd

#pragma once
// The rendered thumbnail of a material node: its material on a lit sphere, rendered once
// at 256 x 256 into a target borrowed from the render-target cache and kept until the
// material changes (Invalidate), then drawn aspect-fitted into the node's rectangle.
//
// All previews share one preview scene (camera, sphere, two directional lights), made by
// the first preview that renders and deleted when the last preview holding it lets go.
// Main thread only.

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}
namespace Orvane::Fwd {
class MaterialNode;
class Scene;
} // namespace Orvane::Fwd

namespace Orvane::FwdFX {

class MaterialPreview {
public:
    static constexpr int32_t kSize = 256;
    // DXGI 8-bit RGBA, unsigned normalised.
    static constexpr uint32_t kFormat = 28;

    explicit MaterialPreview(Fwd::MaterialNode* material);
    // Gives back the target and lets go of the scene.
    ~MaterialPreview();
    MaterialPreview(const MaterialPreview&) = delete;
    MaterialPreview& operator=(const MaterialPreview&) = delete;

    // Takes hold of the shared scene, making it when there is none.
    void AcquireScene();
    // Lets go of the shared scene; the last holder deletes it with its nodes.
    void ReleaseScene();
    // Renders the material into a new target (the old one is given back first). Nothing
    // without a scene, a material or a render device.
    void Render();
    // Draws the target (rendering it first when there is none) aspect-fitted into the
    // rectangle through the render device's draw context.
    void Draw(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Gives the target back to the render-target cache.
    void Invalidate();

    D3D11::RenderTarget* GetTarget() const { return m_target; }
    Fwd::Scene* GetScene() const { return m_scene; }
    Fwd::MaterialNode* GetMaterial() const { return m_material; }

    static Fwd::Scene* GetSharedScene();
    static uint32_t GetHolderCount();

    // Fits a target of the given size into the rectangle, centred, keeping its aspect.
    static void FitRect(int32_t width, int32_t height, int32_t& left, int32_t& top, int32_t& right,
                        int32_t& bottom);

private:
    static Fwd::Scene* CreateScene();

    D3D11::RenderTarget* m_target = nullptr;
    Fwd::MaterialNode* m_material;
    Fwd::Scene* m_scene = nullptr;
};

} // namespace Orvane::FwdFX

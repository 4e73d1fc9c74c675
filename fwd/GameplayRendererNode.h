#pragma once
// The renderer's gameplay drawer: during a frame, game logic asks it for boxes, spheres,
// cylinders, line lists and text; it collects the requests and draws them all in one job
// after the transparent pass (priority 45,000) with its own small effect, each request
// through the camera that was current when it was made, else the scene's. Requests of a
// frame without a transparent pass carry over to the next frame.
//
// Lines share one dynamic vertex buffer of 65,536 positions: at most 32,767 lines per frame;
// a batch that would cross the limit is dropped whole. Main thread only.

#include "Core/Math/Matrix.h"
#include "Core/System/DynamicArray.h"
#include "fwd/RenderJob.h"
#include "scenegraph/GameplayRendererNode.h"

#include <cstdint>

namespace Orvane::D3D11 {
class BitmapText;
class VertexBuffer;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseCameraNode;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class GameplayRendererNode;

class GameplayRendererRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 45000;

    explicit GameplayRendererRenderJob(GameplayRendererNode& node);
    ~GameplayRendererRenderJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    GameplayRendererNode& m_node;
};

class GameplayRendererNode : public Gameplay::GameplayRendererNode {
public:
    static constexpr int32_t kMaxLines = 0x7FFF;
    static constexpr uint32_t kLinePositions = 65536;
    static constexpr uint32_t kLineBytes = 24; // two positions of three floats
    static constexpr int32_t kTextHeight = 18;

    struct ShapeRequest {
        Core::Matrix4 m_world;
        float m_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        BaseGeometry* m_geometry = nullptr; // one reference held
        Scenegraph::BaseCameraNode* m_camera = nullptr;
        uint8_t m_wireframe = 0;
    };
    struct LineBatch {
        Core::Matrix4 m_world;
        float m_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        uint32_t m_firstLine = 0;
        uint32_t m_lineCount = 0;
        Scenegraph::BaseCameraNode* m_camera = nullptr;
    };

    // Builds the shapes, the line geometry and the text when a render device exists.
    GameplayRendererNode();
    ~GameplayRendererNode() override;

    uint64_t GetTypeId() const override;
    // Takes the shared effect when none is current (nothing without one); the node's world
    // becomes the context's; the job is queued after the transparent pass when there is one.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    void DrawBox(const float colour[4], uint8_t wireframe, const Core::Matrix4& world) override;
    void DrawSphere(const float colour[4], uint8_t wireframe, const Core::Matrix4& world) override;
    void DrawCylinder(const float colour[4], uint8_t wireframe, const Core::Matrix4& world) override;
    // Counts of 0 or less are ignored, as are batches that would pass 32,767 lines.
    void DrawLines(const float* positions, int32_t lineCount, const float colour[4],
                   const Core::Matrix4& world) override;
    // Empty text is not queued.
    void DrawText(const Core::Vector2& position, float size, const float colour[4], const char* text) override;
    void PrintLine(const char* text) override;
    Fwd::ObjectLoaderHandler* GetObjectLoaderHandler() override;

    // The job's work: every request drawn, then the requests cleared.
    void RunJob(RenderContext& context);

    // Requests made while it is set are drawn through this camera; null: the scene's.
    void SetCurrentCamera(Scenegraph::BaseCameraNode* camera) { m_currentCamera = camera; }
    Scenegraph::BaseCameraNode* GetCurrentCamera() const { return m_currentCamera; }

    uint32_t GetShapeCount() const { return m_shapes.GetCount(); }
    const ShapeRequest& GetShape(uint32_t index) const { return *m_shapes.At(index); }
    uint32_t GetLineBatchCount() const { return m_lineBatches.GetCount(); }
    const LineBatch& GetLineBatch(uint32_t index) const { return *m_lineBatches.At(index); }
    int32_t GetTotalLineCount() const { return m_totalLines; }
    BaseGeometry* GetLineGeometry() const { return m_lineGeometry; }
    // The CPU copy of the line positions (null without a render device).
    const float* GetLinePositions() const;
    D3D11::BitmapText* GetText() const { return m_text; }
    GameplayRendererRenderJob* GetJob() const { return m_job; }
    BaseShader* GetShader() const { return m_shader; }

    // The geometries every node of the process holds (box, sphere, cylinder).
    BaseGeometry* GetBoxGeometry() const { return m_box; }
    BaseGeometry* GetSphereGeometry() const { return m_sphere; }
    BaseGeometry* GetCylinderGeometry() const { return m_cylinder; }

    // The debug-drawing switch, copied in every frame by the framework node that owns the
    // renderer; on by default. The drawing itself does not consult it.
    bool m_debugDrawing = true;

private:
    void AddShape(BaseGeometry* geometry, const float colour[4], uint8_t wireframe, const Core::Matrix4& world);
    bool AcquireShader();
    void ClearRequests();
    // Makes the request's camera the context's for one draw; answers whether it did.
    static bool UseCamera(RenderContext& context, Scenegraph::BaseCameraNode* camera);

    Scenegraph::BaseCameraNode* m_currentCamera = nullptr;
    // The process-wide object loader handler, referenced on first request.
    ObjectLoaderHandler* m_objectLoaderHandler = nullptr;
    Core::DynamicArray<ShapeRequest> m_shapes;
    Core::DynamicArray<LineBatch> m_lineBatches;
    int32_t m_totalLines = 0;
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_sphere = nullptr;
    BaseGeometry* m_cylinder = nullptr;
    BaseGeometry* m_lineGeometry = nullptr;
    D3D11::VertexBuffer* m_lineBuffer = nullptr; // held by the line geometry's stream
    D3D11::BitmapText* m_text = nullptr;
    GameplayRendererRenderJob* m_job = nullptr;
    BaseShader* m_shader = nullptr;       // the current effect
    BaseShader* m_sharedShader = nullptr; // the reference this node holds on the shared one
};

} // namespace Orvane::Fwd

#pragma once
// One loaded project document together with its playback state: the current frame, the
// playback clock, the scene being played and the list of its nodes. The application owns
// its runners and numbers them from 1 in load order (Application::LoadDocument makes and
// fills them); the frame loop drives them. Time inside the runner is counted in document
// frames. Main thread only.

#include "Core/System/Timer.h"

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {
class Document;
class Image;
class Node;
class Scene;
} // namespace Orvane::FXBase

namespace Orvane::FXApplication {

class Application;

// Turns the irregular wall-clock time between passes of the loop into a smoothed step.
struct PlaybackClock {
    static constexpr uint32_t kHistorySize = 30;

    PlaybackClock();

    Core::Timer m_timer;
    // Seconds; copied from the sound device every pass (0 without one).
    double m_audioLatency = 0.0;
    double m_smoothedTime = 0.0;
    // The smoothed time gained in the last tick.
    double m_step = 0.0;
    // The sum of the timer's deltas, and its value at the last tick.
    double m_realTime = 0.0;
    double m_lastRealTime = 0.0;
    int32_t m_tickCount = 0;
    // The last clamped real deltas; all start at 1/60 second.
    double m_history[kHistorySize];
};

// An image resource lent a texture from outside the project, and that texture.
struct ExposedTextureRecord {
    FXBase::Image* m_image = nullptr;
    void* m_hostTexture = nullptr;
};

class DocumentRunner {
public:
    // Every field 0 or null except the selected layer (-1), the playback rate (1) and the
    // clock's history.
    DocumentRunner(Application* application, uint8_t flag);
    // Forgets the scene, takes the images of the exposed textures out of the document's
    // resources, lets the document release its scenes and resources, and deletes it.
    ~DocumentRunner();
    DocumentRunner(const DocumentRunner&) = delete;
    DocumentRunner& operator=(const DocumentRunner&) = delete;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    Application* GetApplication() const { return m_application; }
    FXBase::Document* GetDocument() const { return m_document; }
    // The runner owns the document from now on.
    void SetDocument(FXBase::Document* document) { m_document = document; }
    FXBase::Scene* GetScene() const { return m_scene; }
    void SetScene(FXBase::Scene* scene) { m_scene = scene; }
    double GetEndFrame() const { return m_endFrame; }
    void SetEndFrame(double frame) { m_endFrame = frame; }
    std::vector<FXBase::Node*>& GetNodeList() { return m_nodes; }
    const std::vector<FXBase::Node*>& GetNodeList() const { return m_nodes; }
    const PlaybackClock& GetClock() const { return m_clock; }
    int32_t GetSelectedLayer() const { return m_selectedLayer; }
    double GetPlaybackRate() const { return m_playbackRate; }
    double GetCurrentFrame() const { return m_currentFrame; }
    bool IsQuitRequested() const { return m_quitRequested; }
    uint8_t GetFlag() const { return m_flag; }

private:
    int32_t m_id = 0;
    Application* m_application; // not owned
    FXBase::Document* m_document = nullptr;
    PlaybackClock m_clock;
    // Measures each frame update.
    Core::Timer m_frameTimer;
    // Frame updates of the application in which this runner did not render, and whether
    // its nodes were reset for that.
    int32_t m_idleFrames = 0;
    int32_t m_idleReset = 0;
    int32_t m_frameCount = 0;
    // -1 when no layer selector chose a layer in the last frame update.
    int32_t m_selectedLayer = -1;
    double m_endFrame = 0.0;
    double m_playbackRate = 1.0;
    // Belongs to the document.
    FXBase::Scene* m_scene = nullptr;
    // Every node of every layer of the scene, depth first.
    std::vector<FXBase::Node*> m_nodes;
    double m_currentFrame = 0.0;
    // Seconds: the last clock step times the playback rate.
    double m_frameDelta = 0.0;
    double m_lastPosition = 0.0;
    std::vector<ExposedTextureRecord> m_exposedTextures;
    std::vector<ExposedTextureRecord> m_freeExposedTextures;
    bool m_quitRequested = false;
    uint8_t m_flag;
};

} // namespace Orvane::FXApplication

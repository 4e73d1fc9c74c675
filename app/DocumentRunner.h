#pragma once
// One loaded project document together with its playback state: the current frame, the
// playback clock, the scene being played and the list of its nodes. The application owns
// its runners and numbers them from 1 in load order (Application::LoadDocument makes and
// fills them); the frame loop drives them. Time inside the runner is counted in document
// frames. Main thread only.

#include "Core/System/Timer.h"
#include "app/PlaybackClock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {
class Document;
class Event;
class Image;
class Layer;
class Node;
class Scene;
} // namespace Orvane::FXBase

namespace Orvane::FXApplication {

class Application;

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

    // --- playback ----------------------------------------------------------------------
    // Run once before the loop: warm-up frames over every scene (node maps rebuilt, layer
    // graphs evaluated, every node of the visible layers processed once and told it is out
    // of range, the scene rendered once), the loading screen at 0.8125, eight presented
    // frames; then the clock starts and ticks 200 times so that its history describes the
    // machine's frame time from the first visible frame on.
    void Start();
    // Advances the current frame by the clock's smoothed step times the playback rate
    // (1/30 second per pass under automated testing) and handles the end of the document.
    void UpdateTime();
    // Updates and renders one frame of the scene, then handles the end of the document,
    // the document's quit and seek requests and the automated-testing capture. True when
    // the device frame began and the scene was rendered.
    bool UpdateFrame();
    // Jumps to the time (seconds) with the step; positions past the end wrap unless the
    // document stops at its end.
    void Seek(double seconds, double step);
    // A reset-state event at time 0 to every scene of the document.
    void Reset();
    // An out-of-range event at time -1 to every node of every layer with a root node, in
    // every scene; the runner then counts as reset until it renders again.
    void ResetAllNodes();
    // One frame of the application in which this runner did not render: after more than
    // 100 of them in a row its nodes are reset, once.
    void CountIdleFrame();

    // The document's time base (document frames per second): 100 without a document.
    double GetTimeBase() const;

    // --- operations for a hosting program ------------------------------------------------
    // Starts the clock without reset and ticks it 200 times.
    void RestartClock();
    // Pauses or resumes the clock; nothing when it already is in that state. The scene is
    // told at the current frame: a time event and state 1 on resuming, state 2 on pausing.
    void SetPaused(bool paused);
    // Moves the current position by a quarter of a second (never below 0) and sends a time
    // event at the new position.
    void StepForward();
    void StepBack();
    void HalveRate() { m_playbackRate *= 0.5; }
    void DoubleRate() { m_playbackRate *= 2.0; }
    void ResetRate() { m_playbackRate = 1.0; }
    // An image resource of the document showing the host's texture (a Gpu::Texture2D):
    // the one made for the texture before, else a free one or a new one through the image
    // importer, given the highest resource id + 1. Null without a document or a texture.
    FXBase::Image* ExposeTexture(void* hostTexture, uint32_t flags);
    // Every exposed texture's image leaves the document: image properties that name it are
    // cleared, it drops the texture and its record becomes free for the next exposure.
    void ReleaseExposedTextures();
    // The name of the scene's layer (at most 63 characters and the terminating NUL into
    // the 64-byte text); false without a document, scene or layer.
    bool GetLayerName(int32_t index, char* text) const;
    // The name of the layer the first layer selector chooses (clamped to the layers).
    bool GetSelectedLayerName(char* text) const;
    // The index of the scene's first layer named exactly so; -1 when none.
    int32_t FindLayer(const char* name) const;
    // The named layer's duration in seconds; only while the project selects layers
    // separately.
    bool GetLayerDuration(const char* name, double* seconds) const;
    // The largest layer duration (selecting layers separately) or the largest end frame
    // of the visible layers, in whole seconds' division by the time base; false when 0.
    bool GetDuration(double* seconds) const;
    void UpdateExposedProperties();
    // The document's exposed properties by index (see FXBase::Document).
    uint32_t GetNumExposedProperties() const;
    // -1 when no entry has the unique id.
    int32_t FindExposedProperty(const char* uniqueId) const;
    // The entry's unique id, name and group name; false for an index out of range.
    bool GetExposedPropertyTexts(uint32_t index, std::string* uniqueId, std::string* name,
                                 std::string* groupName) const;
    bool GetExposedPropertyType(uint32_t index, char* type) const;
    bool GetExposedPropertyValue(uint32_t index, double* value) const;
    bool GetExposedPropertyFloats(uint32_t index, float* values, uint32_t count) const;
    bool GetExposedPropertyInt(uint32_t index, int32_t* value) const;
    bool GetExposedPropertyString(uint32_t index, char* text) const;
    // The setters act on the runner's selected layer while layers are selected separately.
    bool SetExposedPropertyString(uint32_t index, const char* text);
    bool SetExposedPropertyValue(uint32_t index, double value);
    bool SetExposedPropertyFloats(uint32_t index, const float* values, uint32_t count);
    const std::vector<ExposedTextureRecord>& GetExposedTextures() const { return m_exposedTextures; }
    const std::vector<ExposedTextureRecord>& GetFreeExposedTextures() const { return m_freeExposedTextures; }
    std::vector<ExposedTextureRecord>& GetFreeExposedTextureList() { return m_freeExposedTextures; }

    // --- state -----------------------------------------------------------------------------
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
    PlaybackClock& GetClock() { return m_clock; }
    const PlaybackClock& GetClock() const { return m_clock; }
    int32_t GetSelectedLayer() const { return m_selectedLayer; }
    double GetPlaybackRate() const { return m_playbackRate; }
    double GetCurrentFrame() const { return m_currentFrame; }
    double GetFrameDelta() const { return m_frameDelta; }
    double GetLastPosition() const { return m_lastPosition; }
    int32_t GetIdleFrames() const { return m_idleFrames; }
    bool IsIdleReset() const { return m_idleReset != 0; }
    int32_t GetFrameCount() const { return m_frameCount; }
    bool IsQuitRequested() const { return m_quitRequested; }
    // Set when the automated-testing frame could not be read back or saved; the run must
    // then not end as a success.
    bool HasCaptureFailed() const { return m_captureFailed; }
    uint8_t GetFlag() const { return m_flag; }

private:
    // The document becomes the current one; false without a document.
    bool MakeCurrent() const;
    // The runner's end frame, lowered to the end of any solo visible layer that ends
    // earlier while the project selects layers separately.
    double GetEffectiveEndFrame() const;
    // Whether the document plays on past its end: EndBehavior 1 or the launch looping.
    bool IsLooping() const;
    // EndBehavior 2 without the launch looping: the document stops at its end.
    bool StopsAtEnd() const;
    // The layer selectors choose the scene's solo layer.
    void ApplyLayerSelectors();
    // The warm-up node pass of every visible layer of the scene, with or without the
    // layer update before it.
    void WarmUpLayers(FXBase::Scene* scene, bool updateLayers);
    void TrimRenderTargets();
    // After the render of a frame: trims the render-target cache and ends the device frame.
    static void EndDeviceFrame(void* runner);
    // Reads the frame back and saves it as the automated-testing picture; quit follows.
    void CaptureFrame();
    // Sends the event to the scene being played at the time (document frames).
    void SendToScene(FXBase::Event& event, double time);
    // Moves the position by the seconds (not below 0) and sends a time event there.
    void Step(double seconds);
    // The selected layer while the project selects layers separately, else null.
    const FXBase::Layer* GetSetterLayer() const;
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
    bool m_captureFailed = false;
};

} // namespace Orvane::FXApplication

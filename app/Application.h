#pragma once
// The application object of the player. It owns everything that lives for the whole run:
// the launch choices, the project settings, the project archive, the script text, the
// factory manager, the render device and its window, the sound device and the loaded
// documents (one DocumentRunner each). It receives the output window's messages, is a
// listener of the render device and is the documents' resource callback.
//
// Start-up runs Init, OpenProject, CreateRenderDevice and LoadDocument in that order and
// stops at the first that fails; Run then drives the main loop and ends with Shutdown.
// The player client (Ryllic::Client) derives from it. Main thread only.

#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/DynamicArray.h"
#include "Core/System/Timer.h"
#include "Core/System/Window.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/Settings.h"
#include "app/LaunchSettings.h"
#include "app/TouchInput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class BaseRenderDevice;
class BaseTexture;
class MemStream;
namespace ZipUtils {
class ZipFile;
}
} // namespace Orvane::Core

namespace Orvane::FXBase {
class Document;
class FactoryManager;
class Scene;
class SoundDevice;
class WebGui;
} // namespace Orvane::FXBase

namespace Orvane::Platform {
struct Message;
}

namespace Orvane::Gpu {
class Context;
class Device;
class Texture2D;
class View;
} // namespace Orvane::Gpu

namespace Orvane::FXApplication {

class DocumentRunner;

// A rectangle inside the back buffer; right and bottom exclusive.
struct OutputRect {
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;

    bool operator==(const OutputRect&) const = default;
};

class Application : public Core::Window::EventListener,
                    public Core::RenderDeviceListener,
                    public FXBase::ResourceCallback {
public:
    // `runnerFlag` is handed to every new DocumentRunner.
    explicit Application(uint8_t runnerFlag);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // --- window messages, dialogs, errors, the loop ------------------------------------
    // Offered every message of the output window first; true when handled.
    virtual bool FilterMessage(Core::Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
    // Shows the setup dialog over the launch settings; answers 1 after Run, 2 after Exit,
    // 0 when it could not be shown.
    virtual int32_t ShowSetupDialog(LaunchSettings& settings) = 0;
    // Tells the user that the machine cannot run the player; answers the box's result.
    virtual int32_t ShowError() = 0;
    virtual bool IsCursorVisible() const { return false; }
    // The main loop: registers Alt+Enter, starts the runner with id 1, then takes messages
    // (keyboard and mouse ones become events for the scene first) and runs an idle pass
    // whenever none waits; a minimised window waits for messages instead. Ends with
    // Shutdown. Answers the quit message's code when the loop ends on it; when the runner
    // ends it, 0, or 1 when the frame it was to capture could not be written.
    virtual int32_t Run();
    // One idle pass: the requested full-screen toggle, the cursor, the network-edit poll
    // (NetworkEnabled), the web page's values, the loop runner's time and frame, then the
    // present of the output feeds and the frame timing. True when the runner asks to quit.
    bool RunIdlePass();
    // Keyboard and mouse messages become events for the scene; other messages are ignored.
    void HandleInputMessage(const Platform::Message& message);

    // --- start-up ------------------------------------------------------------------------
    // Takes the archive password (the build's default), parses the options (args[0] is
    // the program path), makes the executable the project when no "+document" was given,
    // installs the log file listener for "+logfile", and makes the registrations the
    // layers below leave to the application (once per process). Always true.
    virtual bool Init(const std::vector<std::string>& args);
    // Reads the "+" options into the launch settings, the log file path and the archive
    // password. False when an option that needs a value was the last token.
    bool ParseCommandLine(const std::vector<std::string>& args);
    // Opens the project archive, reads the script, makes the factory manager with the
    // framework factory (0) and the renderer-side factory (1), and copies the project's
    // settings (a settings-only read) into the application. Failures are shown in a box.
    virtual bool OpenProject();
    // Fills the stream with "savedDocument.script" from the executable's folder when that
    // file exists, else with the archive's "Orvane.script" (shown as missing when absent or
    // empty); the text ends with one NUL byte. Leaves the project archive mounted.
    bool ReadScriptEntry(Core::MemStream& stream);
    // The device of the last factory named like the project's PluginName, else of the
    // first factory with a render-device creator; the other creators' factories are
    // disabled. Null without a choice or when the creator fails.
    Core::BaseRenderDevice* ChooseRenderPlugin();
    // The render device and its output window, the setup dialog or the automatic output
    // choice, the sound device and the first loading-screen frame.
    virtual bool CreateRenderDevice();
    // Opens the sound device chosen by the project's audio settings and the launch
    // settings; answers whether it opened (start-up goes on without sound).
    bool OpenSoundDevice();
    // Loads the script into a new runner's document. Answers the new runner's id, 0 on
    // failure.
    virtual int32_t LoadDocument();
    // The output rectangle in the device's back buffer (see ComputeOutputRect).
    OutputRect GetOutputRect() const;
    // The rectangle the frame takes in a back buffer of width x height: the whole buffer
    // with fit-output off, the fixed viewport clipped to the buffer, else the largest
    // rectangle of the aspect mode's ratio centred in it.
    static OutputRect ComputeOutputRect(const LaunchSettings& launch, const FXBase::Settings& settings, int32_t width,
                                        int32_t height);
    // Run at the end of the loop: releases the runners, the loader textures, the device,
    // the sound device, the script, the archive (deleting the project file with
    // "+deleteSource"), the factory manager and the windows, and stops the network-edit
    // connection manager.
    void Shutdown();

    // --- operations for a hosting program ---------------------------------------------------
    // CreateRenderDevice for a head-mounted display (-1 none, 0 Oculus LibOVR, 1 OpenVR,
    // other: another VR SDK): the dialog only when show-setup is set, the mirror window at
    // 0, 0 without touch input, the display opened after the device, then the loader, the
    // sound device and the loader pump.
    bool CreateRenderDeviceVR(int32_t displayType);
    // The render device on the host's GPU device and context; "Renderdevice already
    // allocated." when one exists.
    bool InitHostedDevice(Gpu::Device* hostDevice, Gpu::Context* hostContext);
    // The host's render target for the frames; true without a device.
    bool SetHostRenderTarget(Gpu::Texture2D* texture, Gpu::View* view);
    // Releases the unlocked entries of the device's render-target cache.
    bool ClearRenderTargetCache();
    // The network-edit poll, the web page's values, then one frame of the runner with the
    // id; false without a device or such a runner.
    bool RenderHostedFrame(int32_t runnerId);
    // RenderHostedFrame into the host's target, the host's own bound targets saved around it.
    bool RenderIntoHostTarget(Gpu::Texture2D* target, int32_t runnerId);
    bool RenderIntoHostTarget(Gpu::Texture2D* target, Gpu::View* view, int32_t runnerId);
    // A further runner whose document shares the first runner's (the project is loaded
    // first when no runner exists). Answers its id, 0 on failure.
    int32_t LoadDocumentShared();
    // Resets the runner's nodes and destroys it; the other runners keep their order.
    bool UnloadDocument(int32_t runnerId);
    // Writes the current document as "savedDocument.script" into the executable's folder,
    // where the next start finds it.
    void SaveProject();
    // Whether a remote edit changed the documents since the last call; clears the flag.
    bool TakeRemoteChangeFlag();
    // The device viewport becomes the output rectangle, unless the render size is fixed.
    void UpdateViewport();
    // Binds the calling thread to the lowest processor the process may run on; false
    // when the process's processors cannot be read.
    static bool PinThreadToFirstCpu();
    // An error box with the text and the application's caption.
    static void ShowErrorBox(const char* text);

    // --- loading screen ------------------------------------------------------------------
    // Draws the loading screen at progress 0..1, at most ten times a second.
    void DrawLoader(float progress);
    // Handles one waiting message (waiting at most 100 ms for one) and draws the loader
    // at progress 0. True.
    bool PumpLoader();

    // The first runner with the id, or null.
    DocumentRunner* FindRunner(int32_t id) const;
    // The runner at the position in load order, or null.
    DocumentRunner* GetRunner(uint32_t index) const { return index < m_runners.GetCount() ? *m_runners.At(index) : nullptr; }
    // Counts one idle frame on every runner (DocumentRunner::CountIdleFrame); a runner
    // that renders this frame clears its own count first.
    void CountIdleFrames();

    // --- Core::Window::EventListener -----------------------------------------------------
    int64_t OnWindowEvent(Core::Window* window, uint32_t message, uint64_t wParam, int64_t lParam) override;

    // --- Core::RenderDeviceListener: nothing to release or rebuild -----------------------
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // --- FXBase::ResourceCallback ------------------------------------------------------------
    // The last loading-screen frames: a fade of about 1/0.6 second with the project's
    // FadeLoader, else four frames of the scene's last frame.
    void OnResourcesLoaded() override;
    // DrawLoader at progress x 0.75.
    void OnLoadProgress(FXBase::Resource* resource, float progress) override;
    void SetLoadingScreenResource(FXBase::Resource* resource) override { m_loaderOverlays[0] = resource; }
    void SetLoadingScreenResource2(FXBase::Resource* resource) override { m_loaderOverlays[1] = resource; }

    // --- the log file -----------------------------------------------------------------------
    // Appends each message with text to the process's log file, followed by CR LF; never
    // takes the message, so other listeners still see it.
    static bool LogFileListener(int level, const std::string& file, int line, const std::string& expression,
                                const std::string& text);

    // --- state -----------------------------------------------------------------------------
    // The first output window, or null.
    Core::Window* GetFirstWindow() const;
    // The runner the main loop plays (null outside Run).
    DocumentRunner* GetLoopRunner() const { return m_loopRunner; }
    void SetLoopRunner(DocumentRunner* runner) { m_loopRunner = runner; }
    bool IsFullscreenToggleRequested() const { return m_toggleFullscreen; }
    // The mouse: the position normalised to the viewport (y up), buttons, last pixel position.
    float GetMouseX() const { return m_mouseX; }
    float GetMouseY() const { return m_mouseY; }
    bool IsLeftButtonDown() const { return m_leftButtonDown; }
    bool IsRightButtonDown() const { return m_rightButtonDown; }
    int32_t GetMousePixelX() const { return m_mousePixelX; }
    int32_t GetMousePixelY() const { return m_mousePixelY; }
    FXBase::WebGui* GetWebGui() const { return m_webGui; }
    LaunchSettings& GetLaunchSettings() { return m_launchSettings; }
    const LaunchSettings& GetLaunchSettings() const { return m_launchSettings; }
    FXBase::Settings& GetSettings() { return m_settings; }
    const FXBase::Settings& GetSettings() const { return m_settings; }
    // The archive password. A secret: hand it to the zip reader only.
    const std::string& GetArchivePassword() const { return m_password; }
    const std::string& GetLogFilePath() const { return m_logFile; }
    Core::BaseRenderDevice* GetRenderDevice() const { return m_renderDevice; }
    const Core::DynamicArray<Core::Window*>& GetWindows() const { return m_windows; }
    FXBase::SoundDevice* GetSoundDevice() const { return m_soundDevice; }
    const TouchInput& GetTouchInput() const { return m_touchInput; }
    int32_t GetNextRunnerId() const { return m_nextRunnerId; }
    uint32_t GetNumRunners() const { return m_runners.GetCount(); }
    bool IsLoaderEnabled() const { return m_loaderEnabled; }
    FXBase::FactoryManager* GetFactoryManager() const { return m_factoryManager; }
    Core::MemStream* GetScriptStream() const { return m_scriptStream; }
    Core::BaseTexture* GetLoaderTexture(uint32_t index) const { return index < 2 ? m_loaderTextures[index] : nullptr; }
    FXBase::Resource* GetLoaderOverlay(uint32_t index) const { return index < 2 ? m_loaderOverlays[index] : nullptr; }

    // The document's scene at the launch index; null without a document or past its scenes.
    static FXBase::Scene* SceneAtIndex(FXBase::Document* document, int32_t sceneIndex);

protected:
    // The sound device OpenSoundDevice opens (the application owns it).
    virtual FXBase::SoundDevice* MakeSoundDevice();
    // Releases what start-up made and the shutdown has not released.
    void ReleaseAll();
    // Deletes the runner with its document, forgetting the loader resources it held.
    void DestroyRunner(DocumentRunner* runner);
    // The device, its window, the dialog, the sound device and the loader, for the player
    // (vr false) or a head-mounted display of the type.
    bool CreateOutput(bool vr, int32_t displayType);
    // Creates the head-mounted display of the type (nothing for -1); false, with the
    // display's message, when it cannot be opened.
    bool OpenHeadMountedDisplay(int32_t displayType);
    // Sizes the device's output targets and viewport for the document, as LoadDocument does.
    void SizeOutputForDocument(const FXBase::Document* document);
    // WM_TOUCH: folds the points into the touch state and sends the scene a touch event;
    // false when the touch state did not take the message.
    bool HandleTouchMessage(uint64_t wParam, int64_t lParam);
    void SendKeyboardEvent(uint64_t wParam);
    void SendMouseEvent(uint32_t message, uint64_t wParam, int64_t lParam);

    LaunchSettings m_launchSettings;
    FXBase::Settings m_settings;
    FXBase::SoundDevice* m_soundDevice = nullptr;
    Core::DynamicArray<Core::Window*> m_windows;
    Core::BaseRenderDevice* m_renderDevice = nullptr;
    Core::ZipUtils::ZipFile* m_projectArchive = nullptr;
    FXBase::FactoryManager* m_factoryManager = nullptr;
    Core::MemStream* m_scriptStream = nullptr;
    // The web control page; the player never creates one.
    FXBase::WebGui* m_webGui = nullptr;
    DocumentRunner* m_loopRunner = nullptr;
    // Set when the loop runner could not write its capture.
    bool m_captureFailed = false;
    TouchInput m_touchInput;
    bool m_toggleFullscreen = false;
    uint8_t m_runnerFlag = 0;
    // Mouse: buttons, position normalised to -1..1, last position in window pixels.
    bool m_leftButtonDown = false;
    bool m_rightButtonDown = false;
    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    int32_t m_mousePixelX = 0;
    int32_t m_mousePixelY = 0;
    Core::Timer m_loaderTimer;
    double m_lastLoaderDraw = 0.0;
    std::string m_logFile;
    std::string m_password;
    // Installed through the resource callback; not owned.
    FXBase::Resource* m_loaderOverlays[2] = {nullptr, nullptr};
    bool m_loaderEnabled = false;
    bool m_remoteChange = false;
    Core::DynamicArray<DocumentRunner*> m_runners;
    int32_t m_nextRunnerId = 1;
    Core::BaseTexture* m_loaderTextures[2] = {nullptr, nullptr};
    // Loaded only when the cursor is to stay visible.
    void* m_arrowCursor = nullptr;
    // False while ReleaseAll runs the shutdown's releases without deleting the project
    // file or stopping the network-edit connection manager.
    bool m_fullShutdown = true;
};

} // namespace Orvane::FXApplication

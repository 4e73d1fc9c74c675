#pragma once
// The live inputs the render device owns and steps once per frame: video capture back ends,
// NDI, depth cameras, camera tracking, the head-mounted display, motion-capture connection
// lists and the video frame prefetcher.
//
// Those services live in libraries above the device layer (video, devices). The device knows
// them only through the small interfaces below and makes them through makers that those
// libraries register at start-up (RegisterVideoServices, RegisterDeviceServices). A maker that
// nobody registered makes nothing, so the device then behaves as on a machine without the
// service.
#include "Core/System/DynamicArray.h"
#include "Core/System/RefCounter.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Orvane::Core {

class BaseTexture;
class Matrix4;
struct Vector3;

// A head-mounted display. Operations in the order the device uses them.
class BaseHMD : public RefCounter {
public:
    ~BaseHMD() override;
    // Per-frame tracking update (start of every frame).
    virtual void BeginFrame() = 0;
    // False when the runtime cannot start.
    virtual bool Initialise() = 0;
    // Connects the display, makes its mirror texture and starts tracking.
    virtual bool Open() = 0;
    virtual void Shutdown() = 0;
    // Hands the finished frame to the display.
    virtual bool SubmitFrame(BaseTexture* frame) = 0;
    // After every window was presented.
    virtual void EndFrame() = 0;

    // Pose of eye 0 or 1 in tracking space, translation in the fourth row; the identity
    // for a display that tracks nothing.
    virtual Matrix4 GetEyePose(int32_t eye);
    // Projection of the eye for the clip distances; the identity here.
    virtual Matrix4 GetEyeProjection(int32_t eye, float zNear, float zFar);

    // Adds one tracked head position while the display is worn; at most 50 are summed.
    void AddPositionSample(const Vector3& position);
    // The mean of the summed positions (the sum itself while there is no sample).
    Vector3 GetAveragePosition() const;
    // Collapses the sum to its mean and counts it as one sample (nothing without samples),
    // so that the average follows the head again.
    void RestartPositionAverage();
    uint32_t GetPositionSampleCount() const { return m_positionSamples; }

    // Size of the eye buffers.
    int32_t m_renderWidth = 0;
    int32_t m_renderHeight = 0;
    // 0 when the display's own audio device is to play the sound (at this index of the
    // sound device list); displays without one keep the user's sound choice.
    int32_t m_audioOverride = 1;
    int32_t m_audioDeviceIndex = -1;
    // Recommended render size of one eye.
    uint32_t RecommendedEyeWidth = 0;
    uint32_t RecommendedEyeHeight = 0;

    static constexpr uint32_t kMaxPositionSamples = 50;

private:
    float m_positionSum[3] = {0.0f, 0.0f, 0.0f};
    uint32_t m_positionSamples = 0;
};

// NDI sending and receiving: empty source, receiver and sender lists, zeroed counters and the
// default sender name. The device's frame end sends through it while sending is switched on.
class NDIHandler {
public:
    NDIHandler();
    virtual ~NDIHandler();
    NDIHandler(const NDIHandler&) = delete;
    NDIHandler& operator=(const NDIHandler&) = delete;

    virtual bool Initialise();
    // Sends the frame under the sender name (the base sends nothing).
    virtual void SendFrame(BaseTexture* frame);
    // Turns new frames of the receivers into textures (the base has no receivers).
    virtual void UpdateReceivers();

    bool IsSending() const { return m_sending != 0; }
    void SetSending(bool sending) { m_sending = sending ? 1 : 0; }
    const std::string& GetSenderName() const { return m_senderName; }
    void SetSenderName(const std::string& name) { m_senderName = name; }

protected:
    uint8_t m_sending = 0;
    std::string m_senderName;
    uint32_t m_framesSent = 0;
    uint32_t m_framesReceived = 0;
};

// Motion-capture connection lists: closed by their destructor, stepped once per frame.
class PerceptionNeuronConnections {
public:
    virtual ~PerceptionNeuronConnections();
    virtual void Update() = 0;
};

class EnlivenConnections {
public:
    virtual ~EnlivenConnections();
    virtual void Update() = 0;
};

class XSensReaders {
public:
    virtual ~XSensReaders();
    virtual void Update() = 0;
};

class BlacktraxReaders {
public:
    virtual ~BlacktraxReaders();
    virtual void Update() = 0;
};

} // namespace Orvane::Core

namespace Orvane::OrvaneVideo {

// Frame counters of one capture, shown by the statistics overlay.
struct CaptureCounters {
    uint32_t captured = 0;
    uint32_t sentToGpu = 0;
    uint32_t takenByApp = 0;
};

// DirectShow capture back end as the device sees it.
class DirectShowHandler {
public:
    virtual ~DirectShowHandler();
    virtual int32_t GetCaptureCount() const = 0;
    // Counters of the capture's video filter (zeros without one).
    virtual CaptureCounters GetCaptureCounters(int32_t index) const = 0;
    // Per-frame step of every capture that has a video filter.
    virtual void UpdateCaptures() = 0;
    // Stops and releases every capture and empties the lists.
    virtual void StopAllCaptures() = 0;
};

// Media Foundation capture back end as the device sees it.
class MediaFoundationHandler {
public:
    virtual ~MediaFoundationHandler();
    virtual int32_t GetCaptureCount() const = 0;
    virtual CaptureCounters GetCaptureCounters(int32_t index) const = 0;
    // Every capture texture takes the newest captured frame.
    virtual void UpdateCaptures() = 0;
    // Stops every capture and shuts the framework down.
    virtual void Shutdown() = 0;
};

} // namespace Orvane::OrvaneVideo

namespace Orvane::D3D11 {

// A device-owned service with a start step and a per-frame step (depth cameras, NCAM, the
// RealSense streamer, the video prefetcher). Deleting it through this base runs its own
// destructor.
class DeviceService {
public:
    virtual ~DeviceService();
    virtual void Start() {}
    virtual void Update() {}
};

// The device's auxiliary record: three values, a text and a byte list, all empty when made.
struct AuxiliaryRecord {
    uint64_t values[3] = {};
    std::string text;
    Core::DynamicArray<uint8_t> bytes;
};

// The makers the higher libraries register. Every maker may be empty.
struct RenderDeviceServices {
    std::function<OrvaneVideo::DirectShowHandler*()> makeDirectShowHandler;
    std::function<OrvaneVideo::MediaFoundationHandler*()> makeMediaFoundationHandler;
    std::function<Core::NDIHandler*()> makeNDIHandler;
    std::function<DeviceService*()> makeVideoPrefetcher;

    std::function<DeviceService*()> makeKinect1Handler;
    std::function<DeviceService*()> makeKinect2Handler;
    std::function<DeviceService*()> makeKinect4Handler;
    std::function<DeviceService*()> makeRealsense2Handler;
    std::function<DeviceService*()> makeNCAMHandler;
    std::function<DeviceService*()> makeRealsense2StreamerHandler;
    // Kind 0 the Oculus display, 1 the OpenVR display; null when the kind cannot be made.
    std::function<Core::BaseHMD*(int32_t kind)> makeHMD;

    std::function<Core::PerceptionNeuronConnections*()> makePerceptionNeuronConnections;
    std::function<Core::EnlivenConnections*()> makeEnlivenConnections;
    std::function<Core::XSensReaders*()> makeXSensReaders;
    std::function<Core::BlacktraxReaders*()> makeBlacktraxReaders;

    // Per-frame step of the process-wide managers that exist (lidar connections, NatNet while
    // running, Stype).
    std::function<void()> updateProcessManagers;
    // The Art-Net manager's current time minus the time of its last received packet, in
    // seconds (read while a manager exists; 0 without this maker).
    std::function<double()> artnetSecondsSinceReceive;
};

// The process's makers (empty until the higher libraries register theirs).
RenderDeviceServices& GetRenderDeviceServices();

} // namespace Orvane::D3D11

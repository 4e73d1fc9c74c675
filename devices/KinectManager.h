#pragma once
// Depth-camera managers. The player opens no depth camera: start-up makes one idle manager
// of each generation (first-generation Kinect, second-generation Kinect, Azure Kinect) and
// records it in that class's instance pointer, so that the depth-camera code finds a manager
// with no device and empty device lists.
#include <cstdint>

namespace Orvane::Core {

class KinectManager {
public:
    // Idle: no device opened, empty device lists.
    KinectManager() = default;
    virtual ~KinectManager();
    KinectManager(const KinectManager&) = delete;
    KinectManager& operator=(const KinectManager&) = delete;

    bool IsRunning() const { return m_running; }
    int32_t GetDeviceCount() const { return m_deviceCount; }

protected:
    bool m_running = false;
    int32_t m_deviceCount = 0;
};

class Kinect1Manager : public KinectManager {
public:
    // Colour and depth streams of 640 x 480.
    Kinect1Manager();
    ~Kinect1Manager() override;
    // The start-up instance; set before the application's entry point.
    static Kinect1Manager* GetInstance();

    int32_t GetColourWidth() const { return m_colourWidth; }
    int32_t GetColourHeight() const { return m_colourHeight; }
    int32_t GetDepthWidth() const { return m_depthWidth; }
    int32_t GetDepthHeight() const { return m_depthHeight; }

private:
    int32_t m_colourWidth = 640;
    int32_t m_colourHeight = 480;
    int32_t m_depthWidth = 640;
    int32_t m_depthHeight = 480;
};

class Kinect2Manager : public KinectManager {
public:
    Kinect2Manager();
    ~Kinect2Manager() override;
    static Kinect2Manager* GetInstance();
};

class Kinect4Manager : public KinectManager {
public:
    Kinect4Manager();
    ~Kinect4Manager() override;
    static Kinect4Manager* GetInstance();
};

} // namespace Orvane::Core

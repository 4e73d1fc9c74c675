#pragma once
// The depth-camera and camera-tracking handlers the render device owns: Kinect (first and
// second generation, Azure), RealSense 2 and its network streamer, and NCAM. The player opens
// no such device: the handlers start idle and their per-frame steps find nothing to read.
#include "d3d11/NCAMHandler.h"
#include "d3d11/RenderDeviceServices.h"

namespace Orvane::D3D11 {

class Kinect1Handler : public DeviceService {
public:
    Kinect1Handler() = default;
    ~Kinect1Handler() override;
    void Start() override;
    bool IsStarted() const { return m_started; }

private:
    bool m_started = false;
};

// Kinect 2 and Azure Kinect: the per-frame step reads the latest skeletons of the process's
// manager of that generation into the body slots (nothing while the manager has no device).
class Kinect2Handler : public DeviceService {
public:
    Kinect2Handler() = default;
    ~Kinect2Handler() override;
    void Start() override;
    void Update() override { UpdateBodies(); }
    void UpdateBodies();
    int32_t GetBodyCount() const { return m_bodyCount; }

private:
    int32_t m_bodyCount = 0;
};

class Kinect4Handler : public DeviceService {
public:
    Kinect4Handler() = default;
    ~Kinect4Handler() override;
    void Start() override;
    void Update() override { UpdateBodies(); }
    void UpdateBodies();
    int32_t GetBodyCount() const { return m_bodyCount; }

private:
    int32_t m_bodyCount = 0;
};

class Realsense2Handler : public DeviceService {
public:
    Realsense2Handler() = default;
    ~Realsense2Handler() override;
};

class Realsense2StreamerHandler : public DeviceService {
public:
    Realsense2StreamerHandler() = default;
    ~Realsense2StreamerHandler() override;
};

} // namespace Orvane::D3D11

// The device's slots for the capture, tracking and display services it owns.
#include "d3d11/RenderDevice.h"

#include "Core/System/Log.h"
#include "d3d11/DrawContext.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderDeviceWindowCapture.h"

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\RenderDevice";

template <typename T>
T* Make(const std::function<T*()>& maker)
{
    return maker ? maker() : nullptr;
}

} // namespace

// ---- capture back ends (only one exists at a time) ------------------------------------------

OrvaneVideo::DirectShowHandler* RenderDevice::CreateDirectShowHandler()
{
    ReleaseMediaFoundationHandler();
    if (!m_directShowHandler)
        m_directShowHandler = Make(GetRenderDeviceServices().makeDirectShowHandler);
    return m_directShowHandler;
}

OrvaneVideo::MediaFoundationHandler* RenderDevice::CreateMediaFoundationHandler()
{
    ReleaseDirectShowHandler();
    if (!m_mediaFoundationHandler)
        m_mediaFoundationHandler = Make(GetRenderDeviceServices().makeMediaFoundationHandler);
    return m_mediaFoundationHandler;
}

void RenderDevice::ReleaseDirectShowHandler()
{
    if (!m_directShowHandler)
        return;
    ORV_LOG(0, kModule) << "Releasing DirectShow";
    m_directShowHandler->StopAllCaptures();
    delete m_directShowHandler;
    m_directShowHandler = nullptr;
}

void RenderDevice::ReleaseMediaFoundationHandler()
{
    if (!m_mediaFoundationHandler)
        return;
    ORV_LOG(0, kModule) << "Releasing MediaFoundation";
    m_mediaFoundationHandler->Shutdown();
    delete m_mediaFoundationHandler;
    m_mediaFoundationHandler = nullptr;
}

// ---- depth cameras --------------------------------------------------------------------------

bool RenderDevice::StartKinect1()
{
    if (!m_kinect1Handler)
        m_kinect1Handler = Make(GetRenderDeviceServices().makeKinect1Handler);
    if (m_kinect1Handler)
        m_kinect1Handler->Start();
    return true;
}

bool RenderDevice::StopKinect1()
{
    DeleteService(m_kinect1Handler);
    return true;
}

bool RenderDevice::StartKinect2()
{
    if (!m_kinect2Handler)
        m_kinect2Handler = Make(GetRenderDeviceServices().makeKinect2Handler);
    if (m_kinect2Handler)
        m_kinect2Handler->Start();
    return true;
}

bool RenderDevice::StopKinect2()
{
    DeleteService(m_kinect2Handler);
    return true;
}

bool RenderDevice::StartKinect4()
{
    if (!m_kinect4Handler)
        m_kinect4Handler = Make(GetRenderDeviceServices().makeKinect4Handler);
    if (m_kinect4Handler)
        m_kinect4Handler->Start();
    return true;
}

bool RenderDevice::StopKinect4()
{
    DeleteService(m_kinect4Handler);
    return true;
}

bool RenderDevice::StartRealsense2()
{
    if (!m_realsense2Handler)
        m_realsense2Handler = Make(GetRenderDeviceServices().makeRealsense2Handler);
    if (m_realsense2Handler)
        m_realsense2Handler->Start();
    return true;
}

bool RenderDevice::StopRealsense2()
{
    DeleteService(m_realsense2Handler);
    DeleteService(m_depthCameraHandler);
    return true;
}

void RenderDevice::SetDepthCameraHandler(DeviceService* handler)
{
    if (handler == m_depthCameraHandler)
        return;
    DeleteService(m_depthCameraHandler);
    m_depthCameraHandler = handler;
}

// ---- NDI ------------------------------------------------------------------------------------

bool RenderDevice::CreateNDIHandler()
{
    if (!m_ndiHandler) {
        m_ndiHandler = Make(GetRenderDeviceServices().makeNDIHandler);
        if (m_ndiHandler && !m_ndiHandler->Initialise()) {
            delete m_ndiHandler;
            m_ndiHandler = nullptr;
        }
    }
    return m_ndiHandler != nullptr;
}

bool RenderDevice::DestroyNDIHandler()
{
    delete m_ndiHandler;
    m_ndiHandler = nullptr;
    return true;
}

// ---- window capture -------------------------------------------------------------------------

bool RenderDevice::CaptureWindow(Platform::WindowHandle window)
{
    if (!m_windowCapture)
        m_windowCapture = new WindowCapture();
    return m_windowCapture->CaptureWindow(window);
}

// ---- head-mounted display -------------------------------------------------------------------

int32_t RenderDevice::CreateHMD(int32_t kind)
{
    if (m_hmd)
        return 0;
    if (kind != 0 && kind != 1)
        return 3;
    const auto& maker = GetRenderDeviceServices().makeHMD;
    // Without a display library the runtime cannot start, as a failed initialisation.
    Core::BaseHMD* hmd = maker ? maker(kind) : nullptr;
    if (!hmd)
        return 1;
    if (!hmd->Initialise()) {
        hmd->Release();
        return 1;
    }
    if (!hmd->Open()) {
        hmd->Release();
        return 2;
    }
    m_hmd = hmd;
    const auto width = static_cast<uint32_t>(std::max(m_hmd->m_renderWidth, 0));
    const auto height = static_cast<uint32_t>(std::max(m_hmd->m_renderHeight, 0));
    ResizeOutputTargets(width, height);
    SetViewportRect(0, 0, width, height);
    CreateVRUserInterface();
    return 0;
}

bool RenderDevice::DestroyHMD()
{
    if (!m_hmd)
        return true;
    m_hmd->Shutdown();
    m_hmd->Release();
    m_hmd = nullptr;
    Reset(m_settings.width, m_settings.height, nullptr);
    return true;
}

// ---- tracking lists -------------------------------------------------------------------------

Core::PerceptionNeuronConnections* RenderDevice::GetPerceptionNeuronConnections()
{
    if (!m_perceptionNeuron)
        m_perceptionNeuron = Make(GetRenderDeviceServices().makePerceptionNeuronConnections);
    return m_perceptionNeuron;
}

Core::XSensReaders* RenderDevice::GetXSensReaders()
{
    if (!m_xsens)
        m_xsens = Make(GetRenderDeviceServices().makeXSensReaders);
    return m_xsens;
}

Core::EnlivenConnections* RenderDevice::GetEnlivenConnections()
{
    if (!m_enliven)
        m_enliven = Make(GetRenderDeviceServices().makeEnlivenConnections);
    return m_enliven;
}

Core::BlacktraxReaders* RenderDevice::GetBlacktraxReaders()
{
    if (!m_blacktrax)
        m_blacktrax = Make(GetRenderDeviceServices().makeBlacktraxReaders);
    return m_blacktrax;
}

// ---- the rest -------------------------------------------------------------------------------

void RenderDevice::SetAuxiliaryRecord(void* /*ignored*/, bool keep, bool create)
{
    if (m_auxiliaryRecord) {
        if (!keep) {
            delete m_auxiliaryRecord;
            m_auxiliaryRecord = nullptr;
        }
    } else if (keep || create) {
        m_auxiliaryRecord = new AuxiliaryRecord();
    }
}

Core::BaseDrawContext* RenderDevice::GetDrawContext()
{
    return m_drawContext;
}

DeviceService* RenderDevice::GetVideoPrefetcher(bool create)
{
    if (!m_videoPrefetcher && create) {
        m_videoPrefetcher = Make(GetRenderDeviceServices().makeVideoPrefetcher);
        if (m_videoPrefetcher)
            m_videoPrefetcher->Start();
    }
    return m_videoPrefetcher;
}

} // namespace Orvane::D3D11

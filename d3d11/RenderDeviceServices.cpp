#include "d3d11/RenderDeviceServices.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace Orvane::Core {

BaseHMD::~BaseHMD() = default;

Matrix4 BaseHMD::GetEyePose(int32_t) { return Matrix4(); }

Matrix4 BaseHMD::GetEyeProjection(int32_t, float, float) { return Matrix4(); }

void BaseHMD::AddPositionSample(const Vector3& position)
{
    if (m_positionSamples >= kMaxPositionSamples)
        return;
    m_positionSum[0] += position.x;
    m_positionSum[1] += position.y;
    m_positionSum[2] += position.z;
    ++m_positionSamples;
}

Vector3 BaseHMD::GetAveragePosition() const
{
    if (m_positionSamples == 0)
        return Vector3(m_positionSum[0], m_positionSum[1], m_positionSum[2]);
    const float n = static_cast<float>(m_positionSamples);
    return Vector3(m_positionSum[0] / n, m_positionSum[1] / n, m_positionSum[2] / n);
}

void BaseHMD::RestartPositionAverage()
{
    if (m_positionSamples == 0)
        return;
    const Vector3 mean = GetAveragePosition();
    m_positionSum[0] = mean.x;
    m_positionSum[1] = mean.y;
    m_positionSum[2] = mean.z;
    m_positionSamples = 1;
}

NDIHandler::NDIHandler() : m_senderName("Vantrel NDI Sender")
{
}

NDIHandler::~NDIHandler() = default;

bool NDIHandler::Initialise()
{
    return true;
}

void NDIHandler::SendFrame(BaseTexture* /*frame*/)
{
}

void NDIHandler::UpdateReceivers()
{
}

PerceptionNeuronConnections::~PerceptionNeuronConnections() = default;
EnlivenConnections::~EnlivenConnections() = default;
XSensReaders::~XSensReaders() = default;
BlacktraxReaders::~BlacktraxReaders() = default;

} // namespace Orvane::Core

namespace Orvane::OrvaneVideo {

DirectShowHandler::~DirectShowHandler() = default;
MediaFoundationHandler::~MediaFoundationHandler() = default;

} // namespace Orvane::OrvaneVideo

namespace Orvane::D3D11 {

DeviceService::~DeviceService() = default;

RenderDeviceServices& GetRenderDeviceServices()
{
    static RenderDeviceServices services;
    return services;
}

} // namespace Orvane::D3D11

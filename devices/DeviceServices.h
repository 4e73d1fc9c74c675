#pragma once
// Registers the live-device side's makers with the render device: depth-camera, RealSense and
// NCAM handlers, the head-mounted displays, the motion-capture connection lists and the
// per-frame step of the process-wide tracking managers. Called once at start-up.
namespace Orvane::Devices {

void RegisterDeviceServices();

} // namespace Orvane::Devices

#pragma once
// Registers the video side's makers with the render device: the DirectShow and Media
// Foundation capture handlers, the NDI handler and the video prefetcher; and the movie
// readers and frame streams the video resource makes. Called once at
// start-up, before the device makes any of them.
namespace Orvane::Video {

void RegisterVideoServices();

} // namespace Orvane::Video

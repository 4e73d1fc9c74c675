#pragma once
// Internal to the toolkit: size limits and the checks shared by the operations on chains.
#include "platform/teximg/TexImg.h"

#include <cstdint>

namespace Orvane::TexImg::Detail {

// The largest resources the device takes; anything larger is refused before allocating.
constexpr size_t kMaxDimension = 16384;      // 1D and 2D width and height
constexpr size_t kMaxVolumeDimension = 2048; // every side of a 3D texture
constexpr size_t kMaxArraySize = 2048;       // array items (cube faces count)
constexpr uint64_t kMaxChainBytes = uint64_t(1) << 33;

// Checks a description and fills defaults (mipLevels 0 -> full chain).
Result ValidateMetadata(const TexMetadata& metadata, TexMetadata& normalised);
// Number of images and bytes of a validated description; false past the limits.
bool ComputeChainSize(const TexMetadata& metadata, uint64_t& imageCount, uint64_t& totalBytes);
// Checks that images (in chain order) match the description: count, sizes, format, pitches
// large enough and pixels present.
Result ValidateChain(const Image* images, size_t imageCount, const TexMetadata& metadata);
// Description of a single 2D image.
TexMetadata MetadataOf(const Image& image);
// Writes a whole file at a native path; a failed write removes what was written.
Result WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes);

} // namespace Orvane::TexImg::Detail

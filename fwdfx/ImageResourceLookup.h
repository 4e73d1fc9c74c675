#pragma once
// How the image-showing framework nodes read an image resource property: by the class id
// of the linked resource. A still image gives its texture once loaded, a screen resource
// its render target's texture, and the video-like resources their playback object; a
// resource of any other class gives nothing.

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::FXBase {
class PlaybackObject;
class Resource;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX::ImageResourceLookup {

inline constexpr const char* kStillImageClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";
inline constexpr const char* kScreenClassId = "E83908A9-ADF4-4A13-A479-927113109A26";
inline constexpr const char* kVideoClassId = "B74168AF-AF38-4280-A424-AED06B84F300";
// The further image-producing resource types whose data is a playback object.
inline constexpr const char* kPlaybackClassIds[3] = {"99F00297-D12B-4231-B2FA-D7E088A2C8BF",
                                                     "0C886B51-8FAF-4820-B536-A50F6966CD31",
                                                     "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD"};
inline constexpr const char* kEffectClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";
inline constexpr const char* kUberShaderClassId = "E7D95F1F-F293-4266-B369-EC3C5865317C";

// The resource's class id equals the text, character for character; false for null.
bool IsOfClass(const FXBase::Resource* resource, const char* classId);
// A still image's texture when it reports itself loaded; null otherwise.
Core::BaseTexture* LoadedStillImageTexture(const FXBase::Resource* resource);
// A screen resource's render-target texture; null while it holds none.
Core::BaseTexture* ScreenTexture(const FXBase::Resource* resource);
// Whether the resource is the video or one of the three further playback types.
bool IsPlaybackClass(const FXBase::Resource* resource);
// The playback object of a resource that carries one; null otherwise.
FXBase::PlaybackObject* PlaybackObjectOf(const FXBase::Resource* resource);

} // namespace Orvane::FwdFX::ImageResourceLookup

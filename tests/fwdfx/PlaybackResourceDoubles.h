#pragma once
// Test doubles of the video-like resources: the video resource, whose first data object is
// its decoder and whose second is the playback object nodes use, and the three further
// image-producing resource types, whose one data object is the playback object. Each hands
// out a texture that tests set.

#include "Core/Renderer/BaseTexture.h"
#include "FXBase/Resource/PlaybackObject.h"
#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::FwdFX::Testing {

// A texture without GPU side.
class PlainTexture : public Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

// A playback object that remembers the last frame asked for.
class TestPlaybackObject : public FXBase::PlaybackObject {
public:
    void AdvanceToFrame(float frame, float, double, bool) override { m_frame = frame; }
    Core::BaseTexture* GetCurrentTexture() const override { return m_texture; }
    Core::BaseTexture* m_texture = nullptr;
    float m_frame = -1.0f;
};

// A resource of the given class whose data objects are `m_dataObjects`; its playback
// object is data object `playbackIndex`.
class TestPlaybackResource : public FXBase::Resource, public FXBase::PlaybackSource {
public:
    TestPlaybackResource(const char* classId, uint32_t id, uint32_t playbackIndex)
        : FXBase::Resource(id)
        , m_classId(classId)
        , m_playbackIndex(playbackIndex)
    {
    }
    const char* GetTypeId() const override { return m_classId.c_str(); }
    FXBase::PlaybackObject* GetPlaybackObject() const override
    {
        return const_cast<TestPlaybackObject*>(&m_dataObjects[m_playbackIndex]);
    }
    TestPlaybackObject& GetDataObject(uint32_t index) { return m_dataObjects[index]; }

private:
    std::string m_classId;
    uint32_t m_playbackIndex;
    TestPlaybackObject m_dataObjects[2];
};

// The video resource: data object 0 is its decoder, data object 1 its playback object.
inline TestPlaybackResource* NewTestVideo(uint32_t id)
{
    return new TestPlaybackResource("B74168AF-AF38-4280-A424-AED06B84F300", id, 1);
}
// One of the three further playback types, by class id.
inline TestPlaybackResource* NewTestPlaybackResource(const char* classId, uint32_t id)
{
    return new TestPlaybackResource(classId, id, 0);
}

} // namespace Orvane::FwdFX::Testing

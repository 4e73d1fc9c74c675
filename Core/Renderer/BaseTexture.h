#pragma once
// Device-independent base of the 2D and volume textures: a render-device listener and a
// reference-counted object with a name and an identifier (-1 until set) by which the draw
// context finds the textures it created. Deleting through either base deletes the whole
// texture.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {

class BaseTexture : public RenderDeviceListener, public RefCounter {
public:
    static constexpr int32_t kTexture2D = 1;
    static constexpr int32_t kVolumeTexture = 2;

    BaseTexture() = default;
    ~BaseTexture() override;

    // 1 for a 2D texture, 2 for a volume texture.
    virtual int32_t GetTextureType() const = 0;

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_name; }
    int32_t GetIdentifier() const { return m_id; }
    void SetIdentifier(int32_t id) { m_id = id; }

protected:
    std::string m_name;
    int32_t m_id = -1;
};

} // namespace Orvane::Core

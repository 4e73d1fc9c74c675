#pragma once
// The exposed texture: a named texture slot of a node. Its default texture is what the
// node supplies; every frame the current texture starts again from the default, and
// texture-replacing modifiers connected to the slot may then set another for that frame.
// Neither texture is owned. Main thread only.

#include "scenegraph/ExposedShader.h"

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Scenegraph {

class ExposedTexture : public ExposedResource {
public:
    explicit ExposedTexture(const char* name = "");
    ~ExposedTexture() override;
    ExposedTexture(const ExposedTexture&) = delete;
    ExposedTexture& operator=(const ExposedTexture&) = delete;

    // Current := default.
    void Apply(float time) override;
    int32_t GetType() const override { return kTypeTexture; }

    void SetDefaultTexture(Core::BaseTexture* texture) { m_default = texture; }
    Core::BaseTexture* GetDefaultTexture() const { return m_default; }
    void SetCurrentTexture(Core::BaseTexture* texture) { m_current = texture; }
    Core::BaseTexture* GetCurrentTexture() const { return m_current; }
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
    Core::BaseTexture* m_default = nullptr;
    Core::BaseTexture* m_current = nullptr;
};

} // namespace Orvane::Scenegraph

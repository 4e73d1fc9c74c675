#pragma once
// What the player asks of a procedural Substance material package. The Substance engine
// is an outside component: this build carries no implementation of the package, so the
// loader never makes one; any implementation of this interface may stand in for it.

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::OrvaneSubstance {

// Input type codes: 0 to 3 one to four floating-point values, 4 and 8 to 10 integer
// values, 6 text; other codes (5, 7, ...) are not offered for editing.
enum InputType : int32_t {
    kInputFloat1 = 0,
    kInputFloat2 = 1,
    kInputFloat3 = 2,
    kInputFloat4 = 3,
    kInputInteger1 = 4,
    kInputImage = 5,
    kInputString = 6,
    kInputFont = 7,
    kInputInteger2 = 8,
    kInputInteger3 = 9,
    kInputInteger4 = 10,
};
// Widget codes the editor distinguishes.
enum InputWidget : int32_t {
    kWidgetColour = 3,
    kWidgetToggle = 4,
};

struct InputDescription {
    std::string m_name;
    std::string m_defaultValue;
    int32_t m_type = 0;
    int32_t m_widget = 0;
};

// Makes the textures a package renders.
class SubstanceTextureHandler {
public:
    virtual ~SubstanceTextureHandler() = default;
    // A new texture (one reference for the caller), or null.
    virtual D3D11::Texture* CreateTexture(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format,
                                          const void* initialData, uint32_t rowPitch) = 0;
};

// One rendered output: its usage ("basecolor", "normal", ...) and texture.
struct Output {
    std::string m_usage;
    D3D11::Texture* m_texture = nullptr; // one reference held by the list
};

// The outputs of a render; deleting the list releases each texture.
class OutputList {
public:
    OutputList() = default;
    ~OutputList();
    OutputList(const OutputList&) = delete;
    OutputList& operator=(const OutputList&) = delete;

    // Takes over the caller's reference on the texture.
    void Add(const std::string& usage, D3D11::Texture* texture);
    // Releases every texture and empties the list.
    void Clear();
    const std::vector<Output>& GetOutputs() const { return m_outputs; }

private:
    std::vector<Output> m_outputs;
};

class SubstancePackage {
public:
    virtual ~SubstancePackage() = default;
    virtual const std::vector<InputDescription>& GetInputs() const = 0;
    virtual void SetInput(const InputDescription& input, const std::string& value) = 0;
    // The output size as powers of two.
    virtual void SetOutputSize(int32_t widthExponent, int32_t heightExponent) = 0;
    // Renders every output into the list, making each texture through the handler.
    virtual void Render(OutputList& outputs, SubstanceTextureHandler& handler) = 0;
};

} // namespace Orvane::OrvaneSubstance

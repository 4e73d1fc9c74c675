#pragma once
// The engine shading nodes: children of a material node that add generated shader code to
// the material's shading. Each node blends its value into one target of the shader with
// its blend mode and "Blend Amount", in one shader stage, and names its shader parameters
// uniquely with a running hexadecimal counter so that several nodes of one kind can share
// a shader. The framework sets the code-changed flag after every sync; the material node
// regenerates its code when the flag of its root or of any node beneath it is set.
//
// The generated code itself comes with the shading code builder; here the nodes carry the
// settings and envelopes it reads.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"
#include "fwd/NodeInput.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Fwd {

class ShadingBaseNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ShadingBaseNode");
    static constexpr uint64_t kTypeId = kPrime;

    // How the node's value v combines into the target t with blend amount a.
    enum BlendMode : int32_t {
        kBlendReplace = 0,  // t = v
        kBlendAdd = 1,      // t += v * a
        kBlendSubtract = 2, // t -= v * a
        kBlendMultiply = 3, // t = lerp(t, t * v, a)
        kBlendMix = 4,      // t = lerp(t, v, a)
        kBlendLighten = 5,  // t = lerp(t, max(t, v), a)
        kBlendDarken = 6,   // t = lerp(t, min(t, v), a)
        kBlendScreen = 7,   // t = 1 - (1 - t) * (1 - v * a)
    };
    // The target the value is written to.
    enum OutputChannel : int32_t {
        kOutputColour = 0,
        kOutputColourRGB = 1,
        kOutputColourAlpha = 2,
        kOutputNormal = 3,
        kOutputUV = 4,
        kOutputPosition = 5,
    };
    enum ShaderStage : int32_t { kStageVertex = 0, kStageTessellation = 1, kStagePixel = 2, kStageCompute = 3 };
    // The position the mapping reads, before the node's transform.
    enum MappingType : int32_t {
        kMapWorldPosition = 0,
        kMapLocalPosition = 1,
        kMapViewPosition = 2,
        kMapTextureCoordinate = 3,
        kMapWorldNormal = 4,
    };

    ShadingBaseNode();
    ~ShadingBaseNode() override;

    uint64_t GetTypeId() const override;
    // "Blend Amount", then the envelopes of the kind.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The shader text of this node and its shading children; empty until the shading code
    // builder fills it in.
    virtual std::string BuildShaderCode();

    // True when this node or any shading node beneath it has its code-changed flag set.
    bool IsCodeChangedInTree() const;
    // Clears the code-changed flag of this node and every shading node beneath it.
    void ClearCodeChangedInTree();

    // A parameter name unique to this node: the base text with the node's counter value in
    // lower-case hexadecimal appended ("BlendAmount1f").
    std::string MakeParameterName(const char* base) const;
    uint32_t GetParameterIndex() const { return m_parameterIndex; }

    int32_t m_blendMode = kBlendReplace;
    int32_t m_outputChannel = kOutputColour;
    int32_t m_shaderStage = kStagePixel;
    int32_t m_mappingType = kMapWorldPosition;
    bool m_codeChanged = false;
    Core::Matrix4 m_transform;
    Scenegraph::Envelope m_blendAmount{"Blend Amount", 1.0f};

protected:
    // The kind's own envelopes, after "Blend Amount".
    virtual void AddKindEnvelopes(Scenegraph::EnvelopeList& out);

private:
    uint32_t m_parameterIndex;
};

class GridShadingNode : public ShadingBaseNode {
public:
    // 1, 2 or 3 axes.
    int32_t m_dimension = 2;
    Scenegraph::Envelope m_lineWidth{"Line Width", 0.05f};
    Scenegraph::Envelope m_contrast{"Contrast", 1.0f};
    Scenegraph::Envelope m_hardness{"Hardness", 1.0f};

protected:
    void AddKindEnvelopes(Scenegraph::EnvelopeList& out) override;
};

class GradientShadingNode : public ShadingBaseNode {
public:
    // 0 x, 1 y, 2 z.
    int32_t m_axis = 0;
    Scenegraph::Envelope m_minPosition{"Min Position", 0.0f};
    Scenegraph::Envelope m_maxPosition{"Max Position", 1.0f};
    Scenegraph::Envelope m_power{"Power", 1.0f};

protected:
    void AddKindEnvelopes(Scenegraph::EnvelopeList& out) override;
};

class NoiseShadingNode : public ShadingBaseNode {
public:
    Scenegraph::Envelope m_noiseScale{"Noise Scale", 1.0f};
    Scenegraph::Envelope m_amount{"Amount", 1.0f};
    Scenegraph::Envelope m_intensity{"Intensity", 1.0f};

protected:
    void AddKindEnvelopes(Scenegraph::EnvelopeList& out) override;
};

class FractalNoiseShadingNode : public ShadingBaseNode {
public:
    enum NoiseType : int32_t { kFBm = 0, kTurbulence = 1, kRidgedMultifractal = 2, kMarble = 3 };

    // The octave count the code uses: the stored count clamped to 1..16.
    int32_t GetOctaves() const;

    int32_t m_noiseType = kFBm;
    int32_t m_octaves = 4;
    Scenegraph::Envelope m_threshold{"Threshold", 0.0f};
    Scenegraph::Envelope m_rampPower{"Ramp Power", 1.0f};
    Scenegraph::Envelope m_noiseScale{"Noise Scale", 1.0f};
    Scenegraph::Envelope m_offsetScale{"Offset Scale", 1.0f};

protected:
    void AddKindEnvelopes(Scenegraph::EnvelopeList& out) override;
};

class TextureShadingNode : public ShadingBaseNode {
public:
    // 0 RGBA, 1 red, 2 green, 3 blue, 4 alpha, 5 RGB with alpha 1, 6 luminance.
    enum TextureChannel : int32_t {
        kRGBA = 0,
        kRed = 1,
        kGreen = 2,
        kBlue = 3,
        kAlpha = 4,
        kRGBOpaque = 5,
        kLuminance = 6,
    };

    TextureShadingNode();
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The texture of the image node on "Texture", else the one the framework set.
    Core::BaseTexture* GetTexture() const;

    int32_t m_textureChannel = kRGBA;
    Core::BaseTexture* m_texture = nullptr; // set by the framework from its resource
    ImageNodeInput m_textureInput{"Texture", 1000};
    // The sample position is the mapped xy times the UV scale plus the UV offset.
    Scenegraph::Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Scale Y", 1.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Offset Y", 0.0f};
    Scenegraph::Envelope m_intensity{"Intensity", 1.0f};

protected:
    void AddKindEnvelopes(Scenegraph::EnvelopeList& out) override;
};

class NullShadingNode : public ShadingBaseNode {
public:
    // 0 xyzw, 1 xxxx, 2 yyyy, 3 zzzz, 4 wwww, 5 xyz * 0.5 + 0.5 with w 1,
    // 6 normalised xyz * 0.5 + 0.5 with w 1.
    int32_t m_swizzle = 0;
};

class ProceduralShadingNode : public ShadingBaseNode {
public:
    ProceduralShadingNode();
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    NodeInput m_proceduralRoot{"Procedural Root", 1000};
};

} // namespace Orvane::Fwd

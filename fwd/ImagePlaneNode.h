#pragma once
// The engine image plane: a transform node carrying a textured plane. The framework "Image
// Plane" node fills it with its settings (blend mode and function, lighting, normal mapping,
// aspect-based scaling, crop, texture animation pages, sampling) and binds its animated
// values into the envelopes below; the image is a still texture or the current frame of a
// playback object. A renderer scene also keeps one as its backdrop; image inputs read its
// texture and place it with the node's transform.

#include "Core/Math/Matrix.h"
#include "fwd/NodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::FXBase {
class PlaybackObject;
}

namespace Orvane::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class Shader;

class ImagePlaneNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ImagePlaneNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    ImagePlaneNode();
    ~ImagePlaneNode() override;

    // The sprite-sheet cell of a frame time: the cell counts clamped to at least 1, the
    // UV scale and offset of the cell.
    struct SpriteCell {
        int32_t m_framesX = 1;
        int32_t m_framesY = 1;
        float m_scale[2] = {1.0f, 1.0f};
        float m_offset[2] = {0.0f, 0.0f};
    };

    uint64_t GetTypeId() const override;
    // "Video Node", "Alpha Image", "UV Remap Image", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then Colour R, G, B, A, Colour, Alpha, Alpha Sort Bias,
    // Frame, the UV offset and scale, Texture Mip Bias, the five material values, the three
    // video values, the crop rectangle, Visible and Seen By Rays.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Records the plane's uber-shader drawcall for the instance being traversed.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    // The texture of the first active image node on "Video Node", else the image texture
    // (null when it has none; the fallbacks are never answered).
    virtual Core::BaseTexture* GetTexture() const;
    // The first enabled video-processing node on "Video Node" that has an output image.
    Scenegraph::BaseNode* GetVideoProcessingSource() const;
    // The scale that gives the quad the texture's proportions by the aspect scaling mode;
    // identity when the mode is 0 or there is no texture.
    Core::Matrix4 GetAspectMatrix(Core::BaseTexture* texture) const;

    // The fallback shown without an image, by "No Image Behaviour".
    D3D11::Texture* GetFallbackTexture() const;

    // The whole frames of a frame time, held inside the int range (NaN gives 0).
    static int32_t FrameFromTime(double frameTime);
    // The sheet cell shown at a frame time.
    static SpriteCell ComputeSpriteCell(double frameTime, int32_t framesX, int32_t framesY, float loopEndFrame);
    // The blend function as the material description takes it.
    static int32_t TranslateBlendFunction(int32_t blendFunction);

    // The shared quad and its buffers and fallback textures, made by the first plane.
    static BaseGeometry* GetSharedQuad();
    struct SharedBuffers {
        D3D11::StructuredBuffer* m_positions = nullptr;
        D3D11::StructuredBuffer* m_cornerNormals = nullptr;
        D3D11::StructuredBuffer* m_cornerUVs = nullptr;
        D3D11::StructuredBuffer* m_vertexUVs = nullptr;
        D3D11::StructuredBuffer* m_indices = nullptr;
    };
    static const SharedBuffers& GetSharedBuffers();
    // How many shared objects exist now (quad, five buffers, three textures: 0 to 9).
    static uint32_t GetSharedObjectCount();

    ImageNodeInput& GetVideoNodeInput() { return m_videoNodeInput; }
    ImageNodeInput& GetAlphaImageInput() { return m_alphaImageInput; }
    ImageNodeInput& GetUVRemapImageInput() { return m_uvRemapImageInput; }

    // Clears the image texture and the playback object; with an object, keeps it and takes
    // its current texture as the image texture.
    void SetImage(FXBase::PlaybackObject* object);
    FXBase::PlaybackObject* GetPlaybackObject() const { return m_playbackObject; }

    // --- written by the framework node ------------------------------------------------------
    Scenegraph::Envelope m_colourR{"Colour R", 1.0f};
    Scenegraph::Envelope m_colourG{"Colour G", 1.0f};
    Scenegraph::Envelope m_colourB{"Colour B", 1.0f};
    Scenegraph::Envelope m_colourA{"Colour A", 1.0f};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    Scenegraph::Envelope m_seenByRays{"Seen By Rays", 1.0f};
    Scenegraph::Envelope m_alpha{"Alpha", 1.0f};
    Scenegraph::Envelope m_frame{"Frame", 0.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Offset Y", 0.0f};
    Scenegraph::Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Scale Y", 1.0f};
    Scenegraph::Envelope m_specularity{"Specularity", 0.0f};
    Scenegraph::Envelope m_roughness{"Roughness", 0.0f};
    Scenegraph::Envelope m_displacement{"Displacement", 0.5f};
    Scenegraph::Envelope m_metallicness{"Metallicness", 0.0f};
    Scenegraph::Envelope m_luminosity{"Luminosity", 0.0f};
    Scenegraph::Envelope m_alphaSortBias{"Alpha Sort Bias", 0.0f};
    Scenegraph::Envelope m_textureMipBias{"Texture Mip Bias", 0.0f};
    Scenegraph::Envelope m_frameOffset{"Frame Offset", 0.0f};
    Scenegraph::Envelope m_frameRate{"Frame Rate", 25.0f};
    Scenegraph::Envelope m_loopEndFrame{"Loop End Frame", 10000.0f};
    Scenegraph::Envelope m_cropLeft{"Crop Left", 0.0f};
    Scenegraph::Envelope m_cropRight{"Crop Right", 1.0f};
    Scenegraph::Envelope m_cropTop{"Crop Top", 0.0f};
    Scenegraph::Envelope m_cropBottom{"Crop Bottom", 1.0f};
    Scenegraph::ColourEnvelope m_colour;

    // 0 opaque, 1 alpha to coverage, 2 alpha blend.
    int32_t m_blendMode = 2;
    // 0 blend, 1 add, 2 subtract, 3 solid, 4 multiply, 5 max, 6 min, 7 screen, 8 invert.
    int32_t m_blendFunction = 0;
    int32_t m_castsShadows = 0;
    int32_t m_lit = 0;
    // 0 disabled, 1 normal mapping, 2 parallax mapping, 3 parallax occlusion mapping.
    int32_t m_normalMapMode = 0;
    // 0 disabled, 1 scale x, 2 scale y, 3 larger, 4 smaller.
    int32_t m_aspectMode = 0;
    int32_t m_cropEnabled = 1;
    int32_t m_uvRemapFiltering = 0;
    // 0 opaque white, 1 opaque black, 2 transparent black.
    int32_t m_noImageBehaviour = 0;
    int32_t m_textureAnimationPage = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    // 0 point, 1 bilinear, 2 anisotropic.
    int32_t m_textureFilterMode = 2;
    // 0 repeat, 1 clamp, 2 border with black, 3 mirror.
    int32_t m_wrapModeU = 0;
    int32_t m_wrapModeV = 0;

    Core::BaseTexture* m_texture = nullptr;          // the image texture; not owned
    Core::BaseTexture* m_normalMapTexture = nullptr; // not owned
    Shader* m_customShader = nullptr;                // not owned; null: the built-in shader

private:
    FXBase::PlaybackObject* m_playbackObject = nullptr; // not owned
    Shader* m_defaultShader = nullptr;                  // the object uber-shader, referenced
    ImageNodeInput m_videoNodeInput{"Video Node", 1};
    ImageNodeInput m_alphaImageInput{"Alpha Image", 1000};
    ImageNodeInput m_uvRemapImageInput{"UV Remap Image", 1000};
    bool m_holdsShared = false;
};

} // namespace Orvane::Fwd

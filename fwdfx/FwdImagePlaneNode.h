#pragma once
// The "Image Plane" node type: a flat textured plane in the 3D scene showing a still
// image, a screen resource's target or the current frame of a video-like playback object,
// with its colour, material values, blending, sampling, texture-animation pages and crop.
// It owns a Fwd::ImagePlaneNode, copies its settings and resources into it and binds its
// animated values into the engine envelopes; the node graph shows a preview of the plane's
// texture.

#include "FXBase/Application/GraphRect.h"
#include "fwd/ImagePlaneNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdImagePlaneNode : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "240B6939-D204-40EF-83EF-DAC9AAFE79C5";

    FwdImagePlaneNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into a given image-plane target or else the own engine node,
    // the envelopes bound, the plain values copied, the custom shader, the image (texture
    // or playback object, by the resource's class) and the normal map.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Post-process and video-processing sources are refused; the rest as any node decides.
    bool CanAcceptInput(FXBase::Node* candidate) override;
    // With an active engine node.
    bool CanDrawPreview() override;
    // The rectangle filled dark grey, the plane's texture drawn into it at its aspect.
    void DrawPreview(const FXBase::GraphRect& rect) override;
    const char* GetTypeName() const override { return "Image Plane"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::ImagePlaneNode& GetImagePlane() { return m_engineNode; }

    // Where a texture of that size is drawn inside the preview rectangle: the full width
    // with equal insets above and below when the texture is wider than the rectangle, else
    // the full height with equal insets left and right.
    static FXBase::GraphRect PreviewTarget(const FXBase::GraphRect& rect, uint32_t textureWidth,
                                           uint32_t textureHeight);

protected:
    ~FwdImagePlaneNode() override;

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_normalMap = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_blendMode = 2;
    int32_t m_blendFunction = 0;
    int32_t m_normalMapMode = 0;
    int32_t m_lit = 0;
    int32_t m_castsShadows = 0;
    int32_t m_aspectMode = 0;
    int32_t m_cropEnabled = 1;
    int32_t m_noImageBehaviour = 0;
    float m_frame = 0.0f;
    float m_alpha = 1.0f;
    float m_uvOffsetX = 0.0f;
    float m_uvOffsetY = 0.0f;
    float m_uvScaleX = 1.0f;
    float m_uvScaleY = 1.0f;
    float m_metallicness = 0.0f;
    float m_specularity = 0.0f;
    float m_displacement = 0.5f;
    float m_roughness = 0.0f;
    float m_luminosity = 0.0f;
    float m_alphaSortBias = 0.0f;
    float m_seenByRays = 1.0f;
    float m_visible = 1.0f;
    float m_frameOffset = 0.0f;
    float m_frameRate = 25.0f;
    float m_loopEndFrame = 1000.0f;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_textureAnimationPage = 0;
    int32_t m_uvRemapFiltering = 0;
    float m_textureMipBias = 0.0f;
    int32_t m_textureFilterMode = 2;
    int32_t m_wrapModeU = 0;
    int32_t m_wrapModeV = 0;
    float m_cropLeft = 0.0f;
    float m_cropRight = 1.0f;
    float m_cropTop = 0.0f;
    float m_cropBottom = 1.0f;
    Fwd::ImagePlaneNode m_engineNode;
};

} // namespace Orvane::FwdFX

#pragma once
// The "Image 2D" node type: one image drawn flat over the layer's view by its engine node
// (Fwd::Image2DNode), positioned and scaled in normalised screen units (-1..1, y up) or,
// with "Transform In Pixels", in pixels of the document's render size. The node shows the
// image's edges as the output properties "Left", "Right", "Top" and "Bottom"; editing one
// of them moves that edge. While it is the first node of the document's selection, a drag
// with the left button moves the image corner under the pointer, the opposite corner
// staying where it is; the node is recorded for undo once per drag.

#include "fwd/Image2DNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::D3D11 {
class DrawTexturedQuad;
}
namespace Orvane::FXBase {
class MouseEvent;
class PropertyNumber;
class Resource;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

class FwdImage2DNode : public FwdBaseModifier {
public:
    static constexpr const char* kClassId = "2D3D527B-39BB-4C93-83B6-6CBAE649FD8C";
    static constexpr const char* kShaderResourceClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";
    static constexpr const char* kImageResourceClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";
    static constexpr const char* kScreenResourceClassId = "E83908A9-ADF4-4A13-A479-927113109A26";
    static constexpr const char* kVideoResourceClassId = "B74168AF-AF38-4280-A424-AED06B84F300";
    // The further image-producing resource types, whose data is a playback object.
    static constexpr const char* kPlaybackResourceClassIds[3] = {"0C886B51-8FAF-4820-B536-A50F6966CD31",
                                                                 "99F00297-D12B-4231-B2FA-D7E088A2C8BF",
                                                                 "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD"};

    FwdImage2DNode();

    // The base update, then the edge properties.
    void Update(const FXBase::UpdateContext& context) override;
    // "Transform In Pixels", "Crop In Pixels" and the four edges (see the source); false
    // for every other property.
    bool OnPropertyEdited(FXBase::Property* property) override;
    // The properties already in the list are the ones asked about; the linked properties
    // of each are appended. True when something was appended.
    bool GetLinkedProperties(std::vector<FXBase::Property*>& list) override;
    // The properties linked to one property: for "Transform In Pixels" and the edges the
    // four of "Transform" position and scale, for "Crop In Pixels" the four crop values.
    // Only once initialised.
    bool GetLinkedProperties(FXBase::Property* property, std::vector<FXBase::Property*>& list);
    // The corner drag (see above), then the base handling.
    void OnEvent(FXBase::Event* event) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into a given 2D image target, else the own engine node: the
    // envelopes with their unit flags, the settings, the effect of a "Shader" resource and
    // the textures or playback object of the image resources.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Fills the rectangle dark grey and draws the engine's image into it at its aspect.
    void DrawPreview(const FXBase::GraphRect& rect) override;
    const char* GetTypeName() const override { return "Image 2D"; }

    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // The base handling; once initialised, a change of position or scale recomposes the
    // engine's world matrix and the edges.
    void OnPropertyChanged(FXBase::Property* property) override;

    // Writes the image's edges (normalised units, or pixels with "Transform In Pixels" and
    // a known render size) into "Left", "Right", "Top" and "Bottom".
    void UpdateEdgeProperties();
    // Moves the image so that corner `corner` (0 top left, 1 top right, 2 bottom left,
    // 3 bottom right) lies at the target point (normalised units) and the opposite corner
    // stays; position and scale are written at the frame.
    void DragCorner(float x, float y, int32_t corner, int32_t frame, const FXBase::MouseEvent* event = nullptr);

    Fwd::Image2DNode& GetImage2D() { return m_engineNode; }
    bool IsDragging() const { return m_dragging; }
    int32_t GetPickedCorner() const { return m_pickedCorner; }

protected:
    ~FwdImage2DNode() override;

private:
    FXBase::PropertyNumber* Number(const char* group, const char* name) const;
    // "Transform In Pixels" switched: values and ranges of position, scale and the edges
    // converted; nothing while one of position or scale is keyframed or the render size is
    // unknown.
    void ConvertTransformUnits(bool toPixels);
    // "Crop In Pixels" switched: the crop values and ranges scaled by the image size;
    // nothing while a crop value is keyframed or there is no image.
    void ConvertCropUnits(bool toPixels);
    // An edge edited: the corner that forms the edge dragged onto the new value.
    void MoveEdge(FXBase::Property* property);

    // Bound property members, in declaration order.
    int32_t m_transformInPixels = 0;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    float m_rotationBank = 0.0f;
    float m_scale[2] = {1.0f, 1.0f};
    float m_edges[4] = {-1.0f, 1.0f, 1.0f, -1.0f}; // left, right, top, bottom
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_alphaImage = nullptr;
    FXBase::Resource* m_uvRemapImage = nullptr;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::Resource* m_shader = nullptr;
    int32_t m_blendMode = 1;
    float m_frame = 0.0f;
    float m_alpha = 1.0f;
    float m_alphaSortBias = 0.0f;
    int32_t m_aspectMode = 0;
    int32_t m_applyAspectBeforeRotation = 1;
    int32_t m_uvRemapFiltering = 0;
    int32_t m_noImageBehaviour = 0;
    int32_t m_backgroundMode = 0;
    int32_t m_textureFilterMode = 1;
    int32_t m_wrapModeU = 1;
    int32_t m_wrapModeV = 1;
    float m_uvOffset[2] = {0.0f, 0.0f};
    float m_uvScale[2] = {1.0f, 1.0f};
    float m_frameOffset = 0.0f;
    float m_frameRate = 25.0f;
    float m_loopEndFrame = 1000.0f;
    int32_t m_textureAnimation = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;
    int32_t m_cropInPixels = 0;
    float m_crop[4] = {0.0f, 1.0f, 0.0f, 1.0f}; // left, right, top, bottom

    // Corner drag state.
    bool m_dragging = false;
    int32_t m_pickedCorner = -1;
    bool m_changeRecorded = false;
    float m_lastPointer[2] = {0.0f, 0.0f};

    Fwd::Image2DNode m_engineNode;
    D3D11::DrawTexturedQuad* m_previewQuad = nullptr;
};

} // namespace Orvane::FwdFX

#pragma once
// Renders another layer of the project, its source layer, into a render target of its
// own. The framework side kept here: the properties, a private clone of the source layer
// with the same node GUIDs (so the source can be played at a time of the precomp's
// choosing), how the clone follows changes of the source layer, the mutually exclusive
// preview switches, and the property-editor answers. The renderer subclass owns the
// engine node, maps the time and renders the clone.
//
// Main thread only.

#include "FXBase/Effect/Effect.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class Layer;

class LayerPrecompNode : public Effect {
public:
    static constexpr const char* kClassId = "E4738999-087C-43A2-A2AD-F34AF2C1277A";

    // "Time Mode" values.
    enum TimeMode : int32_t {
        kTimeNodeRelative = 0,
        kTimeLayerRelative = 1,
        kTimeGlobal = 2,
        kTimeUseDeltas = 3,
    };

    LayerPrecompNode();

    // --- node operations ---------------------------------------------------------------
    bool Initialise() override;
    void OnEvent(Event* event) override;
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    void OnPropertyChanged(Property* property) override;

    // --- the clone ---------------------------------------------------------------------
    // Drops the clone and clones the source layer again (new GUIDs off).
    void RebuildSourceLayer();
    // Copies one property change of a source node into the clone, else rebuilds.
    void ApplyPropertyChange(Node* source, Property* property);
    // Refreshes the clone's counterpart of a changed source node, else rebuilds.
    void ApplyNodeChange(Node* source);

    Layer* GetSourceLayerClone() const { return m_clone; }
    const std::string& GetSourceLayerGuid() const { return m_sourceLayer; }

    // --- what the renderer reads ---------------------------------------------------------
    int32_t GetRenderWidth() const { return m_renderWidth; }
    int32_t GetRenderHeight() const { return m_renderHeight; }
    int32_t GetPreview() const { return m_preview; }
    int32_t GetPreviewRGB() const { return m_previewRGB; }
    int32_t GetPreviewAlpha() const { return m_previewAlpha; }
    int32_t GetTimeMode() const { return m_timeMode; }
    int32_t GetLooping() const { return m_looping; }
    int32_t GetLoopStartTime() const { return m_loopStartTime; }
    int32_t GetOptimiseMemoryOnIdle() const { return m_optimiseMemory; }
    int32_t GetHideHandles() const { return m_hideHandles; }
    double GetAccumulatedTime() const { return m_accumulatedTime; }
    void SetAccumulatedTime(double frames) { m_accumulatedTime = frames; }

protected:
    // Releases the clone before the effect part goes.
    ~LayerPrecompNode() override;

private:
    std::string m_sourceLayer;
    int32_t m_renderWidth = 0;
    int32_t m_renderHeight = 0;
    int32_t m_preview = 0;
    int32_t m_previewRGB = 0;
    int32_t m_previewAlpha = 0;
    int32_t m_timeMode = 0;
    float m_timeOffset = 0.0f;
    float m_playbackSpeed = 1.0f;
    int32_t m_looping = 0;
    int32_t m_loopStartTime = 0;
    float m_updateActive = 1.0f;
    int32_t m_optimiseMemory = 0;
    int32_t m_hideHandles = 0;

    double m_accumulatedTime = 0.0;
    Layer* m_clone = nullptr;
    bool m_initialised = false;
};

} // namespace Orvane::FXBase

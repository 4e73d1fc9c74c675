#pragma once
// The per-node property records of the imported scene node. A record belongs to one
// sub-node (by uid) and holds a property group named "<position>: <engine node name>":
// rendering switches, subdivision and tessellation, lightmap size, UV-set choice and
// fertilizer values for objects, with one material group per material; display settings
// for splines. The group lives in the sub-node's own property list, so it is saved with
// the sub-node; the record keeps references to it and to the properties it reads.

#include "fwdfx/FwdScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {
class MaterialOverlay;
class PropertyGroup;
class PropertyNumber;
class PropertyResource;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

class FwdScene::NodeProperty {
public:
    // Takes a reference to the group.
    NodeProperty(const std::string& uid, FXBase::PropertyGroup* group);
    // Releases the group.
    virtual ~NodeProperty();
    NodeProperty(const NodeProperty&) = delete;
    NodeProperty& operator=(const NodeProperty&) = delete;

    // The engine kind the record applies to.
    virtual uint64_t GetNodeType() const = 0;

    const std::string& GetUid() const { return m_uid; }
    FXBase::PropertyGroup* GetGroup() const { return m_group; }

private:
    std::string m_uid;
    FXBase::PropertyGroup* m_group;
};

class FwdScene::ObjectNodeProperty : public FwdScene::NodeProperty {
public:
    // One material group and the engine overlay (by index) it writes.
    struct MaterialSlot {
        FXBase::MaterialOverlay* m_overlay = nullptr; // owned
        uint32_t m_engineOverlay = 0;
    };

    using NodeProperty::NodeProperty;
    // Deletes the material groups and releases the property references.
    ~ObjectNodeProperty() override;

    uint64_t GetNodeType() const override;

    FXBase::Resource* m_shader = nullptr;
    float m_subpatchDistance = 15.0f;
    int32_t m_castsShadows = 1;
    int32_t m_renderZOnly = 0;
    int32_t m_renderToShadowsOnly = 0;
    int32_t m_flipPolygons = 0;
    int32_t m_lit = 1;
    int32_t m_normalMapMode = 1;
    int32_t m_subdivisionLevels = 0;
    int32_t m_lightmapWidth = 256;
    int32_t m_lightmapHeight = 256;
    float m_smoothingIterations = 0.0f;
    float m_visible = 1.0f;
    float m_fertilizerValue = 1.0f;
    float m_fertilizerBackValue = 0.0f;
    float m_normalSmoothing = 1.0f;
    int32_t m_tessellationEnabled = 0;
    float m_maxTessellationFactor = 16.0f;
    float m_subdivisionDistance = 15.0f;
    int32_t m_colourTextureUVSet = 0;
    int32_t m_diffuseTextureUVSet = 0;
    float m_seenByRays = 1.0f;
    float m_perObjectCompositeAlpha = 1.0f;

    // One reference each; null when the property was not made.
    FXBase::PropertyNumber* m_subpatchDistanceProperty = nullptr;
    FXBase::PropertyNumber* m_visibleProperty = nullptr;
    FXBase::PropertyNumber* m_fertilizerValueProperty = nullptr;
    FXBase::PropertyNumber* m_fertilizerBackValueProperty = nullptr;
    FXBase::PropertyNumber* m_normalSmoothingProperty = nullptr;
    FXBase::PropertyNumber* m_smoothingIterationsProperty = nullptr;
    FXBase::PropertyNumber* m_maxTessellationFactorProperty = nullptr;
    FXBase::PropertyNumber* m_subdivisionDistanceProperty = nullptr;
    FXBase::PropertyNumber* m_tessellationEnabledProperty = nullptr;
    FXBase::PropertyNumber* m_colourTextureUVSetProperty = nullptr;
    FXBase::PropertyNumber* m_diffuseTextureUVSetProperty = nullptr;
    FXBase::PropertyNumber* m_seenByRaysProperty = nullptr;
    FXBase::PropertyNumber* m_perObjectCompositeAlphaProperty = nullptr;

    std::vector<MaterialSlot> m_materials;
};

class FwdScene::SplineNodeProperty : public FwdScene::NodeProperty {
public:
    using NodeProperty::NodeProperty;
    ~SplineNodeProperty() override;

    uint64_t GetNodeType() const override;

    int32_t m_showSpline = 0;
    int32_t m_splineTimeMode = 0;
    int32_t m_normaliseSplineTime = 0;

    // One reference each.
    FXBase::PropertyNumber* m_showSplineProperty = nullptr;
    FXBase::PropertyNumber* m_splineTimeModeProperty = nullptr;
    FXBase::PropertyNumber* m_normaliseSplineTimeProperty = nullptr;
};

} // namespace Orvane::FwdFX

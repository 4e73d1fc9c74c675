#pragma once
// The shading node types of the "Shading Nodes" category: grid, gradient, cell noise,
// fractal noise, projected texture, a transform pass-through ("Null") and a procedurally
// fed value. Each is a 3D node owning one engine shading node; linked beneath a material
// node, the engine node adds generated code to the material's shading.
//
// Every binding (initialisation and each edit afterwards) copies the integers unchanged,
// binds the animatable floats into the engine envelopes and raises the engine node's
// code-changed flag once, so the material regenerates its shading code before it next
// renders. The per-frame update does not bind, so an unchanged frame raises nothing.

#include "fwd/ShadingBaseNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

// What the seven types share: the group "Shading Node Attributes" ("Mapping Type" left out
// for the procedural type), its option lists and its copying into the engine node.
class FwdShadingNode : public FwdBaseNode {
public:
    static constexpr const char* kGroup = "Shading Node Attributes";

    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // The base binding; then, into a given shading target or else the own engine node, the
    // shared integers, the type's own values and envelopes, "Blend Amount" and the
    // code-changed flag.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;

    Fwd::ShadingBaseNode& GetShadingEngineNode() { return *m_shadingEngine; }

protected:
    // `engine` is the derived type's own engine node (a member not yet constructed here:
    // only its address is kept).
    FwdShadingNode(Fwd::ShadingBaseNode* engine, bool hasMappingType);
    ~FwdShadingNode() override;

    // The type's own values and envelopes into `node`, which may be of another shading kind
    // when a target was given.
    virtual void SyncOwn(Fwd::ShadingBaseNode& node) = 0;
    // The type's own property answers; false passes the question on.
    virtual bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request);
    // The grid type runs only in the pixel stage.
    virtual bool OffersPixelPassOnly() const { return false; }

private:
    Fwd::ShadingBaseNode* m_shadingEngine;
    int32_t m_mappingType = 0;
    int32_t m_outputChannel = 0;
    int32_t m_blendMode = 0;
    int32_t m_shaderPass = 2;
    float m_blendAmount = 1.0f;
};

class FwdGridShadingNode : public FwdShadingNode {
public:
    FwdGridShadingNode();
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Grid"; }

protected:
    ~FwdGridShadingNode() override;
    void SyncOwn(Fwd::ShadingBaseNode& node) override;
    bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    bool OffersPixelPassOnly() const override { return true; }

private:
    Fwd::GridShadingNode m_engineNode;
    float m_lineWidth = 0.1f;
    float m_contrast = 0.5f;
    float m_hardness = 1.0f;
    int32_t m_dimension = 1;
};

class FwdGradientShadingNode : public FwdShadingNode {
public:
    FwdGradientShadingNode();
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Gradient"; }

protected:
    ~FwdGradientShadingNode() override;
    void SyncOwn(Fwd::ShadingBaseNode& node) override;
    bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request) override;

private:
    Fwd::GradientShadingNode m_engineNode;
    float m_minPosition = 0.0f;
    float m_maxPosition = 1.0f;
    float m_power = 1.0f;
    int32_t m_axis = 0;
};

class FwdNoiseShadingNode : public FwdShadingNode {
public:
    FwdNoiseShadingNode();
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Noise"; }

protected:
    ~FwdNoiseShadingNode() override;
    void SyncOwn(Fwd::ShadingBaseNode& node) override;

private:
    Fwd::NoiseShadingNode m_engineNode;
    float m_amount = 1.0f;
    float m_intensity = 1.0f;
    float m_scale = 1.0f;
};

class FwdFractalNoiseShadingNode : public FwdShadingNode {
public:
    FwdFractalNoiseShadingNode();
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Fractal Noise"; }

protected:
    ~FwdFractalNoiseShadingNode() override;
    void SyncOwn(Fwd::ShadingBaseNode& node) override;
    // "Offset Amount" is offered only for the ridged multifractal and marble types.
    bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request) override;

private:
    Fwd::FractalNoiseShadingNode m_engineNode;
    int32_t m_noiseType = 0;
    float m_threshold = 0.0f;
    float m_rampPower = 1.0f;
    float m_scale = 1.0f;
    float m_offsetAmount = 1.0f;
    int32_t m_numOctaves = 1;
};

class FwdTextureShadingNode : public FwdShadingNode {
public:
    FwdTextureShadingNode();
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Texture"; }

protected:
    ~FwdTextureShadingNode() override;
    // The texture of the image resource on "Texture" (null without one) goes to the engine;
    // an image node linked to the engine's "Texture" input still wins there.
    void SyncOwn(Fwd::ShadingBaseNode& node) override;
    bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request) override;

private:
    Fwd::TextureShadingNode m_engineNode;
    FXBase::Resource* m_texture = nullptr;
    int32_t m_textureChannel = 0;
    float m_intensity = 1.0f;
    float m_uvScale[2] = {1.0f, 1.0f};
    float m_uvOffset[2] = {0.0f, 0.0f};
};

class FwdNullShadingNode : public FwdShadingNode {
public:
    FwdNullShadingNode();
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Null"; }

protected:
    ~FwdNullShadingNode() override;
    void SyncOwn(Fwd::ShadingBaseNode& node) override;
    bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request) override;

private:
    Fwd::NullShadingNode m_engineNode;
    int32_t m_swizzleMask = 0;
};

// Takes its value from the procedural graph on the engine input "Procedural Root": it has
// no "Mapping Type", and its transform groups are hidden from the editor.
class FwdProceduralShadingNode : public FwdShadingNode {
public:
    FwdProceduralShadingNode();
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Procedural"; }

protected:
    ~FwdProceduralShadingNode() override;
    void SyncOwn(Fwd::ShadingBaseNode&) override {}
    bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request) override;

private:
    Fwd::ProceduralShadingNode m_engineNode;
};

} // namespace Orvane::FwdFX

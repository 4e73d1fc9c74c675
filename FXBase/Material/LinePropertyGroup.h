#pragma once
// The wireframe-line options of a node that draws a mesh: a plain member object of its
// owner that declares the collapsed group "Lines" bound to its own members and copies and
// binds them into the engine's line settings.

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {
class LineRenderSettings;
}

namespace Orvane::FXBase {

class Effect;
class PropertyGroup;
class PropertyInfoRequest;

class LinePropertyGroup {
public:
    // Bits of the engine's line-kind flag word.
    enum LineFlags : int32_t {
        kSilhouette = 1,
        kNormalDifference = 2,
        kUnshared = 4,
        kOther = 8,
        kHideBackFaces = 64,
        kLockWidth = 128,
    };

    LinePropertyGroup() = default;
    ~LinePropertyGroup();
    LinePropertyGroup(const LinePropertyGroup&) = delete;
    LinePropertyGroup& operator=(const LinePropertyGroup&) = delete;

    // Drops a group made earlier, makes a collapsed group of that name with the line
    // properties ("Lines Visible" also found as "Visible", "Lines Alpha" as "Alpha" in
    // stored documents) and appends it to the parent group, else to the owner's properties.
    void AddProperties(Effect* owner, const std::string& name = "Lines", PropertyGroup* parent = nullptr);
    // Evaluates the group at time 0, binds the animatable properties into the engine's line
    // envelopes and copies the plain values and the flag word. Warns and does nothing
    // without a group, an owner or engine settings.
    void UpdateEnvelopes(Effect* owner, OrvaneResource::LineRenderSettings* settings);
    // Option lists, widgets and the two enabled rules; true when answered.
    bool GetPropertyInfo(PropertyInfoRequest& request);
    // Copies every property of the other group into this group's of the same name; false
    // unless both have groups.
    bool CopyValuesFrom(const LinePropertyGroup& other);

    PropertyGroup* GetGroup() const { return m_group; }

    std::string m_name;
    PropertyGroup* m_group = nullptr; // one reference
    int32_t m_blendMode = 1;
    int32_t m_thickLines = 0;
    int32_t m_showSilhouette = 1;
    int32_t m_showNormalDifference = 0;
    int32_t m_showOther = 1;
    int32_t m_showUnshared = 1;
    int32_t m_useVertexColours = 0;
    float m_visible = 0.0f;
    float m_alpha = 1.0f;
    float m_thickLineWidth = 1.0f;
    float m_normalDifferenceAngle = 45.0f;
    float m_normalFadeSharpness = 0.5f;
    float m_depthBias = 0.01f;
    float m_silhouetteFadeSharpness = 0.5f;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_unsharedWeight = 1.0f;
    float m_silhouetteWeight = 1.0f;
    float m_normalDifferenceWeight = 1.0f;
    float m_otherWeight = 1.0f;
    int32_t m_hideBackFaces = 0;
    int32_t m_lockWidth = 0;
};

} // namespace Orvane::FXBase

#pragma once
// What the light node types ("Light", "Ambient Light", "Area Light", "Shadow Volume",
// "Directional Light") share: the answers to the editor's property questions (option
// lists, widget kinds, ranges, accepted resources and enabled states, from one table that
// also names properties a node type may not declare), the upgrade of old documents, the
// root node's lighting switches and the binding of properties to engine light envelopes
// by envelope name.

#include <cstdint>

namespace Orvane::FXBase {
class Effect;
class Node;
class PropertyInfoRequest;
} // namespace Orvane::FXBase
namespace Orvane::Scenegraph {
class BaseNode;
}
namespace Orvane::Fwd {
class LightNode;
}

namespace Orvane::FwdFX {

enum class LightNodeKind : uint8_t { Light = 0, Ambient, Area, ShadowVolume, Directional };

// The values the enabled-state answers depend on.
struct LightInfoState {
    bool m_deferred = false;   // the layer's root renders deferred
    bool m_raytracing = false; // and ray traces
    int32_t m_castsShadows = 0;
    int32_t m_lightType = 2;
    int32_t m_shadowMapType = 0;
    int32_t m_raytraced = 0;   // the area and directional lights' "Raytraced"
};

// The deferred-rendering and ray-tracing switches of the engine scene of the node's
// layer root; both false without a layer, root or engine scene.
void GetRootLightingSwitches(const FXBase::Node& node, bool& deferred, bool& raytracing);

// Answers the question from the family's vocabulary for that node kind; false when the
// vocabulary has no answer and the base node is to answer.
bool AnswerLightPropertyInfo(LightNodeKind kind, const LightInfoState& state, FXBase::PropertyInfoRequest& request);

// Documents older than version 1 keep the legacy lighting model: "Attributes"/"Lighting
// Model" becomes "0" where the node has it.
void UpgradeLightFromVersion(FXBase::Node& node, int32_t version);

// Binds channel `channel` of the node's property into the engine node's envelope of that
// name; nothing when the envelope is missing.
void BindLightEnvelope(FXBase::Effect& node, const char* group, const char* property, uint32_t channel,
                       Scenegraph::BaseNode& engine, const char* envelopeName);

// The light a node synchronises: the target when it is a renderer light, else its own.
Fwd::LightNode& LightToSync(Scenegraph::BaseNode* target, Fwd::LightNode& own);

} // namespace Orvane::FwdFX

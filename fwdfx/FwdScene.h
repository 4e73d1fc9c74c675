#pragma once
// The "Imported 3D Scene" node type: places a scene loaded as a resource (a LightWave
// scene, a Cinema 4D, FBX or Alembic file, an OBJ sequence) in a layer graph. The node's
// engine node is a scene root of its own, whose time line plays the scene in a loop
// between two scene times at a playback speed, optionally locked to whole frames of a
// rate; the scene's imported nodes become sub-nodes of this node, each with an engine
// node that takes its time from that root.

#include "Core/Math/Matrix.h"
#include "Core/Math/Quaternion.h"
#include "fwdfx/FwdBaseNode.h"
#include "scenegraph/LWSSceneRootNode.h"
#include "scenegraph/QuantiseTimeModifierNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class ObjectNode;
}
namespace Orvane::FXBase {
class Instance;
class Resource;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

class FwdScene : public FwdBaseNode {
public:
    // Class ids of the scene resources "3D Scene" accepts, in the order offered.
    static constexpr const char* kLWSSceneResourceId = "AFAE406C-8FBD-4407-AFF9-3EE57EEBD242";
    static constexpr const char* kC4DResourceId = "A32FB26E-BD3D-4D7C-B2C3-9E85B2C8F91B";
    static constexpr const char* kFBXResourceId = "15FC53CD-F9BD-4953-9DCC-F343AB046BE9";
    static constexpr const char* kABCResourceId = "D24360AA-D2BA-422B-B0E0-EC1C18A47DC1";
    static constexpr const char* kObjSequenceResourceId = "5E0D875C-86D6-44A8-A53A-B72164D36531";
    static constexpr const char* kSceneResourceIds[5] = {kLWSSceneResourceId, kC4DResourceId, kFBXResourceId,
                                                         kABCResourceId, kObjSequenceResourceId};

    FwdScene();

    // The base initialisation; "Store Node Properties On Root" forced to 0; pending node
    // properties applied.
    bool Initialise() override;
    // The base update; pending node properties applied; the time line kept current; the
    // sub-nodes' engine nodes given the node's time range and their active bits.
    void Update(const FXBase::UpdateContext& context) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_sceneRoot; }
    // The base sync; "Visible" bound; the time line of the target scene root (else the
    // own one); then the sub-nodes.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Brings the sub-nodes' engine nodes of the instance (null: this node) in step: time
    // range, time source, animation set; then the node properties.
    void SyncChildNodes(FXBase::Instance* instance) override;
    // " : <file name and extension>" of a linked scene resource; empty otherwise.
    std::string GetInfoText() override;
    const char* GetTypeName() const override { return "LWS Scene"; }

    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    void OnPropertyChanged(FXBase::Property* property) override;

    Scenegraph::LWSSceneRootNode& GetSceneRoot() { return m_sceneRoot; }
    Scenegraph::QuantiseTimeModifierNode& GetTimeQuantiser() { return m_timeQuantiser; }
    bool IsSceneInitialised() const { return m_sceneInitialised; }
    bool AreNodePropertiesDirty() const { return m_nodePropertiesDirty; }

    // The root of the imported tree of a scene resource of one of the accepted classes;
    // null for any other resource or one without a loaded tree.
    static Scenegraph::BaseNode* ImportedRootOf(FXBase::Resource* resource);

    // Copies the per-node property records into the sub-nodes' engine nodes of the target
    // node (null: this node).
    void ApplyNodeProperties(FXBase::Node* target);
    // Reads the materials of the scene's objects again from their files.
    void ReloadMaterials();
    // Builds the sub-nodes from the linked scene resource.
    void RebuildChildNodes();
    // The imported node, then its children's collections in child order (depth first).
    static void CollectNodes(std::vector<Scenegraph::BaseNode*>& list, Scenegraph::BaseNode* node);
    // The same, appending only the nodes HasContent accepts with the node's "Use Cameras"
    // and "Use Lights"; children are visited either way.
    void CollectNonEmptyNodes(std::vector<Scenegraph::BaseNode*>& list, Scenegraph::BaseNode* node) const;
    // An object or a bone; a camera or a light while they are used; or a node with a
    // child that has content.
    static bool HasContent(Scenegraph::BaseNode* node, bool useCameras, bool useLights);

    // Places the sub-nodes that the sub-node's generated child links name: the first
    // sub-node's children stacked downwards from (x, y), deeper ones side by side below
    // their parent. On return y is the lowest bottom reached plus the spacing.
    void LayoutChildNodes(FXBase::Node::ChildNode* subNode, int32_t x, int32_t& y);
    // The width the sub-node's generated children take side by side; 0 without any.
    int32_t MeasureSubtreeWidth(FXBase::Node::ChildNode* subNode);

    // The effect of the linked "Deformer Shader" (none without one) into the object
    // sub-nodes' engine nodes; sub-nodes made later get it only when it is set again.
    void ApplyDeformerShader();

    // ---- per-node property records -----------------------------------------------------
    // One record per object or spline sub-node: a property group of that sub-node's own
    // (also under "Nodes" while the node keeps one), copied into the sub-node's engine
    // copy whenever the node's properties change. Defined in FwdSceneRecords.h.
    class NodeProperty;
    class ObjectNodeProperty;
    class SplineNodeProperty;

    uint32_t GetNumNodeProperties() const { return static_cast<uint32_t>(m_nodeProperties.size()); }
    NodeProperty* GetNodeProperty(uint32_t index) const
    {
        return index < m_nodeProperties.size() ? m_nodeProperties[index] : nullptr;
    }
    // The record of an object sub-node (its engine copy has an object); false otherwise.
    // The values of the old record (same uid, or null) carry over.
    bool CreateObjectNodeProperty(FXBase::Node::ChildNode* subNode, ObjectNodeProperty* old, int32_t index);
    bool CreateSplineNodeProperty(FXBase::Node::ChildNode* subNode, SplineNodeProperty* old, int32_t index);
    // Makes the records again after the sub-nodes were rebuilt, keeping the values of the
    // records whose sub-node uid is unchanged; then the material inputs and a sync.
    void RebuildNodeProperties();
    // The scene root's named material inputs again from the object records' materials.
    void RebuildMaterialInputs();
    // ---- actions -----------------------------------------------------------------------
    static constexpr const char* kActionCreateNodes = "Create Nodes from Scene";
    static constexpr const char* kActionAppendDummy = "Append dummy node to all objects";
    static constexpr const char* kActionAppendEmitter = "Append mesh emitter node to all objects";
    static constexpr const char* kActionBake = "Bake Scene to OBJ and MDD";
    static constexpr const char* kNullClassId = "7EA4164D-A7A7-4724-9179-75CDB318A845";
    static constexpr const char* kMeshEmitterClassId = "988D2344-DE6D-416C-A6B6-FE38A86C0E5F";

    // The four actions, in menu order.
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    // Runs the action of exactly that name; other names do nothing.
    void ExecuteAction(const std::string& name) override;
    // A new initialised node of the class from the current document's factories, with a
    // new GUID and one time segment from frame 0 to 500; null (reported) when it cannot be
    // made or initialised.
    static FXBase::Effect* CreateEffect(const std::string& classId);
    // Turns the imported tree into document nodes of the layer: one per imported node of
    // its kind, with its transform (keys included), attributes and kind values, linked like
    // the imported hierarchy and placed to the right of this node. Only for scene files of
    // the LightWave, Cinema 4D and FBX importers.
    void CreateNodesFromScene();
    // Hangs a new node of the class under the layer's root node for every object sub-node:
    // placed beside the sub-node, starting at the object's first animation key after 0,
    // and linked to it (a null as the object's child, an emitter through its "Object Nodes"
    // input).
    void AppendNodeToAllObjects(const char* classId, bool emitter);
    // The rows of the matrix's upper 3 x 3 part divided by their lengths (at least 1e-6);
    // the lengths are the scale. The translation row stays.
    static Core::Matrix4 SplitScale(const Core::Matrix4& matrix, Core::Vector3& scale);
    // Angles (a, b, c) in radians of the quaternion: b is the heading, a the pitch, c the
    // bank; near the poles the bank is 0.
    static Core::Vector3 QuaternionToHeadingPitchBank(const Core::Quaternion& q);

    // ---- bake --------------------------------------------------------------------------
    // The bake action: asks for the OBJ file, then writes the OBJ of the scene's objects
    // and, when that succeeded, their MDD point cache at 25 samples a second.
    void BakeSceneToObjAndMdd();
    // The current layers of the objects as one OBJ text file (CR LF line ends): positions
    // (world positions with `transform`), corner UVs, and the faces grouped by surface;
    // polygons without a surface are left out. `pointCount` receives the number of "v"
    // lines. False, nothing written, when the file cannot be created.
    static bool WriteObj(const std::string& path, const std::vector<OrvaneResource::ObjectNode*>& objects,
                         uint32_t& pointCount, bool transform);
    // The objects' animated world positions as an MDD point cache (big-endian) beside the
    // OBJ file (its extension replaced by ".mdd"): this node's time range sampled at
    // `samplesPerSecond`, each sample evaluating the scene root's hierarchy at its time.
    // False, with a report, when the file cannot be created.
    bool WriteMdd(const std::string& objPath, const std::vector<OrvaneResource::ObjectNode*>& objects,
                  uint32_t pointCount, int32_t samplesPerSecond);
    // A bone that moves the points near it, whatever their weight maps.
    struct FalloffBone {
        Core::Matrix4 m_skinning;
        Core::Vector3 m_restStart;
        Core::Vector3 m_restDirection;
        float m_restLength = 1.0f;
        float m_strength = 1.0f;
        int32_t m_falloffType = 0;
        bool m_multiplyStrength = false;
    };
    // The skinned position of a point: the weighted mean of the point moved by the
    // skinning matrix of each weight map it is in (index -1, beyond the table or a map
    // without bone (null) counts for nothing) and by each falloff bone, weighted by the
    // inverse distance to the bone's rest segment raised to 2^(type - 1) from type 2 on
    // (1 below). A point nothing weighs keeps its position.
    static Core::Vector3 SkinnedPosition(const float point[3], const int16_t indices[4], const float weights[4],
                                         const std::vector<const Core::Matrix4*>& weightMapSkinning,
                                         const std::vector<FalloffBone>& falloffBones);
    // The number of samples of a time range in document frames at the rate: whole samples
    // over the range's seconds at the document time base; 0 for an empty range.
    static int32_t MddFrameCount(int32_t startFrame, int32_t endFrame, int32_t samplesPerSecond, int32_t timeBase);
    // The path with its extension (after the last separator) replaced.
    static std::string ReplaceExtension(const std::string& path, const char* extension);

    // The compiled variants of the first object sub-node's uber-shader as
    // "ObjNodeCompiled.ubc" in the folder, registered as a compiled uber-shader resource of
    // the project and appended to the list; nothing without such an object or when the
    // list already holds a compiled uber-shader.
    void BuildCompiledShaders(std::vector<FXBase::Resource*>& list, const std::string& path) override;

    // Upgrades the reflection settings of every material group of the object records.
    void ApplyLegacyDefaults(const std::string& build) override;
    // The property-info answers that come from the records: each material group of the
    // object records is asked first; the UV-set options list the UV-set names of the
    // record's object. False when no record answers.
    bool GetRecordPropertyInfo(FXBase::PropertyInfoRequest& request);

protected:
    ~FwdScene() override;

private:
    void DeleteNodeProperties();
    std::vector<NodeProperty*> m_nodeProperties; // owned

private:
    // The time line steps on a scene root: time provider; keys and behaviours; the
    // quantiser connected; its step; the root's time range.
    void SetTimeProvider(Scenegraph::LWSSceneRootNode& root);
    void SetTimeLineKeys(Scenegraph::LWSSceneRootNode& root);
    void ConnectQuantiser(Scenegraph::LWSSceneRootNode& root);
    void SetQuantiserStep();
    void SetRootTimeRange(Scenegraph::LWSSceneRootNode& root);

    FXBase::Resource* m_sceneResource = nullptr;
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::Resource* m_deformerShaderResource = nullptr;
    int32_t m_storeNodePropertiesOnRoot = 1;
    int32_t m_loopMode = 0;
    int32_t m_lockToFrameRate = 0;
    int32_t m_lockedFrameRate = 25;
    float m_loopStart = 0.0f;
    float m_loopEnd = 100.0f;
    float m_playbackSpeed = 1.0f;
    float m_visible = 1.0f;
    Scenegraph::LWSSceneRootNode m_sceneRoot;
    Scenegraph::QuantiseTimeModifierNode m_timeQuantiser;
    int32_t m_reloadMaterials = 0;
    bool m_nodePropertiesDirty = false;
    bool m_reloadingMaterials = false;
    bool m_sceneInitialised = false;
    bool m_rebuilding = false;
    int32_t m_useCameras = 0;
    int32_t m_useLights = 0;
    int32_t m_animationSet = 0;
    int32_t m_ignoreEmptyNodes = 0;
    int32_t m_instanceDuplicateObjects = 0;
};

} // namespace Orvane::FwdFX

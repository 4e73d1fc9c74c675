#include "FXBase/Application/DocXmlInterface.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/CuePoint.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/DocXmlComponents.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/OutputFeedStreamReader.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/SelectionSet.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/DummyEffect.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Effect/GroupConnector.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBase/Effect/GroupNodeInstance.h"
#include "FXBase/Property/PropertyStreamReader.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\DocumentLoader";

bool Is(const char* name, const char* element)
{
    return Core::StrICmp(name, element) == 0;
}

bool Is(const std::string& name, const char* element)
{
    return Core::StrICmp(name.c_str(), element) == 0;
}

// The value of the first attribute of that name, or null.
const char* Find(int argc, const char** argv, const char* name)
{
    for (int i = 0; i + 1 < argc; i += 2) {
        if (argv[i] && Is(argv[i], name))
            return argv[i + 1] ? argv[i + 1] : "";
    }
    return nullptr;
}

// The first attribute found of either name.
const char* Find(int argc, const char** argv, const char* name, const char* otherName)
{
    for (int i = 0; i + 1 < argc; i += 2) {
        if (argv[i] && (Is(argv[i], name) || Is(argv[i], otherName)))
            return argv[i + 1] ? argv[i + 1] : "";
    }
    return nullptr;
}

// Free texts (names, GUIDs, descriptions) are stored with "&quot;" for each quote.
std::string Text(const char* value)
{
    return UnescapeQuotes(value ? value : "");
}

bool Flag(const char* value)
{
    return ParseIntAttribute(value) != 0;
}

// Up to four blank-separated integers into the rectangle's edges, in the order left, top,
// right, bottom; missing numbers leave their edges.
GraphRect ReadRect(const char* text, GraphRect rect)
{
    int32_t* edges[4] = {&rect.m_left, &rect.m_top, &rect.m_right, &rect.m_bottom};
    std::istringstream words{std::string(text ? text : "")};
    std::string word;
    for (int32_t* edge : edges) {
        if (!(words >> word))
            break;
        *edge = ParseIntAttribute(word.c_str());
    }
    return rect;
}

} // namespace

DocXmlInterface::DocXmlInterface(LoadContext* context, Document* document, int32_t mode)
    : m_context(context)
    , m_document(document)
    , m_mode(mode)
    , m_properties(std::make_unique<PropertyStreamReader>())
    , m_feeds(std::make_unique<OutputFeedStreamReader>())
{
    m_documentTimeBase = document ? document->GetTimeBase() : Document::kDefaultTimeBase;
    if (m_mode == kModeFragment)
        m_fileTimeBase = m_documentTimeBase;
    m_properties->SetLoadContext(context);
    m_properties->SetFactoryManager(document ? document->GetFactoryManager() : nullptr);
    m_properties->SetDocumentTimeBase(m_documentTimeBase);
    m_properties->SetFileTimeBase(m_fileTimeBase);
    m_properties->SetSettingsOnly(mode == kModeSettingsOnly);
    m_properties->SetFallbackLookup([this](PropertyGroup* group, const std::string& name) -> Property* {
        return m_node ? m_node->ResolveUnknownProperty(group, name) : nullptr;
    });
    m_feeds->SetSettingsOnly(mode == kModeSettingsOnly);
    m_feeds->SetManager(document ? document->GetOutputFeedManager() : nullptr);
    m_components = std::make_unique<DocXmlComponents>(context, document, mode);
    m_components->SetLayerGuidMap(&m_layerGuids);
    m_components->SetTimeBases(m_fileTimeBase, m_documentTimeBase);
}

DocXmlInterface::~DocXmlInterface()
{
    // The components may still hold what an unfinished element left open. A keyframe track
    // still pending belongs to a property they own: it is finished before they go.
    FinishPending();
    m_components.reset();
}

void DocXmlInterface::FinishPending()
{
    m_properties->FinishPending();
}

// ---- element stack -----------------------------------------------------------------------------

bool DocXmlInterface::Skip()
{
    if (m_skipDepth < 0) {
        m_skipDepth = static_cast<int64_t>(m_elements.size()) - 1;
        m_properties->SkipElement();
    }
    return true;
}

bool DocXmlInterface::OnElementStart(const char* name, int argc, const char** argv, const char*, int)
{
    if (!name)
        name = "";
    if (argc < 0 || !argv)
        argc = 0;
    if (m_elements.size() >= kMaxElementDepth) {
        ORV_LOG(1, kModule) << "elements nested deeper than " << kMaxElementDepth << " levels";
        return false;
    }
    if (m_skipDepth >= 0) {
        ORV_ASSERT(kModule, m_skipDepth <= static_cast<int64_t>(m_elements.size()));
        m_elements.emplace_back(name);
        m_properties->ElementStart(name, argc, argv);
        return true;
    }
    return StartElement(name, argc, argv);
}

bool DocXmlInterface::OnElementEnd()
{
    if (m_elements.empty()) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_elementStackPosition >= 0") << "end tag without an open element";
        return false;
    }
    const std::string name = std::move(m_elements.back());
    m_elements.pop_back();
    const PropertyStreamReader::Result result = m_properties->ElementEnd();
    if (m_skipDepth >= 0) {
        if (static_cast<int64_t>(m_elements.size()) <= m_skipDepth)
            m_skipDepth = -1;
        return true;
    }
    if (result == PropertyStreamReader::kAbort)
        return false;
    if (result == PropertyStreamReader::kHandled)
        return true;
    return EndElement(name);
}

bool DocXmlInterface::StartElement(const char* name, int argc, const char** argv)
{
    // Checks the property rules cannot make: the group path's limit and key times.
    if (Is(name, "PropertyGroup") || (m_mode != kModeSettingsOnly && Is(name, "GRP"))) {
        if (argc >= 2 && m_properties->GetManager() && m_properties->GetGroupPath().size() >= kMaxGroupDepth) {
            ORV_LOG(1, kModule) << "property groups nested deeper than " << kMaxGroupDepth << " levels";
            return false;
        }
    } else if (m_mode != kModeSettingsOnly && Is(name, "Key")) {
        if (!CheckKeyTimes(argc, argv))
            return false;
    }

    // The property manager a PropertyManager element opens: the child node's, else the
    // node's, else the resource importer's.
    PropertyManager* target = nullptr;
    if (m_childNode)
        target = static_cast<Node::ChildNode*>(m_childNode);
    else if (m_node)
        target = m_node;
    else
        target = m_components->GetImporterManager();
    m_properties->SetManagerTarget(target);
    m_properties->SetCreateMissing(IsPlaceholderOwner());

    m_elements.emplace_back(name);
    const PropertyStreamReader::Result result = m_properties->ElementStart(name, argc, argv);
    if (result == PropertyStreamReader::kAbort)
        return false;
    if (result == PropertyStreamReader::kHandled)
        return true;

    if (Is(name, "Orvane"))
        return StartRoot(argc, argv);

    if (m_mode == kModeSettingsOnly) {
        // Only the root, the settings and the export profile take effect.
        if (Is(name, "Settings")) {
            m_insideSettings = true;
            return true;
        }
        return m_components->Start(name, argc, argv, m_insideSettings, true);
    }

    if (Is(name, "InputLink") || Is(name, "IL")) {
        StartInputLink(argc, argv);
        return true;
    }
    if (Is(name, "ChildLink") || Is(name, "CL")) {
        StartChildLink(argc, argv);
        return true;
    }
    if (Is(name, "ChildNode") || Is(name, "CN"))
        return StartChildNode(argc, argv);
    if (Is(name, "Segment"))
        return StartSegment(argc, argv);
    if (Is(name, "DisplayGroup")) {
        StartDisplayGroup(argc, argv);
        return true;
    }
    if (Is(name, "Effect"))
        return StartEffect(argc, argv);
    if (Is(name, "Instance"))
        return StartInstance(argc, argv);
    if (Is(name, "ScratchRender")) {
        if (!m_layer) {
            ORV_LOG(1, kModule) << "No layer for scratch render";
            return false;
        }
        return true;
    }
    bool handled = false;
    if (!StartSelectionElement(name, argc, argv, handled))
        return false;
    if (handled)
        return true;
    if (!StartCueElement(name, argc, argv, handled))
        return false;
    if (handled)
        return true;
    if (Is(name, "Layer"))
        return StartLayer(argc, argv);
    if (Is(name, "RenderTargetCacheEntry") || Is(name, "DepthTextureCacheEntry") ||
        Is(name, "DepthStencilCacheEntry")) {
        StartRenderTargetEntry(argc, argv);
        return true;
    }
    if (Is(name, "Settings")) {
        m_insideSettings = true;
        return true;
    }
    if (Is(name, "XRefDocument")) {
        StartXRefDocument(argc, argv);
        return true;
    }
    if (Is(name, "Scene"))
        return StartScene(argc, argv);
    if (IsGroupConnectorElement(name) || IsGCLinkElement(name) || IsIntPLinkElement(name))
        return StartGroupLink(name, argc, argv);
    if (m_feeds->ElementStart(name, argc, argv))
        return true;

    // Settings children (read into the document's settings in the referenced-document
    // and fragment passes; a few in every pass), resources and the render queue.
    const bool readSettings = m_mode == kModeReferenced || m_mode == kModeFragment;
    return m_components->Start(name, argc, argv, m_insideSettings, readSettings);
}

bool DocXmlInterface::EndElement(const std::string& name)
{
    if (Is(name, "ChildNode") || Is(name, "CN")) {
        if (m_mode == kModeSettingsOnly)
            return true;
        if (!m_childNode) {
            ORV_LOG_AT(2, kModule, __LINE__, "m_childNode") << "No child node to exit from";
            return false;
        }
        m_childNode = nullptr;
        return true;
    }
    if (Is(name, "Settings")) {
        m_insideSettings = false;
        // The settings-only pass is over.
        return m_mode != kModeSettingsOnly;
    }
    if (Is(name, "AuthorData"))
        return m_mode != kModeSettingsOnly;
    if (m_mode == kModeSettingsOnly)
        return m_components->End(name);

    if (Is(name, "Effect"))
        return EndNode(false);
    if (Is(name, "Instance"))
        return EndNode(true);
    if (Is(name, "SelectionSet")) {
        if (!m_selectionSet) {
            ORV_LOG_AT(2, kModule, __LINE__, "m_selectionSet") << "No selection set to exit from";
            return false;
        }
        m_selectionSet = nullptr;
        return true;
    }
    if (Is(name, "SelectionSetProperties")) {
        if (!m_preset) {
            ORV_LOG_AT(2, kModule, __LINE__, "m_selectionSetProperties") << "No selection set properties to exit from";
            return false;
        }
        m_preset = nullptr;
        return true;
    }
    if (Is(name, "CuePointManager")) {
        if (!m_cuePoints) {
            ORV_LOG_AT(2, kModule, __LINE__, "m_cuePointManager") << "No cue point manager to exit from";
            return false;
        }
        m_cuePoints = nullptr;
        return true;
    }
    if (Is(name, "Layer"))
        return EndLayer();
    if (m_feeds->ElementEnd(name.c_str()))
        return true;
    return m_components->End(name);
}

// ---- root, scenes and layers -------------------------------------------------------------------------

bool DocXmlInterface::StartRoot(int argc, const char** argv)
{
    if (m_rootSeen) {
        ORV_LOG(1, kModule) << "Multiple doc root nodes";
        return false;
    }
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (Is(argv[i], "version")) {
            m_fileVersion = ParseIntAttribute(value);
        } else if (Is(argv[i], "isCompiledProject")) {
            if (m_context)
                m_context->SetCompiledProject(Flag(value));
        } else if (Is(argv[i], "build")) {
            m_build = value;
            if (m_context)
                m_context->SetBuild(value);
        } else if (Is(argv[i], "timeBase") && m_mode != kModeFragment) {
            const int64_t timeBase = ParseInt64Attribute(value);
            // A negative base would run every stored time backwards.
            if (timeBase < 0 || timeBase > std::numeric_limits<int32_t>::max()) {
                ORV_LOG(1, kModule) << "invalid timeBase " << value;
                return false;
            }
            m_fileTimeBase = timeBase == 0 ? Document::kDefaultTimeBase : static_cast<int32_t>(timeBase);
        }
    }
    m_properties->SetFileTimeBase(m_fileTimeBase);
    m_components->SetTimeBases(m_fileTimeBase, m_documentTimeBase);
    m_rootSeen = true;
    return true;
}

bool DocXmlInterface::StartScene(int argc, const char** argv)
{
    if (!m_document)
        return Skip();
    if (m_mode == kModeImport && m_document->GetNumScenes() > 0) {
        m_scene = m_document->GetScene(0);
        m_parentKind = kParentScene;
        m_parent = m_scene;
        return true;
    }
    auto* scene = new Scene();
    m_document->AddScene(scene);
    scene->Release(); // the document holds its own reference
    m_scene = scene;
    m_parentKind = kParentScene;
    m_parent = scene;
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (Is(argv[i], "name")) {
            scene->SetName(Text(value));
        } else if (Is(argv[i], "progress")) {
            scene->SetProgress(Flag(value));
        } else if (Is(argv[i], "id")) {
            const int32_t id = ParseIntAttribute(value);
            scene->SetId(id);
            Scene::ReserveId(id);
        }
    }
    return true;
}

bool DocXmlInterface::StartLayer(int argc, const char** argv)
{
    if (!m_scene) {
        ORV_LOG(1, kModule) << "No scene or bin for layer";
        return false;
    }
    auto* layer = new Layer();
    const char* storedGuid = nullptr;
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (Is(argv[i], "name"))
            layer->SetName(Text(value));
        else if (Is(argv[i], "expanded"))
            layer->SetExpanded(Flag(value));
        else if (Is(argv[i], "visible"))
            layer->SetVisible(Flag(value));
        else if (Is(argv[i], "solo"))
            layer->SetSolo(Flag(value));
        else if (Is(argv[i], "guid"))
            storedGuid = value;
        else if (Is(argv[i], "colour"))
            layer->SetColour(ParseIntAttribute(value));
    }
    const bool keepGuid = storedGuid && m_mode != kModeImport;
    if (keepGuid) {
        layer->SetGuid(Text(storedGuid));
        // Flag bit 0: the loaded layer replaces the scene's layers of the same GUID (the
        // layers still open in this load stay).
        if (m_context && (m_context->GetFlags() & LoadContext::kFlagReplaceLayers)) {
            for (uint32_t i = m_scene->GetNumLayers(); i-- > 0;) {
                Layer* old = m_scene->GetLayer(i);
                if (old && old != m_layer && (!m_node || m_node->GetLayer() != old) &&
                    old->GetGuid() == layer->GetGuid())
                    m_scene->RemoveAndReleaseLayer(old);
            }
        }
    }
    // The scene takes over the creator's reference.
    m_scene->AddLayer(layer);
    if (!keepGuid) {
        layer->GenerateGuid();
        if (storedGuid)
            m_layerGuids[Text(storedGuid)] = layer->GetGuid();
    }
    m_layer = layer;
    m_parentKind = kParentLayer;
    m_parent = layer;
    return true;
}

bool DocXmlInterface::EndLayer()
{
    if (!m_layer) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_layer") << "No layer to exit from";
        return false;
    }
    m_layer->RebuildNodeMaps();
    // The node-graph view opens with the root node near its top left.
    if (const Node* root = m_layer->GetRootNode()) {
        const GraphRect& rect = root->GetGraphRect();
        m_layer->SetViewOffset((rect.m_left + rect.m_right) * 0.5 - 1024.0, (rect.m_top + rect.m_bottom) * 0.5 - 150.0);
    }
    m_layer = nullptr;
    m_selectionSet = nullptr;
    m_preset = nullptr;
    m_cuePoints = nullptr;
    return true;
}

// ---- times -------------------------------------------------------------------------------------------

bool DocXmlInterface::ConvertTime(const char* text, int32_t& out) const
{
    // One absurd time must not cost the whole show: it is limited to the 32-bit range.
    bool clamped = false;
    out = ConvertTimeBase(ParseInt64Attribute(text), m_fileTimeBase, m_documentTimeBase, clamped);
    if (clamped)
        ORV_LOG(1, kModule) << "time " << (text ? text : "") << " does not fit 32 bits in the document's time base: "
                            << out << " used";
    return true;
}

bool DocXmlInterface::CheckKeyTimes(int argc, const char** argv) const
{
    int32_t converted = 0;
    const char* time = Find(argc, argv, "time");
    return !time || ConvertTime(time, converted);
}

bool DocXmlInterface::StartSegment(int argc, const char** argv)
{
    if (argc < 4 || m_parentKind == kParentNone) {
        ORV_LOG(1, kModule) << "No node for timesegment";
        return false;
    }
    Time* time = nullptr;
    if (m_parentKind == kParentLayer && m_parent == m_layer && m_layer)
        time = &m_layer->GetTime();
    else if (m_parentKind == kParentNode && m_parent == m_node && m_node)
        time = &m_node->GetTime();
    if (!time) {
        ORV_LOG(1, kModule) << "No node for timesegment";
        return Skip();
    }

    int32_t start = 0;
    int32_t end = 0;
    const char* startText = Find(argc, argv, "start");
    const char* endText = Find(argc, argv, "end");
    if (!ConvertTime(startText ? startText : "0", start) || !ConvertTime(endText ? endText : "10000", end))
        return false;
    const char* nameText = Find(argc, argv, "name");
    const std::string name = nameText ? Text(nameText) : std::string();
    const int32_t uid = ParseIntAttribute(Find(argc, argv, "uid"));

    auto* segment = new TimeSegment();
    // End first: a start beyond the default end would otherwise be refused.
    segment->SetEnd(end);
    segment->SetStart(start);
    if (m_parentKind == kParentNode)
        segment->SetAnchors(ParseIntAttribute(Find(argc, argv, "anchors")) & 3);
    segment->SetUid(uid);
    segment->SetName(name);
    time->AddSegment(segment);
    time->RemoveDuplicateSegments();
    // Adding may have renumbered or named the segment; the stored uid and name hold. The
    // duplicate removal may have deleted it, so it is looked up among the survivors.
    for (uint32_t i = 0; i < time->GetNumSegments(); ++i) {
        if (time->GetSegment(i) == segment) {
            segment->SetUid(uid);
            segment->SetName(name);
            break;
        }
    }
    return true;
}

// ---- nodes ------------------------------------------------------------------------------------------------

bool DocXmlInterface::IsPlaceholderOwner() const
{
    if (m_node) {
        const auto* effect = dynamic_cast<const Effect*>(m_node);
        return effect && effect->KeepsUnknownProperties();
    }
    return m_components->IsPlaceholderImporter();
}

bool DocXmlInterface::AttachNode(Node* node, bool fragment)
{
    if (m_nodeStack.size() >= kMaxNodeDepth) {
        ORV_LOG(1, kModule) << "nodes nested deeper than " << kMaxNodeDepth << " levels";
        node->Release();
        return false;
    }
    bool added = false;
    if (m_node) {
        added = m_node->AddSubNode(node);
    } else if (fragment) {
        m_fragmentNodes.push_back(node);
        node->AddRef();
        added = true;
    } else {
        added = m_layer->AddNode(node);
    }
    node->Release(); // the owner holds its own reference
    if (!added)
        return Skip();
    m_node = node;
    m_childNode = nullptr;
    m_parentKind = kParentNode;
    m_parent = node;
    m_nodeStack.push_back(node);
    return true;
}

bool DocXmlInterface::StartEffect(int argc, const char** argv)
{
    if (m_parentKind == kParentNone || !m_layer) {
        ORV_LOG(1, kModule) << "No layer for effect";
        return false;
    }
    const char* classId = Find(argc, argv, "classId");
    // Made bare by the factories: the stored segments and the end tag complete it.
    FactoryManager* factories = m_document ? m_document->GetFactoryManager() : nullptr;
    Effect* effect = argc > 0 && classId && factories ? factories->CreateEffect(Text(classId)) : nullptr;
    if (!effect) {
        ORV_LOG(1, kModule) << "unable to create effect";
        return Skip();
    }
    effect->UpgradeFromVersion(m_fileVersion);
    bool hasGuid = false;
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* attribute = argv[i];
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (Is(attribute, "expanded")) {
            effect->SetExpanded(Flag(value));
        } else if (Is(attribute, "thumbExpanded")) {
            effect->SetThumbExpanded(Flag(value));
        } else if (Is(attribute, "visible")) {
            effect->SetActive(Flag(value));
        } else if (Is(attribute, "exdesc")) {
            effect->SetExdesc(Text(value));
        } else if (Is(attribute, "name")) {
            effect->SetName(Text(value));
        } else if (Is(attribute, "guid")) {
            effect->SetGuid(Text(value));
            hasGuid = true;
        } else if (Is(attribute, "displayGroupKey")) {
            const int32_t key = ParseIntAttribute(value);
            // A key that names no group of the layer leaves the node without a group.
            effect->SetDisplayGroupKey(key != 0 && m_layer->FindDisplayGroup(key) ? key : 0);
        } else if (Is(attribute, "rect")) {
            effect->SetGraphRect(ReadRect(value, effect->GetGraphRect()));
        } else if (Is(attribute, "colour")) {
            if (auto* placeholder = dynamic_cast<DummyEffect*>(effect))
                placeholder->SetColour(static_cast<uint32_t>(ParseInt64Attribute(value)));
        } else if (Is(attribute, "keyframeColour")) {
            effect->SetKeyframeColour(static_cast<uint32_t>(ParseInt64Attribute(value)));
        } else if (Is(attribute, "barMinimised")) {
            effect->SetBarMinimised(Flag(value));
        }
    }
    if (!hasGuid)
        effect->GenerateGuid();
    if (!AttachNode(effect, m_mode == kModeFragment && !m_node))
        return false;
    if (m_document && m_document->GetHost() && m_node == effect)
        m_document->GetHost()->OnLoadProgress(nullptr, 1.0f);
    return true;
}

bool DocXmlInterface::StartInstance(int argc, const char** argv)
{
    if (m_parentKind == kParentNone || !m_layer) {
        ORV_LOG(1, kModule) << "No layer for instance node";
        return false;
    }
    const char* origClassId = Find(argc, argv, "origClassId");
    Instance* instance = nullptr;
    if (origClassId && Text(origClassId) == GroupNode::kClassId)
        instance = new GroupNodeInstance();
    else
        instance = new Instance();
    bool hasGuid = false;
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* attribute = argv[i];
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (Is(attribute, "expanded")) {
            instance->SetExpanded(Flag(value));
        } else if (Is(attribute, "visible")) {
            instance->SetActive(Flag(value));
        } else if (Is(attribute, "name")) {
            instance->SetName(Text(value));
        } else if (Is(attribute, "guid")) {
            instance->SetGuid(Text(value));
            hasGuid = true;
        } else if (Is(attribute, "origGuid")) {
            instance->SetSourceGuid(Text(value));
        } else if (Is(attribute, "displayGroupKey")) {
            const int32_t key = ParseIntAttribute(value);
            instance->SetDisplayGroupKey(key != 0 && m_layer->FindDisplayGroup(key) ? key : 0);
        } else if (Is(attribute, "rect")) {
            instance->SetGraphRect(ReadRect(value, instance->GetGraphRect()));
        } else if (Is(attribute, "exdesc")) {
            instance->SetExdesc(Text(value));
        }
    }
    if (!hasGuid)
        instance->GenerateGuid();
    return AttachNode(instance, false);
}

bool DocXmlInterface::EndNode(bool instance)
{
    if (m_nodeStack.empty()) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_nodeStackPosition >= 0") << "No node to exit from";
        return false;
    }
    Node* node = m_nodeStack.back();
    node->EvaluateProperties(0.0f);
    if (!instance)
        node->ApplyLegacyDefaults(m_build);
    if (instance || m_mode != kModeFragment) {
        if (!node->Initialise())
            ORV_LOG(1, kModule) << (instance ? "unable to create/initialise instance node"
                                             : "unable to create/initialise effect");
    }
    m_nodeStack.pop_back();
    m_node = m_nodeStack.empty() ? nullptr : m_nodeStack.back();
    m_childNode = nullptr;
    return true;
}

bool DocXmlInterface::StartChildNode(int argc, const char** argv)
{
    if (!m_node) {
        ORV_LOG(1, kModule) << "No effect for childnode";
        return false;
    }
    const char* uidText = Find(argc, argv, "uid", "nodeUniqueId");
    const std::string uid = Text(uidText);
    Node::ChildNode* childNode = uidText ? m_node->FindChildNode(uid) : nullptr;
    if (!childNode) {
        childNode = new Node::ChildNode(m_node);
        childNode->m_rect = GraphRect{0, 30, 130, 60};
        childNode->m_uid = uid;
        m_node->AddChildNode(childNode);
    }
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* attribute = argv[i];
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (Is(attribute, "name") || Is(attribute, "nodeName"))
            childNode->m_name = Text(value);
        else if (Is(attribute, "uid") || Is(attribute, "nodeUniqueId"))
            childNode->m_uid = Text(value);
        else if (Is(attribute, "visible"))
            childNode->m_visible = Flag(value);
        else if (Is(attribute, "rl") || Is(attribute, "rectLeft"))
            childNode->m_rect.m_left = ParseIntAttribute(value);
        else if (Is(attribute, "rt") || Is(attribute, "rectTop"))
            childNode->m_rect.m_top = ParseIntAttribute(value);
        else if (Is(attribute, "rr") || Is(attribute, "rectRight"))
            childNode->m_rect.m_right = ParseIntAttribute(value);
        else if (Is(attribute, "rb") || Is(attribute, "rectBottom"))
            childNode->m_rect.m_bottom = ParseIntAttribute(value);
    }
    m_node->RebuildChildNodeIndex();
    m_childNode = childNode;
    return true;
}

void DocXmlInterface::StartInputLink(int argc, const char** argv)
{
    const std::string guid = Text(Find(argc, argv, "guid"));
    const std::string inputName = Text(Find(argc, argv, "inputName"));
    const std::string childId = Text(Find(argc, argv, "childId"));
    if (guid.empty() || inputName.empty())
        return;
    InputLink link{guid, childId, std::string(), inputName};
    if (m_childNode)
        static_cast<Node::ChildNode*>(m_childNode)->m_inputLinks.push_back(std::move(link));
    else if (m_node)
        m_node->AddInputLink(link);
}

void DocXmlInterface::StartChildLink(int argc, const char** argv)
{
    const std::string guid = Text(Find(argc, argv, "guid"));
    const std::string subNodeId = Text(Find(argc, argv, "subNodeId", "nid"));
    if (guid.empty())
        return;
    ChildLink link{guid, subNodeId};
    if (m_childNode)
        static_cast<Node::ChildNode*>(m_childNode)->m_childLinks.push_back(std::move(link));
    else if (m_node)
        m_node->AppendChildLink(link);
}

bool DocXmlInterface::StartGroupLink(const char* name, int argc, const char** argv)
{
    if (!m_node)
        return true;
    if (IsGCLinkElement(name)) {
        if (const char* mode = Find(argc, argv, "mode")) {
            const int32_t value = ParseIntAttribute(mode);
            if (value < 0 || value > 5) {
                ORV_LOG(1, kModule) << "GCLink of unknown mode " << value << " ignored";
                return true;
            }
        }
    }
    ReadGroupLinkElement(m_node, name, argc, argv);
    return true;
}

// ---- layer parts --------------------------------------------------------------------------------------------

void DocXmlInterface::StartDisplayGroup(int argc, const char** argv)
{
    if (m_parentKind == kParentNone || !m_layer)
        return;
    auto* group = new DisplayGroup();
    for (int i = 0; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        if (Is(argv[i], "name"))
            group->SetName(Text(value));
        else if (Is(argv[i], "visible"))
            group->SetVisible(Flag(value));
        else if (Is(argv[i], "key"))
            group->SetKey(ParseIntAttribute(value));
    }
    m_layer->AddDisplayGroup(group);
}

bool DocXmlInterface::StartSelectionElement(const char* name, int argc, const char** argv, bool& handled)
{
    handled = true;
    if (Is(name, "SelectionSet")) {
        if (!m_layer) {
            ORV_LOG(1, kModule) << "No layer for selection set";
            return false;
        }
        auto* set = new SelectionSet();
        if (const char* setName = Find(argc, argv, "name"))
            set->SetName(Text(setName));
        m_layer->AddSelectionSet(set);
        m_selectionSet = set;
        return true;
    }
    if (Is(name, "SelectionSetProperties")) {
        if (!m_layer) {
            ORV_LOG(1, kModule) << "No layer for selection set";
            return false;
        }
        auto* preset = new SelectionSetProperties();
        m_layer->AddPreset(preset);
        if (const char* presetName = Find(argc, argv, "name"))
            preset->SetName(Text(presetName));
        m_preset = preset;
        return true;
    }
    if (Is(name, "SelectedNode")) {
        if (m_selectionSet && m_layer) {
            for (int i = 0; i + 1 < argc; i += 2) {
                if (Is(argv[i], "name"))
                    m_selectionSet->AddNodeId(Text(argv[i + 1]));
            }
        }
        return true;
    }
    if (Is(name, "SelectedProperty")) {
        if (m_selectionSet && m_layer) {
            const std::string nodeId = Text(Find(argc, argv, "nodeId"));
            const std::string groupName = Text(Find(argc, argv, "groupName"));
            const std::string propertyName = Text(Find(argc, argv, "propertyName"));
            if (!nodeId.empty() && !groupName.empty() && !propertyName.empty())
                m_selectionSet->AddPropertyIds(nodeId, groupName, propertyName);
        }
        return true;
    }
    if (Is(name, "SelectionSetProperty")) {
        if (m_preset && m_layer) {
            const std::string nodeId = Text(Find(argc, argv, "nodeId"));
            const std::string groupName = Text(Find(argc, argv, "groupName"));
            const std::string propertyName = Text(Find(argc, argv, "propertyName"));
            const std::string value = Text(Find(argc, argv, "value"));
            if (!nodeId.empty() && !groupName.empty() && !propertyName.empty())
                m_preset->AddValue(nodeId, groupName, propertyName, value);
        }
        return true;
    }
    handled = false;
    return true;
}

bool DocXmlInterface::StartCueElement(const char* name, int argc, const char** argv, bool& handled)
{
    handled = true;
    if (Is(name, "CuePointManager")) {
        if (!m_layer || !m_layer->GetCuePointManager()) {
            ORV_LOG(1, kModule) << "No layer for cue point manager";
            return false;
        }
        m_cuePoints = m_layer->GetCuePointManager();
        return true;
    }
    if (Is(name, "CuePoint")) {
        if (!m_cuePoints) {
            ORV_LOG(1, kModule) << "No cue point manager for cue point";
            return false;
        }
        int32_t time = 0;
        const char* timeText = Find(argc, argv, "time");
        if (timeText && !ConvertTime(timeText, time))
            return false;
        CuePoint* point = m_cuePoints->AddNew();
        for (int i = 0; i + 1 < argc; i += 2) {
            const char* value = argv[i + 1] ? argv[i + 1] : "";
            if (Is(argv[i], "name"))
                point->SetName(Text(value));
            else if (Is(argv[i], "time"))
                point->SetTime(time);
            else if (Is(argv[i], "colour"))
                point->SetColour(ParseIntAttribute(value));
        }
        return true;
    }
    handled = false;
    return true;
}

// ---- other elements -----------------------------------------------------------------------------------------

void DocXmlInterface::StartRenderTargetEntry(int argc, const char** argv)
{
    const int32_t width = ParseIntAttribute(Find(argc, argv, "width"));
    const int32_t height = ParseIntAttribute(Find(argc, argv, "height"));
    const int32_t format = ParseIntAttribute(Find(argc, argv, "format"));
    if (width != 0 && height != 0 && format != 0)
        ORV_LOG(1, kModule) << "No render target cache support in this build.";
}

void DocXmlInterface::StartXRefDocument(int argc, const char** argv)
{
    const std::string fileName = Text(Find(argc, argv, "filename"));
    if (fileName.empty() || !m_document)
        return;
    if (!m_document->LoadReferencedDocument(fileName))
        ORV_LOG(1, kModule) << "Loading XRef document " << fileName << " failed";
}

// ---- entry ---------------------------------------------------------------------------------------------------

bool LoadDocumentXml(LoadContext* context, Document* document, const char* text, size_t length, int32_t mode)
{
    if (!text || length > static_cast<size_t>(std::numeric_limits<int>::max())) {
        ORV_LOG(1, kModule) << "invalid project text";
        if (document)
            document->UpdateExposedProperties();
        return false;
    }
    // The parser works in place on a private, terminated copy.
    std::vector<char> buffer(text, text + length);
    buffer.push_back('\0');

    LoadContext ownContext;
    if (!context)
        context = &ownContext;
    bool result = false;
    {
        DocXmlInterface reader(context, document, mode);
        Core::FastXml* parser = Core::CreateFastXml();
        result = parser->Parse(buffer.data(), static_cast<int>(length), &reader);
        int line = 0;
        if (const char* error = parser->GetError(line)) {
            if (!result)
                ORV_LOG(1, kModule) << "project text: " << error << " (line " << line << ")";
        }
        Core::ReleaseFastXml(parser);
        reader.FinishPending();
        if (result && !reader.IsComplete()) {
            // The text ended before the root element closed: it was cut off.
            if (!reader.IsRootSeen())
                ORV_LOG(1, kModule) << "project text holds no root element";
            else
                ORV_LOG(1, kModule) << "project text ends with " << reader.GetOpenElementCount()
                                    << " elements still open";
            result = false;
        }
        // Top-level effects of a fragment nobody asked for are dropped.
        for (Node* node : reader.GetFragmentNodes())
            node->Release();
        reader.GetFragmentNodes().clear();
    }
    // The settings' resource ids follow the renumbering of the resources this load made.
    if (document && (mode == DocXmlInterface::kModeReferenced || mode == DocXmlInterface::kModeFull))
        document->GetSettings().TranslateResourceIds(*context);
    if (document)
        document->UpdateExposedProperties();
    return result;
}

} // namespace Orvane::FXBase

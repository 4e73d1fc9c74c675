#include "FXBase/Application/Instance.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Effect/EffectElement.h"
#include "scenegraph/BaseNode.h"

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\Instance";

// Points the source's transform engine node at the instance's clone for the length of one
// forwarded call.
class ForwardScope {
public:
    ForwardScope(Node* source, Scenegraph::BaseNode* engineNode) : m_source(source)
    {
        m_source->SetTransformEngineNode(engineNode);
    }
    ~ForwardScope() { m_source->SetTransformEngineNode(nullptr); }
    ForwardScope(const ForwardScope&) = delete;
    ForwardScope& operator=(const ForwardScope&) = delete;

private:
    Node* m_source;
};

// An engine node's clone as the scene-graph node it is; null when the node cannot be
// cloned (the clone, if any, is not kept).
Scenegraph::BaseNode* CloneEngineNode(Scenegraph::BaseNode* node)
{
    if (!node)
        return nullptr;
    Core::BaseNode* clone = node->CreateClone();
    auto* engineNode = dynamic_cast<Scenegraph::BaseNode*>(clone);
    if (!engineNode)
        delete clone;
    return engineNode;
}

const ChildLink kEmptyChildLink;
const InputLink kEmptyInputLink;

} // namespace

Instance::Instance() = default;

Instance::~Instance()
{
    for (uint32_t i = 0; i < GetNumChildNodes(); ++i)
        GetChildNode(i)->SetEngineNode(nullptr);
    delete m_engineNode;
    m_engineNode = nullptr;
    if (m_source)
        m_source->Release();
    m_source = nullptr;
}

// ---- binding ------------------------------------------------------------------------------

bool Instance::WouldFormCycle(Node* source) const
{
    // Each instance of the chain is visited once; a chain that loops without passing
    // through this instance was refused when it was bound, so the walk ends.
    for (Node* node = source; node; ) {
        if (node == this)
            return true;
        // A source that holds this instance among its sub-nodes would update it, and so
        // itself again, without end.
        for (const Node* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent()) {
            if (ancestor == node)
                return true;
        }
        if (node->GetNodeKind() != kNodeKindInstance)
            return false;
        auto* instance = dynamic_cast<Instance*>(node);
        node = instance ? instance->m_source : nullptr;
    }
    return false;
}

bool Instance::SetSource(Node* source)
{
    // An instance shown by itself (directly, through other instances or through a source
    // that contains it) would make every update, event and link count run forever.
    if (WouldFormCycle(source)) {
        ORV_FAIL(kModule) << "invalid source: the instance chain leads back to this instance";
        return false;
    }
    // The new reference first, so binding the current source again cannot drop its last.
    if (source)
        source->AddRef();

    delete m_engineNode;
    m_engineNode = nullptr;
    if (m_source)
        m_source->Release();
    m_source = nullptr;
    DeleteChildNodes();

    m_source = source;
    if (!m_source) {
        m_sourceGuid.clear();
        RebuildChildNodeIndex();
        SyncEngineNode(nullptr);
        return true;
    }

    if (Scenegraph::BaseNode* sourceEngineNode = m_source->GetEngineNode()) {
        m_engineNode = CloneEngineNode(sourceEngineNode);
        if (m_engineNode)
            SyncEngineNode(m_engineNode);
    }
    m_sourceGuid = m_source->GetGuid();

    for (uint32_t i = 0; i < m_source->GetNumChildNodes(); ++i) {
        const ChildNode* original = m_source->GetChildNode(i);
        auto* copy = new ChildNode(this);
        copy->m_name = original->m_name;
        copy->m_uid = original->m_uid;
        copy->m_rect = original->m_rect;
        copy->m_colour = original->m_colour;
        copy->SetEngineNode(CloneEngineNode(original->GetEngineNode()));
        copy->m_childLinks = original->m_childLinks;
        copy->m_inputLinks = original->m_inputLinks;
        copy->m_impliedChildLinks = original->m_impliedChildLinks;
        AddChildNode(copy);
    }
    RebuildChildNodeIndex();

    SyncEngineNode(m_engineNode);
    return true;
}

// ---- forwarded operations -------------------------------------------------------------------

void Instance::Update(const UpdateContext& context)
{
    Node::Update(context);
    if (!m_source)
        return;
    ForwardScope scope(m_source, m_engineNode);
    m_source->Update(context);
}

void Instance::OnEvent(Event* event)
{
    if (!m_source)
        return;
    ForwardScope scope(m_source, m_engineNode);
    m_source->OnEvent(event);
}

uint32_t Instance::GetColour() const
{
    return m_source ? m_source->GetColour() : kUnboundColour;
}

void Instance::SyncEngineNode(Scenegraph::BaseNode* target)
{
    if (!m_source || !m_engineNode)
        return;
    // The source brings its own engine node up to date, then writes into the clone (and
    // into any other target) through the override.
    m_source->SyncEngineNode(m_source->GetEngineNode());
    {
        ForwardScope scope(m_source, m_engineNode);
        m_source->SyncEngineNode(m_engineNode);
        if (target && target != m_source->GetEngineNode() && target != m_engineNode)
            m_source->SyncEngineNode(target);
    }

    Scenegraph::BaseNode* stamped = target ? target : m_engineNode;
    const double timeBase = static_cast<double>(Document::GetCurrentTimeBase());
    const Time& range = m_source->GetTime();
    stamped->SetStartTime(range.GetStartTime() / timeBase);
    stamped->SetEndTime(range.GetEndTime() / timeBase);
    if (m_source->IsActive())
        stamped->m_flags |= Core::BaseNode::kFlagActive;
    else
        stamped->m_flags &= ~Core::BaseNode::kFlagActive;

    m_source->SyncChildNodes(this);
}

std::string Instance::GetInfoText()
{
    return m_source ? m_source->GetInfoText() : std::string();
}

std::string Instance::GetName() const
{
    return m_source ? m_source->GetName() : Node::GetName();
}

Property* Instance::FindNodeProperty(const std::string& groupName, const std::string& propertyName)
{
    if (Property* property = FindPropertyStr(groupName, propertyName))
        return property;
    return m_source ? m_source->FindPropertyStr(groupName, propertyName) : nullptr;
}

void Instance::GetLinkableNamesOf(std::vector<std::string>& list, ChildNode* childNode, bool onlyUnconnected)
{
    if (m_source)
        m_source->GetLinkableNamesOf(list, childNode, onlyUnconnected);
}

void Instance::GetLinkableNames(std::vector<std::string>& list, bool onlyUnconnected)
{
    if (m_source)
        m_source->GetLinkableNames(list, onlyUnconnected);
}

bool Instance::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (!m_source)
        return false;
    ForwardScope scope(m_source, m_engineNode);
    return m_source->GetPropertyInfo(request);
}

void Instance::OnPropertyChanged(Property* property)
{
    if (m_source) {
        ForwardScope scope(m_source, m_engineNode);
        m_source->OnPropertyChanged(property);
    }
    SyncEngineNode(m_engineNode);
}

// ---- links over the chain ----------------------------------------------------------------------

uint32_t Instance::GetNumChildLinks() const
{
    const uint32_t own = static_cast<uint32_t>(GetChildLinks().size());
    return m_source ? own + m_source->GetNumChildLinks() : own;
}

ChildLink* Instance::GetChildLink(uint32_t index)
{
    const uint32_t own = static_cast<uint32_t>(GetChildLinks().size());
    if (index < own)
        return Node::GetChildLink(index);
    if (m_source && index - own < m_source->GetNumChildLinks())
        return m_source->GetChildLink(index - own);
    ORV_ASSERT(kModule, 0) << "index out of bounds";
    // Whatever a caller writes here is thrown away on the next miss.
    m_scratchChildLink = ChildLink();
    return &m_scratchChildLink;
}

const ChildLink* Instance::GetChildLink(uint32_t index) const
{
    const uint32_t own = static_cast<uint32_t>(GetChildLinks().size());
    if (index < own)
        return Node::GetChildLink(index);
    if (m_source && index - own < m_source->GetNumChildLinks())
        return static_cast<const Node*>(m_source)->GetChildLink(index - own);
    ORV_ASSERT(kModule, 0) << "index out of bounds";
    return &kEmptyChildLink;
}

uint32_t Instance::GetNumInputLinks() const
{
    const uint32_t own = static_cast<uint32_t>(GetInputLinks().size());
    return m_source ? own + m_source->GetNumInputLinks() : own;
}

const InputLink* Instance::GetInputLink(uint32_t index) const
{
    const uint32_t own = static_cast<uint32_t>(GetInputLinks().size());
    if (index < own)
        return Node::GetInputLink(index);
    if (m_source && index - own < m_source->GetNumInputLinks())
        return m_source->GetInputLink(index - own);
    ORV_ASSERT(kModule, 0) << "index out of bounds";
    return &kEmptyInputLink;
}

// ---- project file ------------------------------------------------------------------------------

bool Instance::Save(SaveContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }

    std::string origClassId = "invalidClassDesc";
    if (m_source && m_source->GetNodeKind() == kNodeKindEffect) {
        if (const auto* effect = dynamic_cast<const Effect*>(m_source))
            origClassId = effect->GetClassId();
    }
    const GraphRect& rect = GetGraphRect();
    stream->Printf("\t\t<Instance origClassId=\"");
    WriteAttributeText(*stream, origClassId);
    stream->Printf("\" expanded=\"%d\" visible=\"%d\" name=\"", IsExpanded() ? 1 : 0, IsActive() ? 1 : 0);
    WriteAttributeText(*stream, Node::GetName());
    stream->Printf("\" guid=\"");
    WriteAttributeText(*stream, GetGuid());
    stream->Printf("\" origGuid=\"");
    WriteAttributeText(*stream, m_source ? m_source->GetGuid() : std::string("invalidGuid"));
    stream->Printf("\" displayGroupKey=\"%d\" rect=\"%d %d %d %d\">\n", GetDisplayGroupKey(), rect.m_left, rect.m_top,
                   rect.m_right, rect.m_bottom);

    if (!GetTime().Save(context)) {
        ORV_FAIL(kModule) << "unable to save time";
        return false;
    }
    if (!GetChildLinks().empty()) {
        stream->Printf("\t<ChildLinks>\n");
        for (const ChildLink& link : GetChildLinks()) {
            if (!link.m_guid.empty())
                WriteChildLinkLine(*stream, link);
        }
        stream->Printf("\t</ChildLinks>\n");
    }
    if (!GetInputLinks().empty()) {
        stream->Printf("\t<InputLinks>\n");
        for (const InputLink& link : GetInputLinks())
            WriteInputLinkLine(*stream, link);
        stream->Printf("\t</InputLinks>\n");
    }
    PropertyManager::Save(context);
    for (uint32_t i = 0; i < GetNumSubNodes(); ++i) {
        if (!GetSubNode(i)->Save(context)) {
            ORV_FAIL(kModule) << "unable to save node";
            return false;
        }
    }
    if (!SaveLinks(context)) {
        ORV_FAIL(kModule) << "unable to save node content";
        return false;
    }
    stream->Printf("\t\t</Instance>\n");
    return true;
}

} // namespace Orvane::FXBase

#include "scenegraph/Envelope.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/Log.h"
#include "scenegraph/BaseColourModifierNode.h"
#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SelectInputNode.h"

namespace Orvane::Scenegraph {

namespace {

constexpr const char* kModule = "Scenegraph\\Envelope";

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kEnvelopeDegreesToRadians = 0.017453292519943295;

bool IsActiveAtGlobalTime(const Core::BaseNode& node, const RenderContext& context)
{
    return node.IsActiveAt(context.m_globalTime - node.GetStartTime());
}

// The render size the pixel conversions use; false without a render device.
bool GetRenderSize(uint32_t flags, float& size)
{
    const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!device)
        return false;
    const Core::RenderDeviceSettings& settings = device->GetSettings();
    size = static_cast<float>((flags & Core::Envelope::kFlagUseHeight) ? settings.height : settings.width);
    return true;
}

// Follows select-input nodes to the node they select. Null when an index is out of range,
// a selected connection has no node, or the selection runs in a circle.
Core::BaseNode* ResolveSelectInputs(Core::BaseNode* node)
{
    // Select-input nodes met so far; a longer chain than fits here is a circle in practice,
    // but the list grows on the heap rather than guess.
    Core::InlineList<const Core::BaseNode*, 16> met;
    while (node && node->IsKindOf(SelectInputNode::kTypeId)) {
        for (uint32_t i = 0; i < met.GetCount(); ++i)
            if (met.At(i) == node)
                return nullptr;
        met.PushBack(node);
        SelectInputNode* select = static_cast<SelectInputNode*>(node);
        const double index = static_cast<double>(select->GetIndexEnvelope().GetValue()) + 0.001;
        const NodeInput& inputs = select->GetInputsInput();
        if (!(index > -1.0) || index >= static_cast<double>(inputs.GetConnectionCount()))
            return nullptr;
        node = inputs.GetNode(static_cast<uint32_t>(static_cast<int64_t>(index)));
    }
    return node;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Envelope
// ---------------------------------------------------------------------------------------

Envelope::~Envelope() = default;

void Envelope::Connect(Core::BaseNode* node)
{
    if (node && node->IsKindOf(BaseModifierNode::kTypeId))
        m_input.Connect(node);
}

void Envelope::ApplyInputs(RenderContext& context, BaseNode* owner, float time, float, int32_t extra)
{
    // Inputs see the value in user units: degrees, or pixels of the render size.
    double v = m_value;
    float size = 0.0f;
    const bool angle = (m_flags & kFlagAngle) != 0;
    const bool pixels = !angle && (m_flags & (kFlagPixelPosition | kFlagPixelSize)) && GetRenderSize(m_flags, size);
    if (angle)
        v = v * kRadiansToDegrees;
    else if (pixels)
        v = (m_flags & kFlagPixelPosition) ? (static_cast<float>(v) * 0.5f + 0.5f) * size : static_cast<float>(v) * 0.5f * size;
    m_value = static_cast<float>(v);

    for (uint32_t i = 0; i < m_input.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_input.GetNode(i);
        ORV_ASSERT(kModule, m_input.GetNode(i)) << "invalid input node";
        if (!node || !IsActiveAtGlobalTime(*node, context))
            continue;
        if (const Core::Envelope* source = static_cast<const Core::Envelope*>(m_input.GetData(i))) {
            double value = source->GetValue();
            if (source->m_flags & kFlagAngle)
                value *= kRadiansToDegrees;
            m_value = static_cast<float>(value);
        } else if (node->IsKindOf(BaseModifierNode::kTypeId)) {
            static_cast<BaseModifierNode*>(node)->ApplyModifier(context, owner, this, time, extra);
        }
        // A transform node without a source envelope supplies no value: v stays.
    }

    if (angle)
        m_value = static_cast<float>(m_value * kEnvelopeDegreesToRadians);
    else if (pixels)
        m_value = (m_flags & kFlagPixelPosition) ? m_value / size * 2.0f - 1.0f : m_value / size * 2.0f;
}

// ---------------------------------------------------------------------------------------
// ColourEnvelope
// ---------------------------------------------------------------------------------------

ColourEnvelope::~ColourEnvelope() = default;

bool ColourEnvelope::IsColour() const { return true; }

void ColourEnvelope::ApplyInputs(RenderContext& context, BaseNode*, float, float, int32_t)
{
    float colour[4] = {m_defaultColour.r, m_defaultColour.g, m_defaultColour.b, m_defaultColour.a};
    for (int k = 0; k < 4; ++k)
        if (m_channels[k])
            colour[k] = m_channels[k]->GetValue();

    for (uint32_t i = 0; i < m_input.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_input.GetNode(i);
        ORV_ASSERT(kModule, m_input.GetNode(i)) << "invalid input node";
        if (!node || !(node->m_flags & Core::BaseNode::kFlagActive) || !IsActiveAtGlobalTime(*node, context))
            continue;
        Core::BaseNode* resolved = ResolveSelectInputs(node);
        if (!resolved || !(resolved->m_flags & Core::BaseNode::kFlagActive) || !IsActiveAtGlobalTime(*resolved, context))
            continue;
        if (resolved->IsKindOf(BaseColourModifierNode::kTypeId)) {
            Core::Colour c;
            static_cast<BaseColourModifierNode*>(resolved)->GetColour(c);
            colour[0] = c.r;
            colour[1] = c.g;
            colour[2] = c.b;
            colour[3] = c.a;
        } else if (const Core::Envelope* source = static_cast<const Core::Envelope*>(m_input.GetData(i));
                   source && source->IsColour()) {
            const Core::Colour& c = static_cast<const ColourEnvelope*>(source)->GetColour();
            colour[0] = c.r;
            colour[1] = c.g;
            colour[2] = c.b;
            colour[3] = c.a;
        }
    }

    m_colour = Core::Colour(colour[0], colour[1], colour[2], colour[3]);
    for (int k = 0; k < 4; ++k)
        if (m_channels[k])
            m_channels[k]->m_value = colour[k];
}

} // namespace Orvane::Scenegraph

#include "fwd/GraphGeometryNode.h"

#include <cmath>

namespace Orvane::Fwd {

void GraphGeometryNode::BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                   Scenegraph::BaseRenderManager* renderManager)
{
    Scenegraph::Node::BeginFrame(parent, context, renderManager);
    m_updatedThisFrame = false;
}

bool GraphGeometryNode::OnInactive()
{
    const bool result = Scenegraph::Node::OnInactive();
    ResetLabelsAndClock();
    return result;
}

uint32_t GraphGeometryNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_sourceInput);
    out.Add(&m_materialInput);
    out.Add(&m_colourRampInput);
    out.Add(&m_textNodeInput);
    return Scenegraph::Node::GetInputs(out);
}

uint32_t GraphGeometryNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope :
         {&m_visible, &m_visibleDuration, &m_amplitudeScale, &m_graphInputValue, &m_minValue, &m_maxValue})
        out.Add(envelope);
    return out.GetCount();
}

float GraphGeometryNode::ClampSample(float value, float minimum, float maximum)
{
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

float GraphGeometryNode::LabelAlpha(double labelTime, double clock, double duration)
{
    if (!(duration > 0.0) || labelTime < clock - duration || labelTime > clock)
        return -1.0f;
    const double f = (labelTime - (clock - duration)) / duration;
    const double e = 0.5 / duration;
    const double alpha = f > 1.0 - e ? 1.0 - (f - (1.0 - e)) / e : f / (1.0 - e);
    return static_cast<float>(alpha * alpha);
}

bool GraphGeometryNode::AddLabel(const char* text, float value)
{
    if (!text)
        return false;
    const double duration = m_visibleDuration.GetValue();
    if (m_labelCount > 0) {
        const GraphLabel& newest = m_labels[(m_labelCount - 1) & (kLabelSlots - 1)];
        if (newest.m_time > m_clock - duration * 0.1)
            return false;
    }
    GraphLabel& label = m_labels[m_labelCount & (kLabelSlots - 1)];
    const double amplitude = m_amplitudeScale.GetValue();
    if (m_displayMode == 1) {
        const double angle = m_clock / duration * 2.0 * 3.14159265358979323846;
        const double r = (value * 0.25 + 0.75) * amplitude * 1.1 + 1.1;
        label.m_position[0] = static_cast<float>(std::sin(angle) * r);
        label.m_position[1] = static_cast<float>(std::cos(angle) * r);
    } else {
        const double u = m_clock / duration;
        label.m_position[0] = static_cast<float>((u - std::floor(u)) * 2.0 - 1.0);
        label.m_position[1] = static_cast<float>((value * 0.5 + 0.5) * amplitude + 0.1);
    }
    label.m_position[2] = 0.0f;
    label.m_time = m_clock;
    label.m_text.clear();
    for (const char* c = text; *c; ++c)
        label.m_text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    ++m_labelCount;
    return true;
}

void GraphGeometryNode::ResetLabelsAndClock()
{
    m_clock = 0.0;
    for (GraphLabel& label : m_labels)
        label.m_text.clear();
    m_labelCount = 0;
}

} // namespace Orvane::Fwd

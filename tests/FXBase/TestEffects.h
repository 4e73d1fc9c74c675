#pragma once
// Node classes of the node-model tests: an effect that records its passes and events,
// optionally owning an engine node, and an effect with the "Transform" group bound to
// the envelopes of the transform node it owns.

#include "FXBase/Application/Event.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "scenegraph/Node.h"

#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {

// Adds a segment [start, end) to a node's time.
inline void AddSegment(Node* node, int32_t start, int32_t end)
{
    node->GetTime().AddSegment(new TimeSegment(start, end));
}

// Records "P:<name>" for Process, "Q:<name>" for PostProcess and each event's type and
// time into a trace that several nodes can share.
class TraceEffect : public Effect {
public:
    struct Received {
        int32_t m_type;
        double m_time;
    };

    explicit TraceEffect(const std::string& name, std::vector<std::string>* trace = nullptr,
                         bool withEngineNode = false)
        : m_trace(trace), m_withEngineNode(withEngineNode)
    {
        SetName(name);
    }

    Scenegraph::BaseNode* GetEngineNode() override { return m_withEngineNode ? &m_engineNode : nullptr; }
    Scenegraph::Scene* GetEngineScene() override { return m_engineScene; }

    void Process(ProcessContext& context) override
    {
        if (m_trace)
            m_trace->push_back("P:" + GetName());
        Effect::Process(context);
    }
    void PostProcess(ProcessContext& context) override
    {
        if (m_trace)
            m_trace->push_back("Q:" + GetName());
        Effect::PostProcess(context);
    }
    void OnEvent(Event* event) override
    {
        m_received.push_back(Received{event->GetType(), event->GetTime()});
        if (m_trace)
            m_trace->push_back("E" + std::to_string(event->GetType()) + ":" + GetName());
        Effect::OnEvent(event);
    }
    void SyncEngineNode(Scenegraph::BaseNode* target) override
    {
        ++m_syncs;
        Effect::SyncEngineNode(target);
    }

    Scenegraph::Node m_engineNode;
    Scenegraph::Scene* m_engineScene = nullptr;
    std::vector<Received> m_received;
    int m_syncs = 0;

protected:
    ~TraceEffect() override = default;

private:
    std::vector<std::string>* m_trace;
    bool m_withEngineNode;
};

// Declares the "Transform" group and binds each of its nine properties, channel 0, to
// the matching envelope of its engine transform node whenever it syncs the engine node.
class TransformEffect : public Effect {
public:
    static constexpr const char* kNames[9] = {"Position X",     "Position Y",       "Position Z",
                                              "Rotation Heading", "Rotation Pitch", "Rotation Bank",
                                              "Scale X",        "Scale Y",          "Scale Z"};

    TransformEffect()
    {
        for (int i = 0; i < 9; ++i)
            AddPropertyFloat("Transform", kNames[i], i < 6 ? "0" : "1", &m_values[i]);
    }

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }

    void SyncEngineNode(Scenegraph::BaseNode* target) override
    {
        Effect::SyncEngineNode(target);
        if (target && target != &m_engineNode)
            return;
        for (uint32_t i = 0; i < 9; ++i)
            BindEnvelope("Transform", kNames[i], 0, m_engineNode.GetTransformEnvelope(i));
    }

    Scenegraph::Node m_engineNode;
    float m_values[9] = {};

protected:
    ~TransformEffect() override = default;
};

} // namespace Orvane::FXBase::Testing
